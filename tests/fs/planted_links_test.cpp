// Names the server makes itself in shared folders, each met by what another
// user can plant there: a symbolic link or a hard link to a file of someone
// else, or a named pipe. Whatever the call, nothing is written through a
// link, nothing blocks, and the call either reports a refusal or removes
// what was planted and goes on with a file of its own.

#include "base/error_log.h"
#include "base/file_text.h"
#include "base/error_object.h"
#include "base/event_log.h"
#include "base/settings.h"
#include "calc/run_results.h"
#include "core/automation_error.h"
#include "legends/k7_export.h"
#include "platform/dialog/scripted_dialog_host.h"
#include "platform/fs/file_system.h"
#include "platform/helperservice/hilfsdienst.h"
#include "platform/printer/print_output.h"
#include "platform/system/system_info_twin.h"
#include "records/keyed_file.h"
#include "records/print_list.h"
#include "tests/keyed/keyed_fixture.h"
#include "tests/support/forked.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>

#include <sys/stat.h>
#include <unistd.h>

namespace bau::test {
namespace {

namespace stdfs = std::filesystem;

enum class Planted { symbolicLink, hardLink, namedPipe };
const Planted kEveryKind[] = {Planted::symbolicLink, Planted::hardLink, Planted::namedPipe};

const char* nameOf(Planted p) {
    switch (p) {
    case Planted::symbolicLink: return "symbolic link";
    case Planted::hardLink: return "hard link";
    case Planted::namedPipe: return "named pipe";
    }
    return "";
}

// What a call must do about the planted name: refuse and report, remove it
// and go on (a name whose file the call deletes before it makes its own), or
// leave it and go on (a name the call only clears of its own dead files).
enum class Outcome { refused, removed, left };

// The number at the end of a text ("Fehler 75", "... Nummer: 57 ..."); 0 when none.
int32_t lastNumber(const std::string& text) {
    static const std::regex number(R"((\d+)\D*$)");
    std::smatch m;
    return std::regex_search(text, m, number) ? std::stoi(m[1]) : 0;
}

// One print list of a line, made, filled and closed; the number of the
// error it raised, 0 when none.
int32_t makeList() {
    std::string schluessel = "K70201";
    Variant wert("4711 fehlt"), leer = Variant::missing();
    std::shared_ptr<Paginor_4> druck;
    try {
        TmpListe(1, schluessel, leer, leer, leer, leer, leer, druck, 0);
        TmpListe(2, schluessel, wert, leer, leer, leer, leer, druck, 0);
        TmpListe(4, schluessel, leer, leer, leer, leer, leer, druck, 0);
    } catch (const AutomationError& e) {
        return e.number();
    }
    return 0;
}

class PlantedLinks : public KeyedTest {
protected:
    void SetUp() override {
        KeyedTest::SetUp();
        system_ = std::make_shared<SystemInfoTwin>();
        system_->folder = server_.folder();
        setSystemInfo(system_);
        dialogs_ = std::make_shared<ScriptedDialogHost>();  // every dialog closed: Abbrechen
        setDialogHost(dialogs_);
        einstellungen().glTmpPf = tmp_.folder();
        setPrintOutputFolder(print_.path());
    }

    std::string victim() const { return elsewhere_.folder() + "fremd.dat"; }
    static constexpr const char* kVictimBytes = "gehoert einem anderen Benutzer!!!\n";  // 34 bytes

