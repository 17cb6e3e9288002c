// The quantity comparison, invoice and joint-venture headings against the
// calls they must make: the drawer's text 1245, the project's price shares and their
// count, the line height of the two-line invoices, the one cut caption.

#include "base/numbers.h"
#include "tests/legends/billing_fixture.h"

namespace bau {
namespace {

using test::Captions;
using test::kW;

// Compares the complete recorded call list of each heading with one written out as a Captions
// chain. A test first sets the state the heading reads, such as the drawer's text, the price
// shares or the font, and then passes the legend name and its parameters to zeichnen. Because
// whole lists are compared, an extra, missing or reordered call fails just as a wrong text does.
class BillingListLegendTest : public test::BillingLegendTest {};

TEST_F(BillingListLegendTest, QuantityComparisonsPrintTheDrawersText1245) {
    drawer_->Text1245 = "Bez";
    Captions vgl;
    vgl.Mass().C(0, "T45", 1).C(230, "T50", 1).C(975, "T1120", 2).C(985, "T65", 1).C(1200, "T1125", 2);
    vgl.C(1425, "T1130", 2).CW("T1670", 2, true).C(0, "T46", 1).C(230, "Bez", 1).C(750, "T80", 2);
    vgl.C(975, "T1675", 2).C(1200, "T1680", 2).C(1425, "T1685", 2);
    EXPECT_EQ(zeichnen("Leg_MgVgl", {{1, Variant(true)}, {10, Variant(int16_t(3))}}), vgl.lines());
    // The caption "Bez" shows only which text was drawn; this check also rules out a lookup of
    // 1245 whose result is then dropped.
    EXPECT_TRUE(texte_->calls().end() ==
                std::find(texte_->calls().begin(), texte_->calls().end(), "GetDruckText 1245"));

    drawer_->Text1245.clear();  // a host's call before any page end
    Captions abw;
    abw.Mass().C(0, "T45", 1).C(300, "T50", 1).C(1075, "T1120", 2).C(1100, "T65", 1).C(1375, "T1125", 2);
    // An empty Text1245 still gives a caption at 300, so the sequence of calls does not depend on
    // whether the text is filled.
    abw.C(1625, "T1130", 2).C(1850, "T1670", 3).C(2300, "T3600", 2, true).C(0, "T46", 1).C(300, "", 1);
    abw.C(750, "T80", 2).C(1075, "T1675", 2).C(1375, "T1680", 2).C(1625, "T1685", 2).CW("T3605", 2);
    EXPECT_EQ(zeichnen("Leg_MgAbw"), abw.lines());
}

TEST_F(BillingListLegendTest, ShareComparisonWithoutProjectDrawsEmptyShareCaptions) {
    drawer_->Text1245 = "Bez";
    anteile(0, {});
    Captions c;
    c.Mass().C(0, "T45", 1).C(300, "T50", 1).C(1000, "Bez", 1).C(1800, "T1120", 2).C(1820, "T65", 1);
    c.C(2100, "T1125", 2).C(2350, "+/- T60", 2, true).C(0, "T46", 1);
    // With a share count of 0 the four share columns, 250 units apart from 450 to 1200, are still
    // drawn, each with an empty text.
    c.C(450, "", 2).C(700, "", 2).C(950, "", 2).C(1200, "", 2);
    c.C(1500, "T80", 2).C(1800, "T1675", 2).C(2100, "T1680", 2).C(2350, "+/- T480", 2).CW("+/- %", 2, true);
    EXPECT_EQ(zeichnen("Leg_MgArVgl"), c.lines());
}

TEST_F(BillingListLegendTest, InvoiceOneAgainstWorkInvoice) {
    Captions re;
    re.Mass().C(0, "T45", 1).C(310, "T46", 2).C(325, "T50", 1);
    Captions av;
    av.Mass().C(0, "T45", 1).C(300, "T50", 1).C(930, "T1250", 1);
    // The two headings differ only in their first captions. The loop goes over pointers so that
    // the common tail is appended to re and av themselves and not to copies.
    for (Captions* c : {&re, &av}) c->C(1230, "T60", 2).C(1240, "T65", 1).C(1535, "T80", 2).CW("T75", 2);
    EXPECT_EQ(zeichnen("Leg_RE_01"), re.lines());
    EXPECT_EQ(zeichnen("Leg_RE_AV"), av.lines());
    Captions re08;
    // Same captions as "Leg_RE_01", but the last columns before the right edge stand 50 units
    // further left: 1180, 1190 and 1485 instead of 1230, 1240 and 1535.
    re08.Mass().C(0, "T45", 1).C(310, "T46", 2).C(325, "T50", 1).C(1180, "T60", 2).C(1190, "T65", 1);
    re08.C(1485, "T80", 2).CW("T75", 2);
    EXPECT_EQ(zeichnen("Leg_RE_08"), re08.lines());
}

// The first line is left by h + 5 units, h measured on entry.
TEST_F(BillingListLegendTest, TwoLineInvoicesMoveByTheLineHeight) {
    // The size must be set before h is measured, because the expected line advance is computed
    // from the height at 8 points.
    pp_->SetFont(std::nullopt, 8.0);
    const int32_t h = CLng(pp_->TextHeight("\xC4g"));
    // skonto2 adds 1335 to the first line, skonto adds 1340 at 1400 to the second. The three
    // invoices below use neither, the second flag alone and the first flag alone.
    auto rechnung = [h](bool skonto2, bool skonto) {
        Captions c;
        c.Mass().C(0, "T45", 1).C(310, "T46", 2).C(325, "T50", 1);
        if (skonto2) c.CW("T1335", 2);
        c.AY(h + 5).C(550, "T60", 2).C(570, "T65", 1).C(1050, "T70", 2);
        if (skonto) c.C(1400, "T1340", 2);
        return c.CW("T75", 2);
    };
    EXPECT_EQ(zeichnen("Leg_RE_02"), rechnung(false, false).lines());
    EXPECT_EQ(zeichnen("Leg_RE_03"), rechnung(false, true).lines());
    EXPECT_EQ(zeichnen("Leg_RE_2%"), rechnung(true, false).lines());
}

// One column pair per price share; the usable width read once.
TEST_F(BillingListLegendTest, ShareInvoiceColumnsFollowTheShareCount) {
    // x2 is the position shared by 80 and 65 on the first line and by 60 and 65 on the second;
    // spalten holds one position per share. Counts of 0 and below give no share columns and x2 =
    // 0.
    struct Fall {
        int16_t anzahl;
        int32_t x2;
        std::vector<int32_t> spalten;
    };
    const Fall faelle[] = {{-1, 0, {}},
                           {0, 0, {}},
                           {1, 525, {1000}},
                           {3, 525, {900, 1200, 1500}},
                           {4, 375, {700, 975, 1250, 1525}}};
    // All four names are handed over for every count, so the count alone must limit the columns:
    // with 1, only "Lohn" appears, at 1000.
    const std::vector<std::string> namen = {"Lohn", "Material", "Ger\xE4t", "Sonst"};
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.anzahl);
        anteile(f.anzahl, namen);
        Captions c;
        c.Mass().W().C(0, "T45", 1).C(325, "T50", 1).C(kW, "T1335", 2, true).C(260, "T46", 2);
        c.C(f.x2, "T80", 2).C(f.x2, " / T65", 1);
        for (std::size_t i = 0; i < f.spalten.size(); ++i) c.C(f.spalten[i], namen[i], 2);
        c.AL().C(f.x2, "T60", 2).C(f.x2, " T65", 1);
        // The second line repeats the column positions with text 116 before the name. For three
        // shares, 900 carries "Lohn" above "T116-Lohn".
        for (std::size_t i = 0; i < f.spalten.size(); ++i) c.C(f.spalten[i], "T116-" + namen[i], 2);
        c.C(kW, "T1345", 2, true).AY(50);
        EXPECT_EQ(zeichnen("Leg_RE_04"), c.lines());
    }
}

