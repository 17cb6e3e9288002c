// The layouts of the calculation-sheet and resource lists, each against the
// calls the layout tables prescribe, on a page of usable width 2200.

#include "legends/k7bm_legends.h"
#include "tests/legends/legend_fixture.h"

namespace bau {
namespace {

using test::Calls;
using test::kH;
using test::kW;

// Checks table-driven list heads by drawing one legend by name and comparing the logged calls with
// a hand-written sequence. zeichnen stores the name and up to two parameters, clears the log, runs
// K7BMLegendeDrucken and returns what was logged, so captions, rules, pen changes and their order
// all count. Parameters switch optional rows or captions on, and the name alone picks the layout.
// The last tests leave the layouts and cover unknown names, another page width and a text service
// that fails midway.
class K7BMLayoutTest : public test::LegendTest {
protected:
    std::vector<std::string> zeichnen(const std::string& name, Variant par1 = Variant(), Variant par2 = Variant()) {
        legende(name, std::move(par1), std::move(par2));
        pp_->log().clear();
        K7BMLegendeDrucken(*drawer_);
        return pp_->log().lines();
    }
};

// Builds the expected calls for the four parameter combinations. The optional rows sit between the
// fixed first and last rows and bring their own line feed, so leaving one out closes the gap.
Calls chkK7(bool par1, bool par2) {
    Calls c;
    c.P(0, "T45", 1).P(300, "T50", 1).P(1300, "T1250", 1).P(1710, "T1115", 2).P(1720, "T65", 1).LF();
    if (par1) c.P(300, "T1850", 1).P(500, "T1855", 1).LF();
    if (par2) c.P(300, "T2435", 1).LF();
    c.P(100, "T1840", 2).P(300, "T1781", 1).P(500, "T1610", 1).P(1500, "T1860", 2, true);
    return c;
}

TEST_F(K7BMLayoutTest, ChkK7OptionalRowsFollowTheirParameters) {
    struct Fall {
        const char* was;
        Variant par1, par2;
        bool row1, row2;
    };
    // A parameter counts as set when it is True or -1. The number 1 does not count, so a test for
    // merely being nonzero would fail the last case.
    const Fall faelle[] = {
        {"both unset", Variant(), Variant(), false, false},
        {"first set (True)", Variant(true), Variant(), true, false},
        {"second set (-1)", Variant(), Variant(int16_t(-1)), false, true},
        {"both set", Variant(int16_t(-1)), Variant(true), true, true},
        {"1 is not set", Variant(int16_t(1)), Variant(false), false, false},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        EXPECT_EQ(zeichnen("Leg_ChkK7", f.par1, f.par2), chkK7(f.row1, f.row2).lines());
    }
}

TEST_F(K7BMLayoutTest, K7RckTwoRowsEndedByTheirLastCaption) {
    Calls c;
    c.P(0, "T45", 1).P(300, "T50", 1).P(1100, "T65", 1).P(1550, "T1115", 2).W().P(kW, "T80", 2, true);
    // The star in T1585*T60 is part of the caption, which joins two texts into one.
    c.P(50, "T1580", 1).P(1080, "T1115", 2).P(1325, "T1585", 2).P(1550, "T1585*T60", 2).W().P(kW, "T500", 2, true);
    EXPECT_EQ(zeichnen("Leg_K7Rck"), c.lines());
}

TEST_F(K7BMLayoutTest, RuledSheetK4With1999Rules) {
    Calls c;
    c.P(50, "T3080", 3).P(105, "T475 / T1385", 1).P(1150, "T3085", 1).P(1260, "T3090", 1).P(1800, "T3095", 1);
    c.P(2295, "T3100", 2).W().P(kW - 5, "T3105", 2, true);
    c.P(750, "T3110", 2).P(1000, "T3115", 2).P(1245, "T3100", 2).P(1445, "T3120", 2).P(1645, "T3125", 2);
    c.P(1845, "% ", 2).P(2045, "T3125", 2).P(2295, "T1280", 2).W().P(kW - 5, "T1280", 2, true);
    c.P(1000, "T3130", 2).P(1245, "T1545", 2).P(2045, "T1280", 2).P(2295, "T1285", 2).W().P(kW - 5, "T1285", 2, true);
    c.P(2045, "T1285", 2).P(2295, "T1345", 2).W().P(kW - 5, "T1345", 2, true);
    // The short rule at 45 spans 1250 to 2050 and forms two groups that meet at 1650. That rule
    // therefore starts at the top, while the ones splitting each group start at 45.
    c.Pen(0, 0, 0).Rule(1250, 45, 2050, 45);
    c.Pen(0, 0, 5).W().Rule(0, 0, kW, 0).W().Rule(0, 150, kW, 150).H().Rule(0, 0, 0, kH + 40);
    c.Pen(0, 0, 3);
    // Column rules to H; 1450 and 1850 start under the short rule at 45.
    c.H().Rule(100, 0, 100, kH).H().Rule(1250, 0, 1250, kH).H().Rule(1450, 45, 1450, kH);
    c.H().Rule(1650, 0, 1650, kH).H().Rule(1850, 45, 1850, kH).H().Rule(2050, 0, 2050, kH);
    c.H().Rule(2300, 0, 2300, kH);
    // The right border is drawn last, with the wide pen again, and like the left one runs 40 past
    // kH.
    c.Pen(0, 0, 5).W().W().H().Rule(kW, 0, kW, kH + 40);
    EXPECT_EQ(zeichnen("Leg_BM_K4_1999"), c.lines());
}

TEST_F(K7BMLayoutTest, RuledSheetK5With1999Rules) {
    Calls c;
    c.P(5, "T475", 1).P(1100, "T65", 3).P(1500, "T3135", 1).P(2150, "T3140", 1).LF();
    c.P(5, "T3145", 1).P(1045, "T1585", 2).P(1345, "T490", 2).P(1595, "T1280", 2).P(1845, "T1285", 2);
    c.P(2045, "T490", 2).P(2295, "T1280", 2).W().P(kW - 5, "T1285", 2);
    // Here the short rule runs on to the right edge. Its groups are 1150 to 1850 and 1850 to kW,
    // so 1350, 1600, 2050 and 2300 start below it at 45.
    c.Pen(0, 0, 0).W().Rule(1150, 45, kW, 45).W().Rule(0, 0, kW, 0);
    c.Pen(1, 0, 5).W().Rule(0, 90, kW, 90).H().Rule(0, 0, 0, kH + 40);
    c.Pen(1, 0, 2);
    c.H().Rule(1050, 0, 1050, kH).H().Rule(1150, 0, 1150, kH).H().Rule(1350, 45, 1350, kH);
    c.H().Rule(1600, 45, 1600, kH).H().Rule(1850, 0, 1850, kH).H().Rule(2050, 45, 2050, kH);
    c.H().Rule(2300, 45, 2300, kH);
    c.Pen(1, 0, 5).W().W().H().Rule(kW, 0, kW, kH + 40);
    EXPECT_EQ(zeichnen("Leg_BM_K5_1999"), c.lines());
}

TEST_F(K7BMLayoutTest, PaWithParameterOneCentresT480Twice) {
    Calls c;
    c.P(0, "T1350", 1).P(300, "T1355", 1).P(1100, "T480", 3).P(1690, "T480", 3).LF();
    c.P(520, "T60", 2).P(550, "T65", 1).P(800, "T1385", 3).P(1100, "T1540", 3).P(1300, "T1405  %", 3);
    c.P(1470, "T1415", 3).P(1690, "T1545", 3);
    c.Pen(0, 0, 1).W().Rule(0, 0, kW, 0);
    // The rules enclose the centred captions: 1100 is the middle of 975 and 1225, and 1300 that of
    // 1225 and 1375.
    c.H().Rule(975, 0, 975, kH).H().Rule(1225, 0, 1225, kH).H().Rule(1375, 0, 1375, kH);
    c.H().Rule(1575, 0, 1575, kH).W().W().H().Rule(kW, 0, kW, kH);
    c.Pen(1, 0, 2).H().Rule(0, 0, 0, kH + 40).W().W().H().Rule(kW, 0, kW, kH + 40);
    EXPECT_EQ(zeichnen("Leg_BM_PA", Variant(true)), c.lines());
    // Unset, the first row holds two captions.
    const auto ohne = zeichnen("Leg_BM_PA", Variant(int16_t(1)));
    // The size is checked before element 2 is read. A line feed there means just two calls came
    // before it, the captions that need no parameter.
    ASSERT_GE(ohne.size(), 3u);
    EXPECT_EQ(ohne[2], "LineFeed(1)");
}

TEST_F(K7BMLayoutTest, FurtherCostsListCarriesTheCostCaptionsOnceInItsLastRow) {
    Calls c;
    c.P(0, "T1350", 1).P(300, "T1355", 1).P(1000, "T65", 1);
    c.LF().Font8().P(0, "T1780", 1).P(300, "T475", 1).LF();
    // T490, T480 and T485 stand where the shorter Leg_BM_K5 below has them, at 1400, 1600 and kW,
    // but here they must wait for the third row.
    c.P(300, "T1585", 1).P(1180, "T880", 2).P(1185, "T65", 1).P(1400, "T490", 2).P(1600, "T480", 2);
    c.W().P(kW, "T485", 2);
    EXPECT_EQ(zeichnen("Leg_BM_AK_WeitKos"), c.lines());

    Calls k5;
    k5.P(0, "T1350", 1).P(300, "T1355", 1).P(1000, "T65", 1).P(1400, "T490", 2).P(1600, "T480", 2).W();
    k5.P(kW, "T485", 2);
    EXPECT_EQ(zeichnen("Leg_BM_K5"), k5.lines());
}

TEST_F(K7BMLayoutTest, ApportionmentRulesComeFirstAndLeaveTheDottedPen) {
    Calls c;
    // The pen is changed once more after the last rule although no rule follows; whatever is drawn
    // next on the page starts with it.
    c.Pen(1, 0, 1).H().Rule(1330, 0, 1330, kH).H().Rule(1850, 0, 1850, kH).Pen(1, 0, 2).LF();
    c.P(8, "T45", 1).P(250, "T50", 1).P(825, "T65", 1).P(1100, "T1790", 2).P(1325, "T1795", 2);
    c.P(1620, "T1800", 2).P(1845, "T1810", 2).P(2070, "T1815", 2).P(2295, "T1820", 2).W().P(kW, "T1725", 2).LF();
    c.P(1620, "T1805", 2).W().P(kW, "T6500", 2).LF();
    // The letters name the columns that the formulas refer to, so a caption moved to another
    // column would make the formulas wrong: E and F both need C and D, and G needs E and F.
    c.P(1100, "A", 2).P(1325, "B", 2).P(1620, "C", 2).P(1845, "D", 2).P(2070, "E=(D-C)*A", 2);
    c.P(2295, "F=(D-C)*B", 2).W().P(kW, "G=F-E", 2);
    EXPECT_EQ(zeichnen("Leg_UML"), c.lines());
}

TEST_F(K7BMLayoutTest, PerKindLegendVariesByTheLastLetter) {
    Calls a;
    a.P(0, "T470", 1).P(300, "T475", 1).P(850, "T65", 1).P(1050, "T1365", 1).P(1230, "T1380", 1).LF();
    a.P(950, "T1840", 2).P(1000, "T1610", 1).W().P(kW, "T1845", 2);
    EXPECT_EQ(zeichnen("Leg_BmZuA"), a.lines());

    Calls g;
    // The first row gets two more captions at its end, T4695 and T4700; the second row is the same
    // for both letters.
    g.P(0, "T470", 1).P(300, "T475", 1).P(850, "T65", 1).P(1050, "T1365", 1).P(1230, "T1380", 1);
    g.P(1400, "T4695", 1).W().P(kW, "T4700", 2).LF();
    g.P(950, "T1840", 2).P(1000, "T1610", 1).W().P(kW, "T1845", 2);
    EXPECT_EQ(zeichnen("Leg_BmZuG"), g.lines());
}

TEST_F(K7BMLayoutTest, UnknownOrMiscasedNamesDrawNothing) {
    // Names must match exactly. Different case, a trailing blank, a name from another group and an
    // empty name each draw nothing and raise no error.
    for (const char* name : {"Leg_bm_k4_1999", "Leg_ChkK7 ", "Leg_LV_05", ""}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(zeichnen(name).empty());
    }
}

TEST_F(K7BMLayoutTest, RightEdgeCaptionsFollowTheUsableWidth) {
    PageGeometry g;
    g.usableWidth = 2700;
    // The width changes after the fixture has set up the drawer, so the edge must be read while
    // drawing and not kept from before.
    pp_->setGeometry(g);
    const auto calls = zeichnen("Leg_PW");
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "PrintText(2700, \"T1710\", 2, False, -1, 0, \"\")");
}

TEST_F(K7BMLayoutTest, FailingTextServiceEndsTheLegendWhereItFails) {
    legende("Leg_K7Rck");
    // The third text is the T65 of the first row. The two captions before it are already on the
    // page, which shows that texts are fetched one by one as they are printed and not collected
    // beforehand.
    texte_->failAtCall(3);
    pp_->log().clear();
    // The steps of zeichnen are written out here because an error would keep it from returning the
    // log.
    EXPECT_EQ(test::raisedError([&] { K7BMLegendeDrucken(*drawer_); }), 440);
    Calls c;
    c.P(0, "T45", 1).P(300, "T50", 1);
    EXPECT_EQ(pp_->log().lines(), c.lines());
}

}  // namespace
}  // namespace bau