    // A fresh victim, and `kind` planted at `path` in place of whatever was there.
    void plant(const std::string& path, Planted kind) const {
        std::ofstream(victim(), std::ios::binary | std::ios::trunc) << kVictimBytes;
        std::error_code ec;
        stdfs::remove(path, ec);
        switch (kind) {
        case Planted::symbolicLink: stdfs::create_symlink(victim(), path); break;
        case Planted::hardLink: stdfs::create_hard_link(victim(), path); break;
        case Planted::namedPipe: ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path; break;
        }
    }
    std::string victimBytes() const {
        std::ifstream in(victim(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Whether `path` still holds what `plant` put there.
    bool stillPlanted(const std::string& path, Planted kind) const {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) return false;
        switch (kind) {
        case Planted::symbolicLink: return S_ISLNK(st.st_mode);
        case Planted::hardLink: return S_ISREG(st.st_mode) && st.st_nlink == 2;
        case Planted::namedPipe: return S_ISFIFO(st.st_mode);
        }
        return false;
    }

    // The number of the last input/output error dialog, 0 when none was shown.
    int32_t dialogNumber() const {
        const auto forms = dialogs_->forms();
        return forms.empty() ? 0 : lastNumber(forms.back().title);
    }

    struct Row {
        const char* name;                     // the name and its folder, as the trace shows it
        std::function<std::string()> path;    // where the call's file lies
        std::function<void()> prepare;        // before the plant, in this process
        std::function<int32_t()> call;        // in a child: the number it reported, 0 for none
        Outcome outcome;
    };

    // Runs the row's call once per kind in a child process bounded in time.
    void meet(const Row& row) {
        for (Planted kind : kEveryKind) {
            SCOPED_TRACE(std::string(row.name) + ", " + nameOf(kind));
            if (row.prepare) row.prepare();
            const std::string path = row.path();
            plant(path, kind);
            const int reported = runForked(row.call, std::chrono::seconds(10));
            EXPECT_NE(reported, -1) << "blocked or crashed";
            EXPECT_EQ(victimBytes(), kVictimBytes);
            if (row.outcome == Outcome::refused) {
                EXPECT_GT(reported, 0) << "no refusal reported";
                EXPECT_TRUE(stillPlanted(path, kind));
            } else if (row.outcome == Outcome::left) {
                EXPECT_EQ(reported, 0);
                EXPECT_TRUE(stillPlanted(path, kind));
            } else {
                EXPECT_EQ(reported, 0);
                EXPECT_FALSE(stillPlanted(path, kind));
            }
            std::error_code ec;
            stdfs::remove(path, ec);
            stdfs::remove(victim(), ec);
        }
    }

    // The keyed insert of "B" into a file of "A", "C", "E", which shifts:
    // what was planted is no note of the server's, the shift's note goes
    // under the second name and the insert is done.
    Row shiftRow() {
        return {"\"<file>.shift\" (project), a keyed insert", [this] { return at("P.PEL.shift"); },
                [this] {
                    DB_CloseAll();
                    std::error_code ec;
                    stdfs::remove(dir_.path() / "P.PEL", ec);
                    makeFile("P.PEL", 70, {"A", "C", "E"});
                },
                [this]() -> int32_t {
                    Opened o = open("P.PEL", access::kRecordsShared);
                    std::string key = "B";
                    int32_t anz = 0, position = 0;
                    bool ok = false;
                    try {
                        DB_KeyTeileLeeren();
                        DB_NewKey(at("P.PEL"), key, 70, o.kanal, anz, position, ok);
                    } catch (const AutomationError& e) {
                        return e.number();
                    }
                    if (dialogNumber() != 0) return dialogNumber();
                    // A refusal leaves the records as they were.
                    return ok || keys("P.PEL", 70) != std::vector<std::string>{"A", "C", "E"} ? 0 : 1;
                },
                Outcome::left};
    }

    TempDir server_, tmp_, print_, elsewhere_;
    std::shared_ptr<SystemInfoTwin> system_;
    std::shared_ptr<ScriptedDialogHost> dialogs_;
};

TEST_F(PlantedLinks, NamesTheServerMakesItselfAreNeverReachedThroughWhatWasPlanted) {
    const Row rows[] = {
        // The ring of events beside the project: refused; a debug box shows the number.
        {"\"<project>.INT\" (project), the event log", [this] { return projekt_.folder() + "PROJEKT.INT"; }, {},
         [this]() -> int32_t {
             auto helper = std::make_shared<RecordingHelperService>();
             helper->setDebugModus(true);
             setHilfsdienst(helper);
             if (LogEvent(705, "Form_Load", "", 0) != 0) return 0;
             const auto boxes = dialogs_->messageBoxes();
             return boxes.empty() ? 0 : lastNumber(boxes.back().text.substr(0, boxes.back().text.find("Modul")));
         },
         Outcome::refused},
        // The print list makes its file under an unguessable name of its
        // own and clears the folder of dead programs' lists: what is planted
        // under a list's name is no list file, and stays as it is.
        {"the print list (temp folder), TmpListe", [this] { return tmp_.folder() + ".~0123456789ab.TMP"; }, {},
         makeList, Outcome::left},
        // A page of a printed document: refused and noted, the print goes on.
        {"the SVG page files (print folder), a printed page", [this] { return print_.folder() + "liste-1-001.svg"; },
         {},
         []() -> int32_t {
             Surface seiten(210, 297, 10);
             seiten.line(10, 10, 200, 10, Pen{});
             writePrintOutput(seiten, "liste");
             const auto problems = printOutputProblems();
             return problems.empty() ? 0 : 1;
         },
         Outcome::refused},
        // A data file DB_Open makes: refused through the error dialog.
        {"a new data file (project), DB_Open of a missing file", [this] { return at("NEU.PEL"); }, {},
         [this]() -> int32_t {
             Opened o = open("NEU.PEL", access::kRecordsShared);
             return o.kanal.nr == 0 ? dialogNumber() : 0;
         },
         Outcome::refused},
        // The error log beside the server: refused there, it moves to the home folder.
        {"the error log (server folder), a report", [this] { return server_.folder() + "libbauserver.LOG"; }, {},
         [this]() -> int32_t {
             FehlerMelden(99013, "LV:Delete", "");
             std::ifstream in(home_.folder() + "libbauserver.LOG", std::ios::binary);
             const std::string moved(std::istreambuf_iterator<char>(in), {});
             return moved.find("Fehler: 99013") != std::string::npos ? err::kPathFileAccess : 0;
         },
         Outcome::refused},
    };
    for (const Row& row : rows) meet(row);
}

// Export files the server makes under a caller's name keep the same rule:
// opened over what is there, they refuse it; made anew after a delete, the
// delete takes the planted name away and nothing comes back in its place.
TEST_F(PlantedLinks, ExportsUnderACallersNameAreNeverWrittenThroughWhatWasPlanted) {
    const std::string ziel = elsewhere_.folder() + "export.txt";
    const Row rows[] = {
        {"an XML export, writeWholeFile", [&] { return ziel; }, {},
         [&]() -> int32_t { return writeWholeFile(ziel, "<export/>").code; }, Outcome::refused},
        {"the calculation sheet's export, K7ExportDateiOeffnen", [&] { return ziel; }, {},
         [&]() -> int32_t { return raisedError([&] { K7ExportDateiOeffnen(ziel); }); }, Outcome::refused},
        {"the hours export of a calculation run", [&] { return ziel; }, {},
         [&]() -> int32_t {
             rechenlauf::StundenExport stunden;
             return stunden.oeffnen(ziel) ? 0 : 1;
         },
         Outcome::removed},
    };
    for (const Row& row : rows) meet(row);
}

// The side file of a record shift is kept by the record layer's shift.
TEST_F(PlantedLinks, TheSideFileOfAShiftIsNeverReachedThroughWhatWasPlanted) { meet(shiftRow()); }

// A second process plants links under names of lists again and again while
// lists are made and deleted, and their starts clear the folder of lists
// nobody holds: nothing is written through a link. A list either works or
// reports the name taken.
TEST_F(PlantedLinks, PrintListNeverMeetsTheLinkPlantedInTheGap) {
    std::ofstream(victim(), std::ios::binary) << kVictimBytes;
    const auto window = std::chrono::milliseconds(1500);
    const std::vector<int> ends = runForked(2, [&](int who) {
        const auto until = std::chrono::steady_clock::now() + window;
        if (who == 0) {
            for (unsigned i = 0; std::chrono::steady_clock::now() < until; ++i) {
                char tag[16];
                std::snprintf(tag, sizeof tag, "%012x", i % 8);
                (void)::symlink(victim().c_str(), (tmp_.folder() + ".~" + tag + ".TMP").c_str());
            }
            return 0;
        }
        for (int i = 0; i < 200 && std::chrono::steady_clock::now() < until; ++i) {
            const int32_t e = makeList();
            if (e != 0 && e != err::kFileExists && e != err::kPathFileAccess) return 2;
        }
        return 0;
    });
    EXPECT_EQ(ends, (std::vector<int>{0, 0}));
    EXPECT_EQ(victimBytes(), kVictimBytes);
}

}  // namespace
}  // namespace bau::test
