// The summary-sheet heading "Leg_SuBl01": line 1 by parameters 2 and 4,
// the seven key orders of parameter 1, parameters 3 and 5, and flags that
// act only as True or False.

#include "tests/legends/billing_fixture.h"

namespace bau {
namespace {

using test::Captions;

class BillingSummaryLegendTest : public test::BillingLegendTest {};

const Variant kLeer;
const Variant kWahr(true);

Captions zeile1Standard() {
    Captions c;
    c.Mass().C(0, "T45", 1).C(325, "T50", 1).CW("T65", 2).AL();
    return c;
}

Captions& standardKopf(Captions& c) {
    c.C(125, "T1020", 1).C(325, "T695", 1).C(900, "T700", 1).C(1050, "T1040", 1).C(1125, "T705", 1);
    c.C(1200, "T1615", 1).C(1400, "T710", 3).C(1700, "T880", 2).CW("T65", 2, true);
    return c.AY(50).add("SetFont(-, -, -, -, False, -)");
}

TEST_F(BillingSummaryLegendTest, StandardHeadingAndCaption1605) {
    Captions leer = zeile1Standard();
    EXPECT_EQ(zeichnen("Leg_SuBl01"), standardKopf(leer).lines());

    Captions mit1605 = zeile1Standard();
    mit1605.C(0, "T1605", 1);
    EXPECT_EQ(zeichnen("Leg_SuBl01", {{1, Variant(int16_t(0))}, {5, kWahr}}), standardKopf(mit1605).lines());

    // No order and not 0: the standard heading without 1605.
    for (Variant par1 : {Variant(int16_t(8)), Variant(int16_t(-1)), Variant(2.5)}) {
        SCOPED_TRACE(CStr(par1));
        Captions c = zeile1Standard();
        EXPECT_EQ(zeichnen("Leg_SuBl01", {{1, par1}, {5, kWahr}}), standardKopf(c).lines());
    }
}

TEST_F(BillingSummaryLegendTest, Line1ByParameters2And4) {
    Captions beide;
    beide.Mass().C(0, "T45", 1).C(325, "T50", 1).C(1350, "T80", 2).C(1430, " / T65", 2).C(1720, "T1115", 2);
    beide.CW("T65", 2).AL();
    EXPECT_EQ(zeichnen("Leg_SuBl01", {{2, kWahr}, {4, Variant(int16_t(-1))}}), standardKopf(beide).lines());

    // 1 is neither True nor False: no amount captions and no end caption.
    Captions eins;
    eins.Mass().C(0, "T45", 1).C(325, "T50", 1).AL();
    EXPECT_EQ(zeichnen("Leg_SuBl01", {{4, Variant(int16_t(1))}, {2, kLeer}}), standardKopf(eins).lines());
}

// The orders 1 to 7 with parameter 3 clear: the keys at their positions,
// the order's caption at 1700 (1720 for 1 and 2), 65 ending the line.
TEST_F(BillingSummaryLegendTest, KeyOrdersFromThePositionTable) {
    struct Fall {
        int16_t ordnung;
        int32_t x1040, x705, x700;
        int32_t x17;
        const char* text17;
    };
    const Fall faelle[] = {
        {1, 0, 80, 160, 1720, "T1040-T115"},  {2, 0, 200, 80, 1720, "T1040-T115"},
        {3, 200, 0, 80, 1700, "T705-T115"},   {4, 80, 0, 200, 1700, "T705-T115"},
        {5, 120, 200, 0, 1700, "T701-T115"},  {6, 200, 120, 0, 1700, "T701-T115"},
        {7, 200, 120, 0, 1700, "T115"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.ordnung);
        Captions c = zeile1Standard();
        c.C(f.x1040, "T1040", 1).C(f.x705, "T705", 1).C(f.x700, "T700", 1).C(300, "T1020", 1).C(500, "T695", 1);
        c.C(1350, "T1021", 2).C(1430, "T65", 2).C(f.x17, f.text17, 2).CW("T65", 2, true);
        c.AY(50).add("SetFont(-, -, -, -, False, -)");
        EXPECT_EQ(zeichnen("Leg_SuBl01", {{1, Variant(f.ordnung)}, {5, kWahr}}), c.lines());
    }
}

// Parameter 3 not False: no caption ends line 2; orders 1 and 2 show 500.
TEST_F(BillingSummaryLegendTest, Parameter3TrueLeavesTheLineOpen) {
    struct Fall {
        int16_t ordnung;
        int32_t x1040, x705, x700;
        const char* text17;
    };
    for (const Fall& f : {Fall{3, 200, 0, 80, "T705-T115"}, Fall{1, 0, 80, 160, "T500"}}) {
        SCOPED_TRACE(f.ordnung);
        Captions c = zeile1Standard();
        c.C(f.x1040, "T1040", 1).C(f.x705, "T705", 1).C(f.x700, "T700", 1).C(300, "T1020", 1).C(500, "T695", 1);
        c.C(1350, "T1021", 2).C(1430, "T65", 2).C(1700, f.text17, 2);
        c.AY(50).add("SetFont(-, -, -, -, False, -)");
        EXPECT_EQ(zeichnen("Leg_SuBl01", {{1, Variant(f.ordnung)}, {3, kWahr}}), c.lines());
    }
}

}  // namespace
}  // namespace bau
