// The calculation-sheet print: which lines print, the row of a line, the
// quantity format, the fixed-point numbers and the sheet heads.

#include "legends/k7_export.h"
#include "legends/k7_sheet_print.h"
#include "project/project_state.h"
#include "tests/legends/legend_fixture.h"

#include <gmock/gmock.h>

#include <cmath>

namespace bau {
namespace {

using ::testing::Contains;
using test::Calls;

// Prints single calculation lines on a logged page and checks the text, position and rules of what
// comes out. SetUp points the shared print state at the fixture's page and fills in the columns,
// currency and number formats; a test then switches on the flags it needs and calls drucken, which
// returns the calls of that one line. Expected calls are written with the same Calls helper that
// the head tests use. The later tests cover the number formatting, the errors for incomplete state
// and, in a derived fixture, the heads above the columns.
class K7SheetPrintTest : public test::LegendTest {
protected:
    void SetUp() override {
        test::LegendTest::SetUp();
        K7DruckZustand& z = k7DruckZustand();
        z.K7DruckObjekt = pp_;
        // Tests take their coordinates from these entries: the text starts at 400 and has to end
        // before 1300, and the quantity column begins at the rule at 1500.
        z.K7Spalten = {0, 100, 1300, 1500, 1650, 1800, 1950, 2050, 2100, 2100, 400, 400, 0, 1500, 1700};
        z.K7Analyseprogramm = false;
        z.K7Blattart = "0";
        z.K7WaehrungText = "EUR";
        ProjektWerte& w = projektZustand().werte;
        // Two price parts are in use, so the ruled head shows two such columns, Lohn and Material,
        // between the unit price and the total.
        w.PaCounter = 2;
        w.EPText[1] = "Lohn";
        w.EPText[2] = "Material";
        w.Waeh = "EUR";
        w.FormatK7Leer = "#,0.00;;\\ \\";
        w.FormatPL1Leer = "#,0.000;;\\ \\";
        w.AnsatzNachkomma = 3;
        w.FormatAnsatzLeer = "#,0.000;;\\ \\";
        pp_->StartDocument(-1, 1, "Blatt", "Q", 0);
    }

