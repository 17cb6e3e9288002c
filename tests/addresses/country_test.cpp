// The country table: its language columns, its rows and lookups, the file
// shipped with the server, a file that cannot be read, and the conversion
// of old postal codes with a country prefix.

#include "tests/addresses/address_fixture.h"

#include "addresses/engine_support.h"
#include "base/error_log.h"
#include "tests/support/forked.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>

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
