#include "base/date_value.h"
#include "base/error_log.h"
#include "base/error_object.h"
#include "base/format.h"
#include "core/apartment.h"
#include "platform/fs/faulty_file_system.h"
#include "platform/locale/locale.h"
#include "tests/errorlog/errorlog_fixture.h"
#include "tests/support/told_to_log.h"

#include <filesystem>
#include <regex>

namespace bau::test {
namespace {

namespace stdfs = std::filesystem;

class ErrorLog : public ServerFolderTest {
protected:
    // The lines of the log, each without its CR LF.
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        std::string all = slurp(logPath());
        for (std::size_t pos = 0; pos < all.size();) {
            std::size_t end = all.find("\r\n", pos);
            if (end == std::string::npos) end = all.size();
            out.push_back(all.substr(pos, end - pos));
            pos = end + 2;
        }
        return out;
    }

    // A line of today: the date and time as de-AT writes them, then `tail`.
    static void expectLine(const std::string& line, const std::string& tail) {
        static const std::regex stamp(R"(^(\d\d\.\d\d\.\d{4}); \d\d:\d\d:\d\d; )");
        std::smatch m;
        ASSERT_TRUE(std::regex_search(line, m, stamp)) << line;
        EXPECT_EQ(line.substr(m.length(0)), tail);
        // Today's date (read again around midnight).
        EXPECT_TRUE(m[1] == FormatDate(Now(), "dd.mm.yyyy") || m[1] == FormatDate(Now() - 1, "dd.mm.yyyy"));
    }