    static K7Zeile zeile(const std::string& bnr, double erg, const std::string& ans = "", const std::string& txt = "") {
        K7Zeile z;
        z.BNr.assign(bnr);
        z.Erg = erg;
        z.Ans.assign(ans);
        z.Txt.assign(txt);
        return z;
    }
    // The log is cleared first, so the result holds the calls of this line alone. The line is
    // passed by value, and the caller's copy stays as it was.
    std::vector<std::string> drucken(K7Zeile z, double faktor = 1) {
        pp_->log().clear();
        K7ZeileDrucken(z, faktor);
        return pp_->log().lines();
    }
    static std::string P(int32_t x, const std::string& t, int32_t a, bool umbruch = false) {
        return Calls().P(x, t, a, umbruch).lines()[0];
    }
};

TEST_F(K7SheetPrintTest, TypeLetterDecidesWhichLinesPrint) {
    K7DruckZustand& z = k7DruckZustand();
    struct Fall {
        const char* bnr;
        double erg;
        int16_t K7DruckZustand::*flag;  // switched on for the case, or nullptr
        bool gedruckt;
    };
    const Fall faelle[] = {
        {"LLOHN", 0, nullptr, false},                              // zero result
        {"LLOHN", 0, &K7DruckZustand::K7DruckNullzeilen, true},    // zero lines asked for
        {"MSAND", 4e-9, nullptr, false},                           // below 5e-9
        {"GBAGGER", 2, nullptr, true},
        {"AMISCH", -1, nullptr, true},
        {"RPOS1", 0, nullptr, false},
        {"RPOS1", 3, nullptr, true},
        {"#", 1, nullptr, false},
        {"#", 1, &K7DruckZustand::K7DruckAnsatz, true},
        {"I", 0, nullptr, false},
        {"I", 0, &K7DruckZustand::K7DruckIZeilen, true},
        {"E", 0, nullptr, false},
        {"E", 0, &K7DruckZustand::K7DruckEZeilen, true},
        {"B", 0, nullptr, true},
        {"U", 0, nullptr, true},
        {"T", 5, &K7DruckZustand::K7DruckNullzeilen, false},
        {"Z", 5, &K7DruckZustand::K7DruckAnsatz, false},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(std::string(f.bnr) + " " + std::to_string(f.erg));
        // The whole state is saved and put back after the case, so a flag switched on for one line
        // can't make a later one print.
        K7DruckZustand vorher = z;
        if (f.flag) z.*f.flag = -1;
        const auto calls = drucken(zeile(f.bnr, f.erg, "1"));
        EXPECT_EQ(!pp_->log().calls("PrintText").empty(), f.gedruckt);
        // A line that is left out must not touch the page at all: no rules, moves or font changes
        // either.
        EXPECT_EQ(!calls.empty(), f.gedruckt);
        z = vorher;
    }
}

TEST_F(K7SheetPrintTest, ReferenceDepthTwoIndentsRulesAndMultiplies) {
    K7DruckZustand& z = k7DruckZustand();
    z.K7Ebene = 2;
    z.K7DruckAnsatz = -1;
    z.K7DruckBMText = -1;
    // The position is read before printing, since printing the line moves it.
    const int32_t y = pp_->GetPosition(kAreaBody);
    const auto calls = drucken(zeile("LMAURER", 4, "2*2", "Maurer"), 2.5);
    Calls tiefe;
    // One rule per level, 20 apart: 400 and 420 for depth two. The text then starts at 400 + 2 *
    // 20 = 440. The matcher ignores order and lets other calls pass.
    tiefe.Pen(0, 0, 2).Rule(400, y - 10, 400, y + 35, 4).Rule(420, y - 10, 420, y + 35, 4);
    EXPECT_THAT(calls, ::testing::IsSupersetOf(tiefe.lines()));
    // The factor goes in front of the formula with a decimal comma, and the description follows
    // the semicolon.
    EXPECT_THAT(calls, Contains(P(440, "2,5*2*2   ;Maurer", 1)));
    EXPECT_THAT(calls, Contains(P(1420, "10,000", 2)));  // 2.5 × 4
}

TEST_F(K7SheetPrintTest, TooWideRowPutsTheDescriptionOnASecondRow) {
    K7DruckZustand& z = k7DruckZustand();
    z.K7DruckAnsatz = -1;
    z.K7DruckBMText = -1;
    const std::string text = "Hochlochziegel 25 cm mit Nut und Feder";
    const int32_t y0 = pp_->GetPosition(kAreaBody);
    const auto calls = drucken(zeile("MZIEGEL", 1.5, "1,5*3;Kommentar zur Zeile", text));
    // The first row has 1300 - 400 - 10 = 890 units. The description moves to a second row, which
    // may be 80 wider, 970.
    const int32_t raum = 1300 - 400 - 10;
    // Three blanks are put before the semicolon of the formula. The factor is 1 here and isn't
    // written in front, unlike 2,5 in the test before.
    EXPECT_THAT(calls, Contains("FitText(\"1,5*3   ;Kommentar zur Zeile\", " + std::to_string(raum) + ")"));
    EXPECT_THAT(calls, Contains("FitText(\"" + text + "\", " + std::to_string(raum + 80) + ")"));
    EXPECT_THAT(calls, Contains("MoveDown(10)"));
    // The row rules still span 40 units from the row's start.
    EXPECT_THAT(calls, Contains(Calls().Rule(1500, y0, 1500, y0 + 40, 4).lines()[0]));
}

TEST_F(K7SheetPrintTest, QuantityFormatBySizeAndDecimals) {
    ProjektWerte& w = projektZustand().werte;
    struct Fall {
        int16_t d;
        const char* basis;
        double x;
        const char* format;
    };
    // Larger quantities get fewer decimals: with four set, 50000 keeps three, 150000 two and 5e6
    // one. The sign plays no part. With more than four set, the first four are fixed and the rest
    // optional, eight in total for 0.5 but six for 12. The sections after the first stay
    // unchanged.
    const Fall faelle[] = {
        {2, "#,0.00;;\\ \\", 5000, "#,0.0000;;\\ \\"},  // four decimals whatever d is
        {2, "#,0.00;;\\ \\", 500, "#,0.00;;\\ \\"},
        {4, "#,0.0000;;\\ \\", 150000, "#,0.00;;\\ \\"},
        {4, "#,0.0000;;\\ \\", -150000, "#,0.00;;\\ \\"},
        {8, "#,0.00000000;;\\ \\", 0.5, "#,0.0000####;;\\ \\"},
        {8, "#,0.00000000;;\\ \\", 12, "#,0.0000##;;\\ \\"},
        {5, "#,0.00000;;\\ \\", 998, "#,0.0000#;;\\ \\"},
        {6, "#,0.000000;;\\ \\", 2e7, "#,0;;\\ \\"},
        {4, "#,0.0000;;\\ \\", 50000, "#,0.000;;\\ \\"},
        {4, "#,0.0000;;\\ \\", 5e6, "#,0.0;;\\ \\"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(std::to_string(f.d) + " " + std::to_string(f.x));
        w.AnsatzNachkomma = f.d;
        w.FormatAnsatzLeer = f.basis;
        EXPECT_EQ(K7Zahlenformat(f.x), f.format);
    }
}

TEST_F(K7SheetPrintTest, FixedPointNumbers) {
    struct Fall {
        double v;
        const char* text;
    };
    // A result has 31 characters: 15 for sign and integer part, the point, and 15 decimals. In
    // -0.5 the sign must survive although the integer part is zero, and in 1.999999999 the
    // rounding must carry into the integer part, giving 2 and not 1.
    const Fall faelle[] = {
        {3.25, "              3.250000000000000"},
        {-0.5, "             -0.500000000000000"},
        {1.999999999, "              2.000000000000000"},
        {2147483648.0, "     2147483648.000000000000000"},  // past 32 bits
        {-12.125, "            -12.125000000000000"},
        {999999999999999.0, "999999999999999.000000000000000"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.v);
        EXPECT_EQ(ZahlFestformat(f.v), f.text);
    }
    // An integer part of more than 15 characters is refused, not cut.
    EXPECT_EQ(test::raisedError([] { (void)ZahlFestformat(1e15); }), 6);
    // The sign takes one of the 15 places: -1e14 has 15 digits, which makes 16 characters.
    EXPECT_EQ(test::raisedError([] { (void)ZahlFestformat(-1e14); }), 6);
}

TEST_F(K7SheetPrintTest, MissingPrintObjectOrColumnsRaise91AtTheCall) {
    K7DruckZustand& z = k7DruckZustand();
    z.K7DruckNullzeilen = -1;
    z.K7Spalten.clear();
    pp_->log().clear();
    EXPECT_EQ(test::raisedError([&] { drucken(zeile("LLOHN", 1)); }), 91);
    // The error comes before the first call, so no half-drawn row is left on the page.
    EXPECT_TRUE(pp_->log().lines().empty());
    z.K7Spalten.assign(15, 100);
    // This drops only the pointer in the print state. The fixture's pp_ keeps the page alive, so
    // drucken can still clear its log.
    z.K7DruckObjekt.reset();
    EXPECT_EQ(test::raisedError([&] { drucken(zeile("LLOHN", 1)); }), 91);
    legende("Leg_K7");
    EXPECT_EQ(test::raisedError([] { K7LegendeDrucken(); }), 91);
}

class K7SheetHeadTest : public K7SheetPrintTest {
protected:
    // The state is complete before the head is drawn, with the number, formula and description
    // columns all switched on. The log is cleared last, so setting up the legend leaves no trace
    // in the result.
    std::vector<std::string> kopf(const std::string& name, const std::string& blattart) {
        K7DruckZustand& z = k7DruckZustand();
        z.K7Blattart = blattart;
        z.K7DruckBMNummer = -1;
        z.K7DruckAnsatz = -1;
        z.K7DruckBMText = -1;
        legende(name);
        pp_->log().clear();
        K7LegendeDrucken();
        return pp_->log().lines();
    }
};

TEST_F(K7SheetHeadTest, RuledSheetHead) {
    Calls c;
    c.add("LegendHeight()").add("RegionGap()").add("BodyHeight()");
    c.add("SetFont(-, 8, False, False, True, -)");
    c.P(10, "T45", 1).P(100, "T835", 1).P(1508, "T65", 1).LF();
    c.P(10, "T1781", 1).P(400, "T1610 / T1355", 1);
    // Captions keep 8 units from the column edge: those aligned right end at 1500 - 8 = 1492, 1650
    // - 8 = 1642 and so on, while T65 above starts at 1500 + 8 = 1508.
    c.P(1492, "T1845", 2).P(1642, "EUR/T65", 2).P(1792, "Lohn (EUR)", 2).P(1942, "Material (EUR)", 2);
    c.P(2092, "T80 (EUR)", 2, true);
    c.add("SetFont(-, -, -, -, False, -)");
    c.Pen(0, 0, 1).W().Rule(0, 300, test::kW, 300);
    // The two outer rules run 40 units further down than the column rules.
    c.Pen(0, 0, 3).Rule(0, 0, 0, test::kH + 40).W().Rule(test::kW, 0, test::kW, test::kH + 40);
    c.Pen(0, 2, 1).Rule(92, 0, 92, test::kH).Rule(1500, 0, 1500, test::kH).Rule(1800, 0, 1800, test::kH);
    c.Rule(1950, 0, 1950, test::kH);
    c.Pen(0, 0, 3).Rule(1650, 0, 1650, test::kH);
    EXPECT_EQ(kopf("Leg_K7", "0"), c.lines());

    // The book sheet heads its quantity and PZZA columns instead of the line feed.
    const auto buch = kopf("Leg_K7", "B");
    // The true on the second caption ends the row, which is why no line feed may appear in this
    // variant.
    EXPECT_THAT(buch, ::testing::IsSupersetOf({P(1492, "T1115", 2), P(1692, "T1250", 2, true)}));
    EXPECT_THAT(buch, ::testing::Not(Contains("LineFeed(1)")));
}

TEST_F(K7SheetHeadTest, BookSheetHead) {
    const int32_t y = -(300 + 20);  // the legend's top, counted from the body's
    Calls c;
    c.add("LegendHeight()").add("RegionGap()").add("BodyHeight()");
    c.add("SetPosition(0, 2)").Pen(0, 5, 5).add("SetFill(0, 15790320, 0)").add("GetPosition(4)").W();
    // The box covers 70 units, from -320 to -250. The fill has to be set before it and reset after
    // it.
    c.add("DrawBox(0, " + std::to_string(y) + ", 2200, " + std::to_string(y + 70) + ", 4)");
    c.add("SetFill(0, 0, 0)").add("SetFont(-, 8, False, False, True, -)");
    c.P(8, "Positionsnummer", 1).P(100, "Positionsstichwort", 1);
    c.P(1508, "EH", 1).P(1492, "LV-Menge", 2).P(1692, "PZZA", 2, true);
    c.P(8, "BM-Nummer", 1).P(400, "Betriebsmittelbezeichnung", 1).P(760, "/  Ansatzformel", 1);
    c.P(1492, "Ansatzmenge", 2).P(1642, "EUR/EH", 2).P(1792, "Lohn", 2).P(1942, "Material", 2);
    c.P(2092, "Einheitspreis", 2);
    c.add("SetFont(-, -, -, -, False, -)").Pen(0, 0, 3).W().Rule(0, 0, test::kW, 0, 3);
    c.add("SetFont(-, 6, -, -, -, -)").add("SetPosition(10, 3)").add("SetFill(-, -, 0)");
    // The version is asked for even when nothing is printed for it; here the head ends with the
    // footer queries.
    c.add("VersionText()").add("FooterText2()").add("FooterText3()");
    EXPECT_EQ(kopf("Leg_K7_Buch", "B"), c.lines());

    // Ruled: the position's unit instead of the book columns; a version text ends the footer.
    pp_->SetVersion("9.1");
    const auto liniert = kopf("Leg_K7_Buch", "0");
    EXPECT_THAT(liniert, Contains(P(1642, "Pos-EH", 2, true)));
    EXPECT_THAT(liniert, ::testing::Not(Contains(P(1692, "PZZA", 2, true))));
    // With a version set, its text is the very last call, aligned to the right edge.
    EXPECT_EQ(liniert.back(), P(test::kW, "T95 9.1", 2, true));
}

}  // namespace
}  // namespace bau
