/*
 * Checks how message and print texts reach a caller: a tab-separated table is parsed into
 * Windows-1252 bytes, TableTextService finds and loads it, and textdienst() hands the texts out,
 * alone or filled into a message box. The search is steered by three things, the folder given to
 * TextInit, BAUSERVER_DATA and the folder of the SystemInfoTwin, so they have to be in place
 * before TextInit runs. TextInit answers -1 when it has loaded texts and 0 when it has none;
 * GetText then returns the bracketed number instead of failing.
 */
#include "base/error_log.h"
#include "core/automation_error.h"
#include "platform/dialog/scripted_dialog_host.h"
#include "platform/system/data_files.h"
#include "platform/system/system_info_twin.h"
#include "platform/textservice/textdienst.h"
#include "tests/support/test_support.h"
#include "tests/support/told_to_log.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>

namespace bau {
namespace {

using test::ApartmentTest;
using test::TempDir;

// Binary mode writes the bytes as given. The stream closes on return, so the file is complete
// before the next statement of a test reads it.
void writeFile(const std::filesystem::path& file, const std::string& content) {
    std::ofstream out(file, std::ios::binary);
    out << content;
}

// Keeps BAUSERVER_DATA as it was around a test that sets it.
class DataEnv {
public:
    // The value is copied because a later setenv may invalidate the pointer from getenv. An unset
    // variable leaves old_ without a value, which differs from a variable set to "".
    DataEnv() {
        if (const char* v = std::getenv("BAUSERVER_DATA")) old_ = v;
    }
    // A variable that was not set is removed again; setting it to "" would leave later tests with
    // a variable that exists.
    ~DataEnv() {
        if (old_)
            setenv("BAUSERVER_DATA", old_->c_str(), 1);
        else
            unsetenv("BAUSERVER_DATA");
    }
    void set(const std::string& v) { setenv("BAUSERVER_DATA", v.c_str(), 1); }
    void unset() { unsetenv("BAUSERVER_DATA"); }

private:
    std::optional<std::string> old_;
};

// Each case gives a file content, the texts it must yield and how many problems it must report.
// Comparing the number of texts as well as each expected one makes an unexpected extra entry fail
// too.
TEST(TextTableParse, ReadsLinesAndNamesWhatItSkips) {
    struct Case {
        const char* name;
        std::string content;
        std::map<int32_t, std::string> texts;
        std::size_t problems;
    };
    // Expected texts are Windows-1252 bytes: the UTF-8 pair C3 9F becomes DF, and E2 82 AC becomes
    // 80. E2 9C 93 has no code there, so it turns into "?" and counts as one problem while its
    // line is kept. Literals are split before an "e" because a hex escape would otherwise swallow
    // it as another digit.
    const Case cases[] = {
        {"plain and CR LF", "10\tProjekt\r\n20\tZeile\n", {{10, "Projekt"}, {20, "Zeile"}}, 0},
        {"byte order mark and notes", "\xEF\xBB\xBF# Notiz\n\n30\tA\n", {{30, "A"}}, 0},
        {"blanks kept after the tab", "13610\tDie Nummer \n", {{13610, "Die Nummer "}}, 0},
        {"only the first tab splits", "5\ta\tb\n", {{5, "a\tb"}}, 0},
        {"line without tab", "40 Text\n41\tGut\n", {{41, "Gut"}}, 1},
        {"no number", "x1\tText\n\tleer\n", {}, 2},
        {"number given twice keeps the first", "7\terst\n7\tzweit\n", {{7, "erst"}}, 1},
        {"umlauts become one byte each", "8\tStra\xC3\x9F" "e \xC3\xA4\xC3\xB6\xC3\xBC\n", {{8, "Stra\xDF" "e \xE4\xF6\xFC"}}, 0},
        {"character outside the code page", "9\t\xE2\x82\xAC und \xE2\x9C\x93\n", {{9, "\x80 und ?"}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextTable t = parseTextTable(c.content);
        EXPECT_EQ(t.problems.size(), c.problems);
        EXPECT_EQ(t.texts.size(), c.texts.size());
        for (const auto& [n, text] : c.texts) {
            // ASSERT leaves the test here, since the next line dereferences the pointer.
            ASSERT_NE(t.find(n), nullptr) << n;
            EXPECT_EQ(*t.find(n), text);
        }
    }
}

// As a fixture member, env_ takes the old value before the test body runs and puts it back
// afterwards, even when an assertion leaves the body early.
class TextServiceTest : public ApartmentTest {
protected:
    DataEnv env_;
};

TEST_F(TextServiceTest, ShippedTableLoadsCleanlyWithSingleByteUmlauts) {
    TableTextService service;
    EXPECT_EQ(service.TextInit("", "QV4_4", "Austria", "Austria"), -1);
    const TextTable& t = service.table();
    // The streamed front() is evaluated only when the expectation fails, which means that problems
    // has at least one entry.
    EXPECT_TRUE(t.problems.empty()) << t.problems.front();
    // A lower bound, so texts can be added to the table without changing this test.
    EXPECT_GT(t.texts.size(), 500u);
    EXPECT_EQ(service.GetText(1110, 0, 0), "Fehler");
    EXPECT_EQ(service.GetText(3530), "Stra\xDF" "e");  // one byte for the sharp s
    EXPECT_EQ(service.GetDruckText(1055), "H\xF6he");
}

// A number without a text raises no error: both getters return it in brackets, a negative one
// included.
TEST_F(TextServiceTest, UnknownNumberGivesVisibleStandIn) {
    EXPECT_EQ(textdienst().GetText(99999), "[Text 99999]");
    EXPECT_EQ(textdienst().GetDruckText(-4), "[Text -4]");
}

TEST_F(TextServiceTest, TableIsFoundInProgramFolderThenDataFolderThenBesideTheServerFile) {
    // An installed tree: the server's file in lib/, its data in share/bauserver.
    TempDir program, data, prefix;
    std::filesystem::create_directories(prefix.path() / "lib");
    std::filesystem::create_directories(prefix.path() / "share" / "bauserver");
    // All three files give number 1110 a different text, so the text returned tells which file was
    // read. The steps below then take away one place after the other.
    writeFile(program.path() / "texte.txt", "1110\tAus dem Programmordner\n");
    writeFile(data.path() / "texte.txt", "1110\tAus dem Datenordner\n");
    writeFile(prefix.path() / "share" / "bauserver" / "texte.txt", "1110\tAus dem Installationsordner\n");
    auto twin = std::make_shared<SystemInfoTwin>();
    twin->folder = (prefix.path() / "lib").string() + "/";
    setSystemInfo(twin);
    env_.set(data.path().string());

    TableTextService fromProgram;
    // Server folder settings keep their closing separator, in either form.
    EXPECT_EQ(fromProgram.TextInit(program.path().string() + "\\", "QV4_4", "Austria", "Austria"), -1);
    EXPECT_EQ(fromProgram.GetText(1110), "Aus dem Programmordner");

    TableTextService fromData;
    TempDir empty;
    fromData.TextInit(empty.folder(), "QV4_4", "Austria", "Austria");
    EXPECT_EQ(fromData.GetText(1110), "Aus dem Datenordner");

    // Without the variable, and with an empty program folder, only the installed tree beside lib/
    // is left to supply the table.
    env_.unset();
    TableTextService installed;
    installed.TextInit(empty.folder(), "QV4_4", "Austria", "Austria");
    EXPECT_EQ(installed.GetText(1110), "Aus dem Installationsordner");
    // Paths compare element by element, so the ".." is part of the expectation; a normalised
    // source would not be equal.
    EXPECT_EQ(installed.table().source, prefix.path() / "lib" / ".." / "share" / "bauserver" / "texte.txt");

    // Nowhere else: not the tree the server was built from.
    twin->folder = empty.folder();
    TableTextService none;
    EXPECT_EQ(none.TextInit(empty.folder(), "QV4_4", "Austria", "Austria"), 0);
    EXPECT_EQ(findDataFile(empty.folder(), "ADR_L\xE4ndercodes.csv"), "");
}

// A BAUSERVER_DATA that Windows-1252 cannot spell is not searched in its
// "?" form, another folder; the error log says so once.
TEST_F(TextServiceTest, ADataFolderWindows1252CannotSpellIsToldAndNotSearched) {
    TempDir t, server, program;
    // The folder of the "?" form exists and holds a table, so a search under the replaced name
    // would return its text instead of "[Text 1110]".
    std::filesystem::create_directory(t.path() / "d?");
    writeFile(t.path() / "d?" / "texte.txt", "1110\tAus dem Fragezeichenordner\n");
    auto twin = std::make_shared<SystemInfoTwin>();
    twin->folder = server.folder();
    setSystemInfo(twin);
    // C5 82 is U+0142 in UTF-8, a character Windows-1252 lacks; replacing it would turn the name
    // into "d?".
    env_.set(t.path().string() + "/d\xC5\x82");
    // Two new services look in turn, yet the log below must hold a single entry.
    for (int start = 0; start < 2; ++start) {
        TableTextService service;
        EXPECT_EQ(service.TextInit(program.folder(), "QV4_4", "Austria", "Austria"), 0);
        EXPECT_EQ(service.GetText(1110), "[Text 1110]");
    }
    EXPECT_EQ(test::toldToLog(server.path() / "libbauserver.LOG", "BAUSERVER_DATA"),
              std::vector<std::string>{"Fehler: 64; Modul: BAUSERVER_DATA; Beschreibung: BAUSERVER_DATA nennt einen "
                                       "Pfad, den Windows-1252 nicht schreiben kann: nach \"" +
                                       t.path().string() + "/d\" kommt U+0142; dort wird nicht gesucht"});
}

// Found nowhere: one line in the error log for each file, however often an
// apartment looks, naming the places looked in.
TEST_F(TextServiceTest, DataFoundNowhereIsLoggedOnceNamingThePlacesLookedIn) {
    TempDir server, program;
    auto twin = std::make_shared<SystemInfoTwin>();
    twin->folder = server.folder();  // the error log lies here
    setSystemInfo(twin);
    env_.unset();
    for (int start = 0; start < 2; ++start) {
        TableTextService service;
        EXPECT_EQ(service.TextInit(program.folder(), "QV4_4", "Austria", "Austria"), 0);
        EXPECT_EQ(findDataFile(program.folder(), "ADR_L\xE4ndercodes.csv"), "");
    }
    std::string log;
    ASSERT_TRUE(readErrorLog(log));
    for (const std::string name : {"texte.txt", "ADR_L\xE4ndercodes.csv"}) {
        const std::string line = "Fehler: 53; Modul: " + name + "; Beschreibung: Datei nicht gefunden, gesucht in: " +
                                 program.folder() + ", " + server.folder() +
                                 "../share/bauserver/; BAUSERVER_DATA ist nicht gesetzt\r\n";
        EXPECT_NE(log.find(line), std::string::npos) << line << " in " << log;
        // Equal first and last positions mean that the line occurs exactly once, although both
        // passes missed the file.
        EXPECT_EQ(log.find(line), log.rfind(line)) << log;
    }
}

// A file that is found but holds only a note counts like no file at all: TextInit answers 0.
TEST_F(TextServiceTest, TextInitReportsAnEmptyTableAsUnavailable) {
    TempDir program;
    writeFile(program.path() / "texte.txt", "# nichts\n");
    TableTextService service;
    EXPECT_EQ(service.TextInit(program.folder(), "QV4_4", "Austria", "Austria"), 0);
    EXPECT_EQ(service.GetText(1110), "[Text 1110]");
}

TEST_F(TextServiceTest, MeldungZeigenShowsFilledTextThroughTheDialogHost) {
    auto host = std::make_shared<ScriptedDialogHost>();
    // One answer is queued for two boxes: the first takes vbYes, the second finds none left.
    host->answer(vbYes);
    setDialogHost(host);

    EXPECT_EQ(textdienst().MeldungZeigen(780, 18990, vbInformation, {"K70201"}), vbYes);
    // Without a scripted answer the box is closed with its cancelling button.
    EXPECT_EQ(textdienst().MeldungZeigen(14210, 14205, vbYesNo + vbQuestion, {"01.02", "7", "3"}), vbNo);

    ASSERT_EQ(host->messageBoxes().size(), 2u);
    const ShownDialog& first = host->shown()[0];
    EXPECT_EQ(first.title, "Hinweis");
    // 84 and 93 are the opening and closing German quotation marks in Windows-1252; the argument
    // K70201 is filled in between them.
    EXPECT_EQ(first.text, "Der Schl\xFCssel \x84K70201\x93 ist bereits vorhanden.");
    EXPECT_EQ(first.style, vbInformation);
    EXPECT_EQ(host->shown()[1].text,
              "Die Position 01.02 aus Blatt 7, Zeile 3, ist im Leistungsverzeichnis nicht vorhanden.");
}

TEST_F(TextServiceTest, ScriptedServiceOverridesRecordsAndFails) {
    auto service = std::make_shared<ScriptedTextService>();
    service->setText(45, "Position");
    setTextdienst(service);

    EXPECT_EQ(textdienst().GetDruckText(45), "Position");
    EXPECT_EQ(textdienst().GetText(50), "Kurztext");
    // Counting starts here, not at the first call of the service: 45 and 50 were asked before, 60
    // is call one and succeeds, 65 is call two and fails.
    service->failAtCall(2);
    EXPECT_EQ(textdienst().GetText(60), "Menge");
    try {
        textdienst().GetDruckText(65);
        FAIL() << "the planned failure did not come";
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.number(), 440);
    }
    // The failing call is recorded as well, in its place in the order.
    EXPECT_EQ(service->calls(),
              (std::vector<std::string>{"GetDruckText 45", "GetText 50", "GetText 60", "GetDruckText 65"}));
}

}  // namespace
}  // namespace bau
