// The export record of the analysis program, and the evaluator's print
// action reaching the sheet print, on an open project with resources.

#include "calc/k7_evaluator.h"
#include "calc/k7_print_hook.h"
#include "legends/k7_export.h"
#include "legends/k7_sheet_print.h"
#include "base/page_legend.h"
#include "tests/run/run_fixture.h"

#include <fstream>
#include <sstream>

namespace bau {
namespace {

// Sends calculation lines through K7ZeileDrucken, directly or by way of K7ZeileAuswerten, in a
// project that holds the resources MAT1 and LOHN1. The print depends on the shared state behind
// k7DruckZustand(): with K7Analyseprogramm set a line becomes a record in the export file,
// otherwise it is drawn on K7DruckObjekt. Export tests open the file, print, close it and only
// then read it back, while sheet tests read the log of the print object. One test puts its own
// hook in place of the print to see what the evaluator hands over.
class K7ExportTest : public test::RunTest {
protected:
    void SetUp() override {
        test::RunTest::SetUp();
        // The cost types stored here come back in the records, 7 for MAT1 and 12 for LOHN1. A line
        // names a resource by its kind letter followed by the number, as in MMAT1.
        Record m = resource('M', "MAT1");
        m.setInt16(layout::BMZuschlaege::KoA.pos, 7);
        insProjekt('M', m);
        Record l = resource('L', "LOHN1");
        l.setInt16(layout::BMZuschlaege::KoA.pos, 12);
        insProjekt('L', l);
        projektZustand().werte.Waeh = "EUR";
    }