TEST_F(BillingListLegendTest, InvoiceListsAndTheirJointVentureForm) {
    Captions liste;
    liste.Mass().C(0, "T1985", 1).C(300, "T1990", 1).C(900, "T7065", 1).C(1300, "T2395", 2).C(1550, "T2397", 2);
    liste.CW("T2399", 2).AL().C(900, "T180", 1);
    EXPECT_EQ(zeichnen("KO_Liste"), liste.lines());
    Captions arge;
    // The joint-venture form puts a fixed text at 0 where the plain list has 1985, and 1985
    // follows at 0 further down. The ARGE captions are literals and not looked-up texts.
    arge.Mass().C(0, "Rech.Nr. an ARGE", 1).C(300, "T1990", 1).C(900, "T7065", 1).C(1300, "T2395", 2).AL();
    arge.C(0, "T1985", 1).C(900, "T180", 1).C(1300, "ARGE Nachla\xDF", 2).C(1550, "ARGE Mwst in %", 2).AL();
    arge.C(1300, "ARGE Netto", 2).C(1550, "ARGE Mwst", 2).CW("ARGE Brutto", 2);
    EXPECT_EQ(zeichnen("KO_Liste_ARGE"), arge.lines());
}

TEST_F(BillingListLegendTest, ShareInvoicesCutOnlyTheSecondPairOfThree) {
    anteile(2, {"Lohn", "Material"});
    Captions zwei;
    zwei.Mass().C(0, "T45", 1).C(300, "T50", 1).AL().C(525, "T60", 2).C(550, "T65", 1).C(900, "Lohn", 2);
    zwei.C(1200, "T500-Lohn", 2).C(1500, "Material", 2).CW("T500-Material", 2);
    EXPECT_EQ(zeichnen("KO_Rech01"), zwei.lines());

    const std::string lang = "Ein sehr langer Anteilname";
    anteile(3, {lang, lang, lang});
    const std::string voll = "T500-" + lang;
    // The expected short text comes from the preview's own FitText, so the test does not depend on
    // where exactly the cut falls.
    const std::string kurz = pp_->FitText(voll, 200);
    // If the text fitted into 200 units, kurz would equal voll and the test could no longer tell a
    // cut caption from an uncut one.
    ASSERT_LT(kurz.size(), voll.size());
    Captions drei;
    drei.Mass().C(0, "T45", 1).C(300, "T50", 1).AL().C(375, "T60", 2).C(400, "T65", 1).C(675, lang, 2);
    // The same long text stands uncut at 900 and at the right edge; only the one at 1350 is
    // preceded by a FitText call.
    drei.C(900, voll, 2).C(1125, lang, 2).add("FitText(\"" + voll + "\", 200)").C(1350, kurz, 2);
    drei.C(1575, lang, 2).CW(voll, 2);
    EXPECT_EQ(zeichnen("KO_Rech02"), drei.lines());
}

}  // namespace
}  // namespace bau
