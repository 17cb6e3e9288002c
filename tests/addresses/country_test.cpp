// The country table: its language columns, its rows and lookups, the file
// shipped with the server, a file that cannot be read, and the conversion
// of old postal codes with a country prefix.

#include "tests/addresses/address_fixture.h"

#include "addresses/engine_support.h"
#include "base/error_log.h"
#include "platform/fs/file_system.h"
#include "platform/textservice/textdienst.h"
#include "tests/support/forked.h"
#include "tests/support/told_to_log.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <unistd.h>

namespace bau::test {
namespace {

namespace A = layout::ADRV3Satz;

using CountryCodes = AddressTest;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitized = true;
#else
constexpr bool kAddressSanitized = false;
#endif

TEST(CountryTableParse, ColumnsRowsAndLookups) {
    struct Case {
        const char* what;
        std::string content;
        std::size_t rows;
        std::string code1, ui1, print1;
    } cases[] = {
        {"UI in column 2, print unknown: column 1", "x;Fremd;Austria\nAT; Österreich ;Austria-Name\n", 1, "AT",
         "Austria-Name", "Österreich"},
        {"the last column that names the language", "x;Austria;Deutschland;Austria\nDE;a;b;c\n", 1, "DE", "c", "b"},
        {"one letter filled, three letters cut", "x;Austria\nD;Deutschland\nCZE;Tschechien\n", 2, "D ", "Deutschland",
         "Deutschland"},
        {"missing names stay empty, an empty line is a row", "x;Austria;Deutschland\nIT\n\nSI;Slowenien\n", 3, "IT",
         "", ""},
        {"header only", "x;Austria\n", 0, "", "", ""},
    };
    for (const Case& c : cases) {
        CountryTable t;
        t.parse(c.content, "Austria", "Deutschland");
        ASSERT_EQ(t.rows().size(), c.rows) << c.what;
        if (c.rows == 0) continue;
        EXPECT_EQ(t.rows()[0].Code, c.code1) << c.what;
        EXPECT_EQ(t.rows()[0].NameUI, c.ui1) << c.what;
        EXPECT_EQ(t.rows()[0].NamePrint, c.print1) << c.what;
    }

    std::string many = "x;Austria\n";
    for (int i = 0; i < 600; ++i) many += "C" + std::to_string(i % 10) + ";Land\n";
    CountryTable big;
    big.parse(many, "Austria", "Austria");
    EXPECT_EQ(big.rows().size(), 500u);

    CountryTable t;
    t.parse("x;Austria;Deutschland\nAT;Österreich;Austria\nD;Deutschland;Germany\n", "Austria", "Deutschland");
    EXPECT_EQ(t.GetLänderCodeName(1, "AT"), "Österreich");
    EXPECT_EQ(t.GetLänderCodeName(2, "AT"), "Austria");
    EXPECT_EQ(t.GetLänderCodeName(3, "AT"), "");
    EXPECT_EQ(t.GetLänderCodeName(1, "at"), "");
    EXPECT_EQ(t.GetLänderCodeName(1, "D"), "");  // one letter never matches
    EXPECT_EQ(t.GetLänderIDName("ÖSTERREICH"), "AT");
    EXPECT_EQ(t.GetLänderIDName("Austria"), "");  // only the UI names are searched
    Variant tab;
    t.GetLänderCodeTabelle(2, tab);
    EXPECT_EQ(tab.ubound(1), 2);
    EXPECT_EQ(tab.at(2, 1).toString(), "D ");
    EXPECT_EQ(tab.at(2, 2).toString(), "Germany");
    CountryTable none;
    none.GetLänderCodeTabelle(1, tab);
    EXPECT_EQ(tab.dimensions(), 1);
    EXPECT_EQ(tab.ubound(), 0);
    EXPECT_TRUE(tab.at(0).isEmpty());
}

TEST_F(CountryCodes, TheShippedFileNamesTheRegion) {
    std::filesystem::copy_file(std::filesystem::path(BAUSERVER_SOURCE_DIR) / "data" / "ADR_L\xC3\xA4ndercodes.csv",
                               exe_.path() / "ADR_L\xC3\xA4ndercodes.csv");
    auto e = engine();
    EXPECT_EQ(e->GetLänderCodeName(1, "AT"), "\xD6sterreich");
    EXPECT_EQ(e->GetLänderCodeName(2, "CZ"), "Tschechien");
    EXPECT_EQ(e->GetLänderIDName("schweiz"), "CH");
}

// The shipped tables come from the folder BAUSERVER_DATA names, judged by
// the file layer for both alike: a folder it refuses gives neither table,
// and the error log names it once and says why; never the texts without
// the countries. Each case in a child: the current folder is the process's.
TEST_F(CountryCodes, BothTablesComeFromTheDataFolderOrItIsPassedOverAndTold) {
    struct Case {
        const char* what;
        const char* daten;   // BAUSERVER_DATA; a relative one is taken from `arbeit`
        const char* arbeit;  // the current folder, below the case's folder
        const char* warum;   // what the told line gives as the reason; nullptr: both tables read
        bool entfernt = false;  // the current folder removed once the child is in it
    };
    const Case cases[] = {
        {"a real \"?\" beside a folder it would match", "da?ten", "", "? oder *"},
        {"relative under a current folder Windows-1252 cannot spell", "daten", "arbeit\xC5\x82", "U+0142"},
        {"relative under a current folder removed", "daten", "arbeit", "entfernt", true},
        // As ever: relative under one it spells.
        {"relative under a current folder with \xC3\xA4", "daten", "arbeit\xC3\xA4", nullptr},
    };
    const char* old = std::getenv("BAUSERVER_DATA");
    const std::optional<std::string> oldData = old ? std::optional<std::string>(old) : std::nullopt;
    const auto tables = [](const std::filesystem::path& folder, const std::string& text) {
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "texte.txt", std::ios::binary) << "1110\t" << text << "\n";
        std::filesystem::copy_file(std::filesystem::path(BAUSERVER_SOURCE_DIR) / "data" / "ADR_L\xC3\xA4ndercodes.csv",
                                   folder / "ADR_L\xC3\xA4ndercodes.csv");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir t, server;
        const std::filesystem::path arbeit = t.path() / c.arbeit;
        const bool relative = std::string(c.daten) == "daten";
        const std::filesystem::path daten = (relative ? arbeit : t.path()) / c.daten;
        tables(daten, "Aus dem Datenordner");
        if (!relative) tables(t.path() / "daXten", "Aus dem Nachbarordner");
        const std::string told = toldByChild([&](std::string& gesagt) {
            if (::chdir(arbeit.c_str()) != 0) return 2;
            if (c.entfernt) std::filesystem::remove_all(arbeit);
            setFileSystem(nullptr);  // one that takes the current folder now
            setenv("BAUSERVER_DATA", relative ? c.daten : daten.c_str(), 1);
            auto twin = std::make_shared<SystemInfoTwin>();
            twin->folder = server.folder();  // no tables beside it; the error log lies here
            setSystemInfo(twin);
            TableTextService texts;
            texts.TextInit(exe_.folder(), "QV4_4", "Austria", "Austria");
            gesagt = texts.GetText(1110) + " | " + engine()->GetLänderCodeName(1, "AT");
            return 0;
        });
        const std::string gefunden = std::string(relative ? "daten/" : daten.string() + "/");
        const std::vector<std::string> log = toldToLog(server.folder() + "libbauserver.LOG", "BAUSERVER_DATA");
        if (!c.warum) {
            EXPECT_EQ(told, "Aus dem Datenordner | \xD6sterreich");
            EXPECT_TRUE(log.empty()) << log.front();
            continue;
        }
        EXPECT_EQ(told, "[Text 1110] | ");
        ASSERT_EQ(log.size(), 1u) << told;
        const std::string zeile = std::string(c.entfernt ? "Fehler: 76" : "Fehler: 64") +
                                  "; Modul: BAUSERVER_DATA; Beschreibung: Der Ordner \"" + gefunden +
                                  "\" wird nicht durchsucht: ";
        EXPECT_TRUE(log[0].starts_with(zeile)) << log[0];
        EXPECT_NE(log[0].find(c.warum), std::string::npos) << log[0];
    }
    if (oldData)
        setenv("BAUSERVER_DATA", oldData->c_str(), 1);
    else
        unsetenv("BAUSERVER_DATA");
}

TEST_F(CountryCodes, AFileThatCannotBeReadGivesAnEmptyTableAndALogLine) {
    std::filesystem::create_directory(exe_.path() / "ADR_L\xC3\xA4ndercodes.csv");
    ADR_V3 a;  // created all the same
    EXPECT_EQ(a.Land(), "");
    std::string log;
    ASSERT_TRUE(readErrorLog(log).ok());
    EXPECT_NE(log.find("ADR_L\xE4ndercodes.csv"), std::string::npos);
}

TEST_F(CountryCodes, APlantedPipeIsRefusedAtOnce) {
    ASSERT_EQ(::mkfifo((exe_.path() / "ADR_L\xC3\xA4ndercodes.csv").c_str(), 0600), 0);
    // Nobody ever writes the pipe: an open that waited for a writer would
    // hang here until the child is killed.
    const int rc = runForked(
        [] {
            ADR_V3 a;
            return a.Land().empty() ? 0 : 1;
        },
        std::chrono::seconds(5));
    EXPECT_EQ(rc, 0);
}

TEST_F(CountryCodes, ADamagedFileOfOneLongLineStaysWithinItsMemory) {
    // 24 MB of separators on one line, then rows: read in a child whose
    // address space is limited to 1 GB.
    std::string content = "x;Austria" + std::string(24u << 20, ';') + "\nAT;\xD6sterreich\n";
    std::ofstream(exe_.path() / "ADR_L\xC3\xA4ndercodes.csv", std::ios::binary) << content;
    content.clear();
    content.shrink_to_fit();
    const auto start = std::chrono::steady_clock::now();
    const int rc = runForked(
        [] {
            // An address-sanitized build reserves terabytes of shadow
            // memory up front: there the time bound alone applies.
            if (!kAddressSanitized) {
                rlimit limit{rlim_t{1} << 30, rlim_t{1} << 30};
                if (::setrlimit(RLIMIT_AS, &limit) != 0) return 2;
            }
            CountryTable t;
            t.parse(std::string("x;Austria") + std::string(24u << 20, ';') + "\nAT;Name\n", "Austria", "Austria");
            if (t.rows().size() != 1 || t.rows()[0].NameUI != "Name") return 3;
            ADR_V3 a;  // the engine reads the file
            return 0;
        },
        std::chrono::seconds(30));
    EXPECT_EQ(rc, 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST_F(CountryCodes, OldPostalCodesGetTheirCountryId) {
    struct Case {
        const char* code;
        const char* land;
        const char* plz;
        const char* landAfter;
        const char* plzAfter;
    } cases[] = {
        {"A1", "", "A-1010", "AT", "1010"},   {"A2", "", "D-1234", "DE", "1234"},
        {"A3", "", "CZ-1234", "CZ", "1234"},  {"A4", "", "A-1010-9", "AT", "1010"},
        {"A5", "", "I-1234", "", "I-1234"},   {"A6", "", "1234", "", "1234"},
        {"A7", "DE", "A-1010", "DE", "A-1010"},
    };
    {
        auto e = engine();
        for (const Case& c : cases) {
            std::string code = c.code;
            int32_t nr = e->NewADR(code);
            e->GetADR(nr);
            e->setLndKen(c.land);
            e->setPLZ(c.plz);
            e->PutADR();
        }
    }
    auto e = engine();
    e->KonvertLänderCode();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Record r(record(int32_t(i) + 3));
        EXPECT_EQ(r.text(A::LndKen), fitted(cases[i].landAfter, 2)) << cases[i].code;
        EXPECT_EQ(r.text(A::PLZ), fitted(cases[i].plzAfter, 7)) << cases[i].code;
    }
}

TEST_F(CountryCodes, FreePrintVariablesAreTheFixedRows) {
    auto e = engine();
    std::vector<DokFeld> rows(3);
    rows[1].Wert = "alt";
    e->InitFreieDruckVars(rows);
    ASSERT_EQ(rows.size(), 20u);
    EXPECT_EQ(e->AnzFreieDruckVars(), 19);
    EXPECT_EQ(rows[1].FeldNr, 2000);
    EXPECT_EQ(rows[1].Platzhalter, "{Matchcode}");
    EXPECT_EQ(rows[6].Bez, "Stra\xDF" "e");
    EXPECT_EQ(rows[19].FeldNr, 2025);
    EXPECT_EQ(rows[19].Platzhalter, "{L\xE4ndercode}");
    for (std::size_t i = 1; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].FeldTyp, 16);
        EXPECT_EQ(rows[i].Gruppe, 32);
        EXPECT_EQ(rows[i].Wert, "");
    }
}

}  // namespace
}  // namespace bau::test