    static K7Zeile zeile(const std::string& bnr, double erg, double ko1 = 0, double ko2 = 0) {
        K7Zeile z;
        z.BNr.assign(bnr);
        z.Erg = erg;
        z.Ko[1] = ko1;
        z.Ko[2] = ko2;
        return z;
    }
    // Splits the file at CR LF. A file that ends with CR LF gives no empty last entry, and one
    // that can't be opened gives an empty list, which the callers' size checks catch. Binary mode
    // keeps the line ends as they were written.
    static std::vector<std::string> zeilen(const std::string& pfad) {
        std::ifstream in(pfad, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        std::string alles = s.str();
        std::vector<std::string> out;
        for (std::size_t at = 0; at < alles.size();) {
            const std::size_t ende = alles.find("\r\n", at);
            if (ende == std::string::npos) {
                // The marker makes an unterminated tail visible: "ab\r\ncd" gives "ab" and
                // "cd<ohne CR LF>", and the added text upsets a check of the record length.
                out.push_back(alles.substr(at) + "<ohne CR LF>");
                break;
            }
            out.push_back(alles.substr(at, ende - at));
            at = ende + 2;
        }
        return out;
    }
};

TEST_F(K7ExportTest, RecordsOfResourceLinesWithTheirCostType) {
    K7DruckZustand& z = k7DruckZustand();
    z.K7Analyseprogramm = true;
    const std::string pfad = home_.folder() + "export.txt";
    K7ExportDateiOeffnen(pfad);
    legendenZustand().LegendePar[1] = Variant("Wohnanlage");
    struct Fall {
        K7Zeile z;
        double faktor;
        int16_t ebene;
    };
    const Fall faelle[] = {
        {zeile("MMAT1", 2, 10, 20), 1, 0},   // found: cost type 7, 30 / 2 per unit
        {zeile("MFEHLT", 1, 5), 1, 0},        // not in the material file: "0"
        {zeile("AMISCH", 3, 1), 1, 0},        // composites write nothing
        {zeile("RPOS1", 3, 1), 1, 0},         // references neither
        {zeile("LLOHN1", 0, 1), 1, 0},        // zero quantity neither
        {zeile("LLOHN1", 2, 12), 3, 1},       // inside a reference: 3 × 2
    };
    // The table is const, so a copy of the case gives the print a line and a factor it may change.
    for (Fall f : faelle) {
        z.K7Ebene = f.ebene;
        K7ZeileDrucken(f.z, f.faktor);
    }
    K7ExportDateiSchliessen();
    const auto saetze = zeilen(pfad);
    ASSERT_EQ(saetze.size(), 3u);
    for (const std::string& s : saetze) {
        // The length is settled before the slices, because substr throws when it starts past the
        // end. The fields checked here and below adjoin one another from 0 to 338, so a field of
        // the wrong width shifts those behind it.
        ASSERT_EQ(s.size(), kK7ExportSatzLaenge);
        EXPECT_EQ(s.substr(0, 2), "11");
        EXPECT_EQ(s.substr(2, 40), "Wohnanlage" + std::string(30, ' '));
        EXPECT_EQ(s.substr(144, 31), std::string(31, ' '));
        EXPECT_EQ(s.substr(175, 31), ZahlFestformat(1));
        EXPECT_EQ(s.substr(206, 7), "FEUR   ");
        EXPECT_EQ(s.substr(213, 74), std::string(74, ' '));
        EXPECT_EQ(s.substr(307, 31), ZahlFestformat(1));
    }
    EXPECT_EQ(saetze[0].substr(42, 40), "MMAT1" + std::string(35, ' '));
    EXPECT_EQ(saetze[0].substr(82, 31), ZahlFestformat(2));
    // Costs are written per unit of quantity: (10 + 20) / 2 = 15.
    EXPECT_EQ(saetze[0].substr(113, 31), ZahlFestformat(15));
    EXPECT_EQ(saetze[0].substr(287, 20), "7" + std::string(19, ' '));
    EXPECT_EQ(saetze[1].substr(287, 20), "0" + std::string(19, ' '));
    EXPECT_EQ(saetze[2].substr(42, 15), "LLOHN1         ");
    EXPECT_EQ(saetze[2].substr(82, 31), ZahlFestformat(6));
    EXPECT_EQ(saetze[2].substr(287, 20), "12" + std::string(18, ' '));
}

TEST_F(K7ExportTest, NumberTooLongWritesNoRecordAndEmptyParameterKeepsTheLength) {
    K7DruckZustand& z = k7DruckZustand();
    z.K7Analyseprogramm = true;
    const std::string pfad = home_.folder() + "export.txt";
    K7ExportDateiOeffnen(pfad);
    // 2e15 has 16 digits before the point, one more than the number field can hold.
    K7Zeile gross = zeile("MMAT1", 2e15);
    double eins = 1;
    EXPECT_EQ(test::raisedError([&] { K7ZeileDrucken(gross, eins); }), 6);
    K7Zeile normal = zeile("MMAT1", 1);
    // The same file is still open after the error. A good line must follow as the only record,
    // with nothing left over from the refused one.
    K7ZeileDrucken(normal, eins);
    K7ExportDateiSchliessen();
    const auto saetze = zeilen(pfad);
    ASSERT_EQ(saetze.size(), 1u);
    EXPECT_EQ(saetze[0].size(), kK7ExportSatzLaenge);
    EXPECT_EQ(saetze[0].substr(2, 40), std::string(40, ' '));
}

TEST_F(K7ExportTest, PrintActionTwoPrintsEvaluatedLinesThroughTheHook) {
    struct Gedruckt {
        std::string bnr;
        double faktor;
        int16_t ebene;
    };
    std::vector<Gedruckt> gedruckt;
    setK7ZeileDrucken([&](K7Zeile& l, double& f, int16_t e) { gedruckt.push_back({RTrim(l.BNr.str()), f, e}); });
    // Lines count from 1, so five of them need six elements and element 0 stays unused.
    std::vector<K7Zeile> tabelle(6);
    const char* bnr[] = {"#", "I", "E", "LLOHN1", "T"};
    for (int aktion : {1, 2}) {
        gedruckt.clear();
        for (int i = 1; i <= 5; ++i) {
            // The line is built anew for both actions, so nothing the first evaluation changed
            // reaches the second.
            tabelle[std::size_t(i)] = zeile(bnr[i - 1], 2);
            std::string meldung;
            K7ZeileAuswerten(int16_t(aktion), true, tabelle, i, 1.5, meldung);
        }
        if (aktion == 1) {
            EXPECT_TRUE(gedruckt.empty());
            continue;
        }
        // Four of the five lines arrive, in table order; T is the one that isn't printed.
        ASSERT_EQ(gedruckt.size(), 4u);
        EXPECT_EQ(gedruckt[0].bnr, "#");
        EXPECT_EQ(gedruckt[0].faktor, 1.0);  // lines without costs print with factor 1
        EXPECT_EQ(gedruckt[2].bnr, "E");
        EXPECT_EQ(gedruckt[3].bnr, "LLOHN1");
        EXPECT_EQ(gedruckt[3].faktor, 1.5);
        for (const Gedruckt& g : gedruckt) EXPECT_EQ(g.ebene, 0);
    }
}

TEST_F(K7ExportTest, PrintActionReachesTheSheetPrint) {
    auto pp = std::make_shared<Paginor_4>();
    pp->StartDocument(-1, 1, "Blatt", "Q", 0);
    K7DruckZustand& z = k7DruckZustand();
    z.K7Analyseprogramm = false;
    z.K7DruckObjekt = pp;
    z.K7Spalten = {0, 100, 1300, 1500, 1650, 1800, 1950, 2050, 2100, 2100, 400, 400, 0, 1500, 1700};
    // A # line prints only with this flag set, and the first expected text comes from such a line.
    z.K7DruckAnsatz = -1;
    std::vector<K7Zeile> tabelle(3);
    tabelle[1] = zeile("#", 1);
    tabelle[1].Ans.assign("Summe Mauerwerk");
    tabelle[2] = zeile("LLOHN1", 2);
    tabelle[2].Ans.assign("2");
    // Starting the document may log calls too; clearing here leaves those of the two lines.
    pp->log().clear();
    std::string meldung;
    K7ZeileAuswerten(2, true, tabelle, 1, 1.0, meldung);
    K7ZeileAuswerten(2, true, tabelle, 2, 1.0, meldung);
    const auto texte = pp->log().calls("PrintText");
    ASSERT_FALSE(texte.empty());
    EXPECT_EQ(texte[0], "PrintText(400, \"Summe Mauerwerk\", 1, False, -1, 0, \"\")");
    // The second line prints further columns besides its formula, so the text is searched for and
    // not expected at a fixed index.
    EXPECT_NE(std::find(texte.begin(), texte.end(), "PrintText(400, \"2\", 1, False, -1, 0, \"\")"), texte.end());
}

TEST_F(K7ExportTest, LongTextOfALinePrintsAsABlockUnderItsRow) {
    ProjektZustand& p = projektZustand();
    std::vector<int32_t> bloecke(3, 0);
    const std::string text = "Ziegel trocken lagern und vor Frost schützen.";
    std::vector<uint8_t> bytes(text.begin(), text.end());
    ASSERT_EQ(DB_FolgeBytes(2, 103, "S", std::string(14, ' '), p.PK7Kan, p.PK7Ind, bloecke, bytes),
              ChainResult::Complete);
    auto pp = std::make_shared<Paginor_4>();
    pp->StartDocument(-1, 1, "Blatt", "Q", 0);
    K7DruckZustand& z = k7DruckZustand();
    z.K7Analyseprogramm = false;
    z.K7DruckObjekt = pp;
    z.K7Spalten = {0, 100, 1300, 1500, 1650, 1800, 1950, 2050, 2100, 2100, 400, 400, 0, 1500, 1700};
    // The print fetches the text through the channel named in its own state, which must be the one
    // the text was just written to.
    z.K7TextKanal = p.PK7Kan;
    z.K7TextAnzahl = p.PK7Ind;
    K7Zeile b = zeile("B", 0);
    // The line carries no long text itself, only the block number that the write put into bloecke.
    b.SPtr = bloecke[1];
    double eins = 1;
    // Flags use 0 for off and -1 for on. The same line runs with both values, so the block can
    // only come from the flag.
    for (int16_t langtext : {0, -1}) {
        z.K7DruckLangtext = langtext;
        pp->log().clear();
        K7ZeileDrucken(b, eins);
        const auto gedruckt = pp->log().calls("PrintTextBlock");
        if (langtext == 0) {
            EXPECT_TRUE(gedruckt.empty());
            continue;
        }
        EXPECT_EQ(gedruckt, std::vector<std::string>{"PrintTextBlock(400, 1290, \"" + text + "\", -1, -1, 3)"});
        EXPECT_EQ(pp->log().calls("MoveDown"), std::vector<std::string>{"MoveDown(10)"});
    }
}

}  // namespace
}  // namespace bau