    // Names left in the server folder besides the log.
    std::vector<std::string> others() const {
        std::vector<std::string> names;
        for (auto& e : stdfs::directory_iterator(server_.path()))
            if (e.path().filename() != "libbauserver.LOG" && e.path().filename() != "libbauserver.LOG.LCK")
                names.push_back(e.path().filename().string());
        return names;
    }
};

TEST_F(ErrorLog, LineLayoutFollowsTheLocale) {
    const double when = DateSerial(2024, 3, 7) + TimeSerial(9, 5, 3);
    struct Case {
        Long nr;
        const char* modul;
        const char* beschreibung;
        const char* line;
    } cases[] = {
        {99003, "LV:Move", "Ungültige Datensatznummer",
         "07.03.2024; 09:05:03; Fehler: 99003; Modul: LV:Move; Beschreibung: Ungültige Datensatznummer\r\n"},
        {12345, "ABB:DBMove", "", "07.03.2024; 09:05:03; Fehler: 12345; Modul: ABB:DBMove; \r\n"},
        {0, "", "", "07.03.2024; 09:05:03; Fehler: 0; \r\n"},
        {-7, "", "nur Text", "07.03.2024; 09:05:03; Fehler: -7; Beschreibung: nur Text\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(errorLogLine(c.nr, c.modul, c.beschreibung, when), c.line);

    LocaleProfile iso;
    iso.shortDate = "yyyy-MM-dd";
    iso.longTime = "HH.mm.ss";
    setCurrentLocale(iso);
    EXPECT_EQ(errorLogLine(1, "", "", when), "2024-03-07; 09.05.03; Fehler: 1; \r\n");
}

TEST_F(ErrorLog, ReportsAndClientLinesLandInTheLogByteForByte) {
    auto fehler = Fehler::create();
    FehlerMelden(99003, "LV:Move", "");
    FehlerMelden(4711, "QV4:UsrPrj", "");
    fehler->AddToErrorLog();
    FehlerMelden(99001, "PRJ:Passwort", "Kennwort abgelaufen");  // kept although the table has 99001
    Long nr = 42;
    std::string text = "vom Client";
    fehler->AddToErrorLog(&nr, nullptr, &text);

    ASSERT_TRUE(slurp(logPath()).ends_with("\r\n"));
    auto got = lines();
    ASSERT_EQ(got.size(), 5u);
    expectLine(got[0], "Fehler: 99003; Modul: LV:Move; Beschreibung: Ungültige Datensatznummer");
    expectLine(got[1], "Fehler: 4711; Modul: QV4:UsrPrj; ");
    expectLine(got[2], "Fehler: 0; ");
    expectLine(got[3], "Fehler: 99001; Modul: PRJ:Passwort; Beschreibung: Kennwort abgelaufen");
    expectLine(got[4], "Fehler: 42; Beschreibung: vom Client");
    EXPECT_EQ(fehler->GetErrorLog(), slurp(logPath()));
}

TEST_F(ErrorLog, CutKeepsTheLast102400BytesOnlyWhenLonger) {
    auto fehler = Fehler::create();
    const std::size_t lineLength = errorLogLine(0, "", "", Now()).size();
    std::string old;
    for (int i = 0; old.size() < 110000; ++i) old += "alte Zeile " + std::to_string(i) + "\r\n";

    // Exactly 102400 bytes after the append: left as it is.
    spit(logPath(), old.substr(old.size() - (102400 - lineLength)));
    const std::string before = slurp(logPath());
    fehler->AddToErrorLog();
    std::string after = slurp(logPath());
    ASSERT_EQ(after.size(), 102400u);
    EXPECT_EQ(after.substr(0, before.size()), before);

    // One byte more: the first byte goes.
    spit(logPath(), "X" + before);
    fehler->AddToErrorLog();
    after = slurp(logPath());
    ASSERT_EQ(after.size(), 102400u);
    EXPECT_EQ(after.substr(0, before.size()), before);
    expectLine(after.substr(before.size(), lineLength - 2), "Fehler: 0; ");

    // A log far too long (written by some other program) is cut in one go.
    spit(logPath(), old + old);
    fehler->AddToErrorLog();
    after = slurp(logPath());
    ASSERT_EQ(after.size(), 102400u);
    EXPECT_EQ(after.substr(0, 102400 - lineLength), (old + old).substr(2 * old.size() - (102400 - lineLength)));
    EXPECT_TRUE(others().empty());
}

TEST_F(ErrorLog, AFailingStepLeavesTheOldLogOrTheLogWithTheLineNeverABrokenOne) {
    auto fehler = Fehler::create();
    const std::size_t lineLength = errorLogLine(0, "", "", Now()).size();
    std::string base;
    for (int i = 0; base.size() < 102390; ++i) base += "Zeile " + std::to_string(i) + "\r\n";
    const std::size_t keptOld = 102400 - lineLength;
    static const std::regex line(R"(\d\d\.\d\d\.\d{4}; \d\d:\d\d:\d\d; Fehler: 0; \r\n)");
    spit(logPath(), base);
    int cut = 0, uncut = 0, lost = 0;
    runWithFaults([&] { fehler->AddToErrorLog(); },
                  [&](const FaultRun& run) {
                      const std::string now = slurp(logPath());
                      if (now == base) {
                          ++lost;
                      } else if (now.size() == base.size() + lineLength && now.starts_with(base)) {
                          ++uncut;  // the cut was skipped; the next append tries again
                          EXPECT_TRUE(std::regex_match(now.substr(base.size()), line)) << run.run;
                      } else {
                          ++cut;
                          ASSERT_EQ(now.size(), 102400u) << run.run;
                          EXPECT_EQ(now.substr(0, keptOld), base.substr(base.size() - keptOld)) << run.run;
                          EXPECT_TRUE(std::regex_match(now.substr(keptOld), line)) << run.run;
                      }
                      EXPECT_TRUE(others().empty()) << "side file left after run " << run.run;
                      spit(logPath(), base);
                  });
    EXPECT_GT(lost, 0);
    EXPECT_GT(uncut, 0);
    EXPECT_GT(cut, 0);
}

TEST_F(ErrorLog, TwoProcessesAppendingWhileTheLogIsCutLoseNoKeptLine) {
    // Old lines first, so that nearly every append cuts.
    std::string old;
    for (int i = 0; old.size() < 100000; ++i) old += "alt " + std::to_string(i) + "\r\n";
    spit(logPath(), old);
    constexpr int kLines = 1000;
    ASSERT_EQ(runForked(2, [](int writer) {
        Fehler::create();
        for (int i = 0; i < kLines; ++i)
            FehlerMelden(writer + 1, "P" + std::to_string(writer + 1), "Zeile " + std::to_string(i));
        return 0;
    }), (std::vector<int>{0, 0}));

    const std::string all = slurp(logPath());
    ASSERT_LE(all.size(), 102400u);
    ASSERT_TRUE(all.ends_with("\r\n"));
    static const std::regex report(R"(\d\d\.\d\d\.\d{4}; \d\d:\d\d:\d\d; Fehler: ([12]); Modul: P\1; Beschreibung: Zeile (\d+))");
    static const std::regex oldLine(R"(alt (\d+))");
    // The file must be the tail of the sequence of appends: per writer the
    // kept lines are its last ones without a gap, old lines come first.
    std::vector<int> next = {-1, -1, -1};  // old, writer 1, writer 2: the index expected next (-1: none seen yet)
    bool reportsBegun = false;
    std::size_t pos = all.find("\r\n") + 2;  // the first line may begin mid-line
    for (std::size_t end; (end = all.find("\r\n", pos)) != std::string::npos; pos = end + 2) {
        const std::string text = all.substr(pos, end - pos);
        std::smatch m;
        int who = 0, index = 0;
        if (std::regex_match(text, m, report)) {
            who = std::stoi(m[1]);
            index = std::stoi(m[2]);
            reportsBegun = true;
        } else if (std::regex_match(text, m, oldLine)) {
            ASSERT_FALSE(reportsBegun) << "old line after a report: " << text;
            index = std::stoi(m[1]);
        } else {
            FAIL() << "broken line: " << text;
        }
        if (next[who] >= 0) {
            ASSERT_EQ(index, next[who]) << "line lost before: " << text;
        }
        next[who] = index + 1;
    }
    EXPECT_EQ(next[1], kLines);
    EXPECT_EQ(next[2], kLines);
    EXPECT_TRUE(others().empty());
}

// The server folder is shared: links planted beside the log (at the side
// file's old name, at a name of the side file's form, in the place of the
// log itself) are never written through, and a side file a dead cut left
// behind is cleared away.
TEST_F(ErrorLog, PlantedLinksAreNeverWrittenThrough) {
    test::TempDir elsewhere;
    const std::string victim = elsewhere.folder() + "fremd.txt";
    spit(victim, "nicht anfassen");
    const std::string oldSide = logPath() + "~", tagged = logPath() + "~0123456789ab";
    const std::string stale = logPath() + "~ba9876543210";
    stdfs::create_symlink(victim, oldSide);
    stdfs::create_symlink(victim, tagged);
    spit(stale, "Rest eines abgebrochenen Kürzens");
    std::string old;
    for (int i = 0; old.size() < 110000; ++i) old += "alte Zeile " + std::to_string(i) + "\r\n";
    spit(logPath(), old);

    auto fehler = Fehler::create();
    fehler->AddToErrorLog();  // cuts the log
    EXPECT_EQ(slurp(logPath()).size(), 102400u);
    EXPECT_TRUE(stdfs::is_regular_file(stdfs::symlink_status(logPath())));
    for (const auto& link : {oldSide, tagged}) {
        EXPECT_TRUE(stdfs::is_symlink(link)) << link;
        EXPECT_EQ(stdfs::read_symlink(link), victim) << link;
    }
    EXPECT_FALSE(stdfs::exists(stdfs::symlink_status(stale)));
    EXPECT_EQ(slurp(victim), "nicht anfassen");

    // A link in the place of the log: the log moves to the home folder.
    stdfs::remove(logPath());
    stdfs::create_symlink(victim, logPath());
    FehlerMelden(99013, "LV:Delete", "");
    EXPECT_EQ(slurp(victim), "nicht anfassen");
    EXPECT_TRUE(stdfs::is_symlink(logPath()));
    EXPECT_NE(slurp(home_.folder() + "libbauserver.LOG").find("Fehler: 99013"), std::string::npos);
}

TEST_F(ErrorLog, LogGoesToTheHomeFolderWhenTheServerFolderIsNotWritable) {
    EXPECT_EQ(errorLogPath(), logPath());
    system_->folder = server_.folder() + "fehlt/";  // a folder nobody can write into
    const std::string home = home_.folder() + "libbauserver.LOG";
    EXPECT_EQ(errorLogPath(), home);

    auto fehler = Fehler::create();
    EXPECT_EQ(fehler->GetErrorLog(), "");  // no log yet: empty, no error
    FehlerMelden(99013, "LV:Delete", "");
    const std::string text = slurp(home);
    EXPECT_TRUE(text.ends_with("Fehler: 99013; Modul: LV:Delete; Beschreibung: Der letzte Datensatz wurde gelöscht.\r\n"))
        << text;
    EXPECT_EQ(fehler->GetErrorLog(), text);
    // No server folder (one Windows-1252 cannot spell): the home too, never
    // that name in the current folder.
    system_->folder = "";
    EXPECT_EQ(errorLogPath(), home);
}

// A server whose file name the file layer refuses ("?" or "*", or "?" for a
// character Windows-1252 cannot spell, as "demoł" comes to the server) logs
// into the home under that name with "_" for each, and says so there once;
// nothing beside it. The machine's own file so named is tried by the
// example job's test (cmake/demo_names_test.cmake).
TEST_F(ErrorLog, AServerNameTheFileLayerRefusesLogsToTheHomeUnderASpelledName) {
    struct Fall {
        const char* name;
        const char* log;
    };
    for (const Fall& f : {Fall{"demo?", "demo_.LOG"}, Fall{"kunde?x", "kunde_x.LOG"}, Fall{"a*b", "a_b.LOG"}}) {
        SCOPED_TRACE(f.name);
        Apartment::reset();
        setSystemInfo(system_);
        system_->fileName = f.name;
        const std::string home = home_.folder() + f.log;
        EXPECT_EQ(errorLogPath(), home);
        for (int mal = 0; mal < 2; ++mal) FehlerMelden(99013, "LV:Delete", "");
        const std::string text = slurp(home);
        EXPECT_EQ(toldToLog(home, "LV:Delete").size(), 2u) << text;
        const std::vector<std::string> gesagt = toldToLog(home, "Serverdatei");
        ASSERT_EQ(gesagt.size(), 1u) << text;
        EXPECT_NE(gesagt[0].find(std::string("\"") + f.name + "\""), std::string::npos) << gesagt[0];
        EXPECT_NE(gesagt[0].find("\"" + home + "\""), std::string::npos) << gesagt[0];
        EXPECT_TRUE(stdfs::is_empty(server_.path())) << f.name;
    }
}

// Nor to a home the server cannot name: its "?" form is another folder.
TEST_F(ErrorLog, NoLogInAHomeWindows1252CannotSpell) {
    TempDir t;
    stdfs::create_directory(t.path() / "d?");
    system_->folder = server_.folder() + "fehlt/";
    const std::string heim = t.path().string() + "/d\xC5\x82";
    setenv("BAUSERVER_HOME", heim.c_str(), 1);
    EXPECT_EQ(errorLogPath(), "");
    auto fehler = Fehler::create();
    Long gemeldet = 0;
    fehler->subscribe([&](Long& nr, std::string&, std::string&) {
        gemeldet = nr;
    });
    FehlerMelden(99013, "LV:Delete", "");
    EXPECT_EQ(gemeldet, 99013);  // the report itself goes on
    EXPECT_EQ(fehler->GetErrorLog(), "");
    EXPECT_TRUE(stdfs::is_empty(t.path() / "d?"));
    EXPECT_FALSE(stdfs::exists(heim));
}

}  // namespace
}  // namespace bau::test
