// The goods-category, ABC and joint-venture legends.

#include "legends/estimating_legends.h"
#include "project/project_state.h"
#include "tests/legends/legend_fixture.h"

namespace bau {
namespace {

using test::Calls;
using test::kH;
using test::kW;

// Drawing is split in two: zeichnen or arge sets the parameters, nochmal clears the log and draws.
// A test can thus change single parameters in between, or draw twice on the same state.
class WKABCLegendTest : public test::LegendTest {
protected:
    void SetUp() override {
        test::LegendTest::SetUp();
        ProjektWerte& w = projektZustand().werte;
        // Entry 0 is a filler, as the component names are counted from 1. With PaCounter at 2 only
        // "Lohn" and "Material" are expected in the joint-venture heading.
        w.EPText = {"", "Lohn", "Material", "Ger\xE4t", "Sonstiges"};
        w.PaCounter = 2;
    }
    std::vector<std::string> zeichnen(const std::string& name, Variant par1 = Variant()) {
        legende(name, std::move(par1));
        return nochmal();
    }
    // Draws again with the parameters as they are now.
    std::vector<std::string> nochmal() {
        pp_->log().clear();
        WKABCLegendeDrucken(*drawer_);
        return pp_->log().lines();
    }
    // Partner names in 1 to n, n in 7, the start x in 10.
    void arge(const std::vector<std::string>& namen, Variant n, Variant d) {
        legende("Leg_ARGE");
        LegendenZustand& z = legendenZustand();
        // Names go to parameters 1 and up, so at most six fit before the count in parameter 7.
        for (std::size_t i = 0; i < namen.size(); ++i) z.LegendePar[i + 1] = Variant(namen[i]);
        z.LegendePar[7] = std::move(n);
        z.LegendePar[10] = std::move(d);
    }
    // The first row of "Leg_ARGE" with the flag (parameter 8) not set, start x 1000.
    static Calls argeKopf() {
        Calls c;
        // T490/T65 ends at 990, which is 10 left of the start x of 1000. It is the caption that
        // drops out when parameter 8 is set.
        c.P(10, "T42", 1).P(240, "T50", 1).P(725, "T1115", 2).P(735, "T65", 1).P(990, "T490/T65", 2);
        return c;
    }
};

TEST_F(WKABCLegendTest, GoodsCategoryCostsShortOrLongByParameterOne) {
    Calls kurz;
    kurz.P(0, "T1350", 1).P(300, "T1355", 1).P(1220, "T60", 2).P(1230, "T65", 1).P(1520, "T485/T65", 2);
    kurz.W().P(kW, "T1570", 2);
    EXPECT_EQ(zeichnen("Leg_WK_KO"), kurz.lines());
    // Empty and 0 both select the short form. True and 2 below both select the long one, so the
    // parameter need not be exactly 1 or True.
    EXPECT_EQ(zeichnen("Leg_WK_KO", Variant(int16_t(0))), kurz.lines());

    Calls lang;
    lang.P(0, "T1350", 1).P(300, "T1355", 1).P(1220, "T60", 2).P(1230, "T65", 1);
    // The amounts are placed back from the right edge in steps of 300, and the usable width is
    // read again before each of them.
    lang.W().P(kW - 900, "T480/T65", 2).W().P(kW - 600, "T485/T65", 2).W().P(kW - 300, "T1565", 2);
    lang.W().P(kW, "T1570", 2);
    EXPECT_EQ(zeichnen("Leg_WK_KO", Variant(true)), lang.lines());
    EXPECT_EQ(zeichnen("Leg_WK_KO", Variant(int16_t(2))), lang.lines());
}

TEST_F(WKABCLegendTest, GoodsGroupsAndSurcharges) {
    Calls gr;
    gr.P(0, "T1555", 1).P(300, "T1560", 1).LF().P(0, "T1350", 1).P(300, "T1355", 1).LF();
    // The amounts stand on a third line, under the group line and the goods line.
    gr.P(600, "T60", 2).P(610, "T65", 1).P(970, "T480/T65", 2).P(1250, "T485/T65", 2).P(1520, "T1565", 2);
    gr.W().P(kW, "T1570", 2);
    EXPECT_EQ(zeichnen("Leg_WK_GR"), gr.lines());
    Calls zu;
    zu.P(0, "T1555", 1).P(130, "T1560", 1).P(1200, "T485", 2).P(1400, "T1575 %", 2);
    EXPECT_EQ(zeichnen("Leg_WK_GR_ZuSt"), zu.lines());
}

TEST_F(WKABCLegendTest, AbcAnalysesDifferInTheirAmount) {
    // Five names lead to three captions: T480 for costs, T485 for prices and T490 for hours. The
    // rest of the heading is the same for each.
    const std::pair<const char*, const char*> faelle[] = {
        {"Leg_ABC_BM_Kosten", "T480"}, {"Leg_ABC_LV_Kosten", "T480"}, {"Leg_ABC_BM_Preis", "T485"},
        {"Leg_ABC_LV_Preis", "T485"},  {"Leg_ABC_LV_Stunden", "T490"}};
    for (const auto& [name, betrag] : faelle) {
        SCOPED_TRACE(name);
        Calls c;
        c.P(0, "T470", 1).P(270, "T475", 1).P(1090, "T60", 2).P(1100, "T65", 1);
        c.P(1380, std::string(betrag) + " T495", 2).P(1600, "T500", 2).P(1700, "T505", 2).W().P(kW, "T510", 2);
        EXPECT_EQ(zeichnen(name), c.lines());
    }
    // A name that combines known parts but is not in the list above draws nothing.
    EXPECT_TRUE(zeichnen("Leg_ABC_BM_Stunden").empty());
}

TEST_F(WKABCLegendTest, JointVentureColumnsWithNamesCutAndStoredBack) {
    const std::vector<std::string> namen = {"Alpha Baugesellschaft m.b.H. Niederlassung Wien-Floridsdorf", "Beta",
                                            "Gamma Hoch- und Tiefbau Gesellschaft"};
    std::vector<std::string> kurz;
    // The expected cut comes from the page's own FitText, so it follows the same text measurement
    // as the drawing. The width is (2200 - 1000) / 3 = 400 per partner, less 15.
    for (const std::string& n : namen) kurz.push_back(pp_->FitText(n, 385));
    // Makes sure the sample suits the test: the first name really is cut, and the second fits as
    // it is.
    ASSERT_LT(kurz[0].size(), namen[0].size());
    ASSERT_EQ(kurz[1], "Beta");
    arge(namen, Variant(int16_t(3)), Variant(int32_t(1000)));

    Calls c = argeKopf();
    c.W().Pen(1, 0, 1);
    for (int i = 0; i < 3; ++i) {
        const int x = 1000 + 400 * i;
        const std::size_t k = std::size_t(i);
        // Each column draws its left rule, then fits the name, then prints the cut text 8 to the
        // right of the rule.
        c.H().Rule(x, 0, x, kH).add("FitText(\"" + namen[k] + "\", 385)").P(x + 8, kurz[k], 1);
    }
    // The frame is drawn with a second pen after the partner columns: top, left and right edge.
    // Its sides reach 40 further down than the column rules.
    c.Pen(1, 0, 2).W().Rule(0, 0, kW, 0).H().Rule(0, 0, 0, kH + 40).W().W().H().Rule(kW, 0, kW, kH + 40).LF();
    // Two components: their names at 300 and 525, T80 at 750.
    c.P(80, "T1625", 2).P(300, "Lohn", 2).P(525, "Material", 2).P(750, "T80", 2).P(800, "T75", 2);
    c.P(990, "T1302", 2);
    EXPECT_EQ(nochmal(), c.lines());
    // The cut names replace the full ones in the parameters, so later pages start from the short
    // form.
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(legendenZustand().LegendePar[i + 1], Variant(kurz[i]));

    // The next page prints the same names.
    const std::vector<std::string> zweite = nochmal();
    // Only the printed texts are compared. The FitText entries differ between the pages, since the
    // second page passes in names that are already cut.
    std::vector<std::string> texte1, texte2;
    for (const std::string& l : c.lines())
        if (l.rfind("PrintText", 0) == 0) texte1.push_back(l);
    for (const std::string& l : zweite)
        if (l.rfind("PrintText", 0) == 0) texte2.push_back(l);
    EXPECT_EQ(texte2, texte1);
}

TEST_F(WKABCLegendTest, JointVentureFlagDropsTheHourCaptions) {
    arge({"A"}, Variant(int16_t(1)), Variant(int32_t(1000)));
    legendenZustand().LegendePar[8] = Variant(true);
    // A negative count prints no component name and moves T80 to the left: 300 - 225 = 75, where a
    // count of 2 gives 300 + 2 * 225 = 750.
    projektZustand().werte.PaCounter = -1;
    Calls c;
    c.P(10, "T42", 1).P(240, "T50", 1).P(725, "T1115", 2).P(735, "T65", 1);
    // A single partner gets the full 2200 - 1000 = 1200, so the fitting width is 1185.
    c.W().Pen(1, 0, 1).H().Rule(1000, 0, 1000, kH).add("FitText(\"A\", 1185)").P(1008, "A", 1);
    c.Pen(1, 0, 2).W().Rule(0, 0, kW, 0).H().Rule(0, 0, 0, kH + 40).W().W().H().Rule(kW, 0, kW, kH + 40).LF();
    c.P(80, "T1625", 2).P(75, "T80", 2).P(800, "T75", 2);
    EXPECT_EQ(nochmal(), c.lines());
}

TEST_F(WKABCLegendTest, JointVentureBadCountsStopAfterTheFirstRow) {
    struct Fall {
        const char* was;
        Variant n, d;
        int32_t fehler;
        bool kopf;
    };
    // The errors are 11 for division by zero, 9 for a subscript out of range, 6 for overflow and
    // 13 for a type mismatch. The flag kopf says whether the first row is expected in the log: a
    // start or count that cannot be converted stops the heading earlier.
    const Fall faelle[] = {
        {"no partner: no division", Variant(int16_t(0)), Variant(int32_t(1000)), 11, true},
        {"Empty count", Variant(), Variant(int32_t(1000)), 11, true},
        // Parameters 7, 8 and 10 are no partners: never printed, never cut.
        {"seven partners", Variant(int16_t(7)), Variant(int32_t(1000)), 9, true},
        {"start outside Integer", Variant(int16_t(3)), Variant(int32_t(40000)), 6, false},
        {"count as text", Variant("drei"), Variant(int32_t(1000)), 13, false},
        {"count beyond Integer", Variant(int32_t(40000)), Variant(int32_t(1000)), 6, false},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        arge({"A", "B", "C", "D", "E", "F"}, f.n, f.d);
        legendenZustand().LegendePar[8] = Variant();
        pp_->log().clear();
        EXPECT_EQ(test::raisedError([&] { WKABCLegendeDrucken(*drawer_); }), f.fehler);
        // No name may be fitted and no pen set, so even seven partners, six of them with names,
        // are refused before the first column.
        EXPECT_TRUE(pp_->log().calls("FitText").empty());
        EXPECT_TRUE(pp_->log().calls("SetPen").empty());
        if (f.kopf) {
            Calls c = argeKopf();
            // The usable width is the last value read before the column width is worked out.
            c.W();
            EXPECT_EQ(pp_->log().lines(), c.lines());
        }
        const LegendenZustand& z = legendenZustand();
        // The parameters must be unchanged after the error, with no name stored back in cut form.
        EXPECT_EQ(z.LegendePar[1], Variant("A"));
        EXPECT_EQ(z.LegendePar[6], Variant("F"));
        EXPECT_EQ(z.LegendePar[7], f.n);
        EXPECT_EQ(z.LegendePar[10], f.d);
    }
}

}  // namespace
}  // namespace bau
