// The controlling legends of cost types and BAS hours.

#include "base/settings.h"
#include "legends/estimating_legends.h"
#include "tests/legends/legend_fixture.h"

namespace bau {
namespace {

using test::Calls;
using test::kW;

// Checks call by call what KOABASLegendeDrucken writes to the preview's log for the Leg_KOA_ and
// Leg_BAS_ names. Each test builds its expected rows with Calls and compares them with what
// zeichnen returns: it puts the name and parameter one into the shared legend state, empties the
// log, runs the procedure directly and hands back the lines. Since every call starts from an empty
// log, several legends can be drawn in a row on one drawer. The comparison covers order as well as
// content.
class KOABASLegendTest : public test::LegendTest {
protected:
    std::vector<std::string> zeichnen(const std::string& name, Variant par1 = Variant()) {
        legende(name, std::move(par1));
        pp_->log().clear();
        KOABASLegendeDrucken(*drawer_);
        return pp_->log().lines();
    }
};

TEST_F(KOABASLegendTest, CostTypeListsMoveTheirColumnsByParameterOne) {
    struct Fall {
        const char* was;
        const char* name;
        Variant par1;
        // s is added to the x of T1780 and T1785, while t65 and t60 are absolute positions. With s
        // = 200 the two captions stand at 325 and 675, with 0 at 125 and 475.
        int32_t s, t65, t60;
        bool kosten;
    };
    // Only True and -1 count as set. For Leg_KOA_4 they move T65 from 1400 to 1330 and T60 from
    // 1700 to 1600 and add T480 at the usable width; 1 gives the same row as Empty.
    const Fall faelle[] = {
        {"4, Empty", "Leg_KOA_4", Variant(), 200, 1400, 1700, false},
        {"4, -1", "Leg_KOA_4", Variant(int16_t(-1)), 200, 1330, 1600, true},
        {"4, True", "Leg_KOA_4", Variant(true), 200, 1330, 1600, true},
        {"4, 1 is not set", "Leg_KOA_4", Variant(int16_t(1)), 200, 1400, 1700, false},
        {"3, Empty", "Leg_KOA_3", Variant(), 0, 1200, 1500, false},
        {"3, True", "Leg_KOA_3", Variant(true), 0, 1130, 1400, true},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        Calls c;
        c.P(100, "T1760", 2).P(125, "T475", 1);
        if (std::string(f.name) == "Leg_KOA_3") c.P(1050, "T1135", 1);
        c.LF().P(125 + f.s, "T1780", 1).P(475 + f.s, "T1785", 1).P(f.t65, "T65", 1).P(f.t60, "T60", 2);
        if (f.kosten) c.W().P(kW, "T480", 2);
        c.LF();
        EXPECT_EQ(zeichnen(f.name, f.par1), c.lines());
    }
}

TEST_F(KOABASLegendTest, OtherCostTypeLists) {
    Calls k1, k2, k5;
    k1.P(100, "T1760", 2).P(125, "T475", 1).P(1050, "T1135", 1);
    k2.P(100, "T1760", 2).P(125, "T475", 1);
    k5.P(100, "T1760", 2).P(125, "T475", 1).P(1000, "T1765", 2).P(1300, "T1770", 2).P(1600, "T1775", 2);
    k5.W().P(kW, "T1100", 2, true);
    EXPECT_EQ(zeichnen("Leg_KOA_1"), k1.lines());
    EXPECT_EQ(zeichnen("Leg_KOA_2", Variant(true)), k2.lines());
    EXPECT_EQ(zeichnen("Leg_KOA_5"), k5.lines());
    // An empty log means that not even the width was read. Leg_KOA_10 shows that the name is
    // compared as a whole, since its beginning equals Leg_KOA_1.
    for (const char* name : {"Leg_KOA_6", "Leg_KOA_0", "Leg_BAS_7", "Leg_koa_1", "Leg_KOA_10"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(zeichnen(name).empty());
    }
}

TEST_F(KOABASLegendTest, BasHourLists) {
    // Returns a fresh object on each call, so every list extends its own copy of the head. b3 is
    // never extended: Leg_BAS_3 is the head alone.
    auto kopf = [] {
        Calls c;
        c.P(0, "T1080", 1).P(130, "T475", 1);
        return c;
    };
    Calls b1 = kopf(), b2 = kopf(), b3 = kopf(), b4 = kopf(), b5 = kopf();
    b1.P(1130, "T1085", 2).P(1380, "T1090", 2).P(1630, "T1095", 2).W().P(kW, "T1100", 2);
    b2.P(1130, "T1085", 2).P(1380, "T1090", 2).P(1630, "T1095", 2).W().P(kW, "T1100", 2);
    b2.LF().P(125, "T45", 1).P(450, "T50", 1);
    b4.P(1380, "T1090", 2);
    // T1090 at the usable width, then a second row.
    b5.W().P(kW, "T1090", 2).LF().P(125, "T45", 1).P(450, "T50", 1);
    EXPECT_EQ(zeichnen("Leg_BAS_1"), b1.lines());
    EXPECT_EQ(zeichnen("Leg_BAS_2"), b2.lines());
    EXPECT_EQ(zeichnen("Leg_BAS_3"), b3.lines());
    EXPECT_EQ(zeichnen("Leg_BAS_4"), b4.lines());
    EXPECT_EQ(zeichnen("Leg_BAS_5"), b5.lines());

    // Needed for Leg_BAS_6 only, whose first call names the font from the settings. The five lists
    // before it expect no SetFont.
    einstellungen().glPPFont = "Tahoma";
    Calls b6;
    b6.add("SetFont(\"Tahoma\", 8, False, False, True, -)");
    b6.P(0, "T45", 1).P(310, "T50", 1).P(1360, "T1115", 2).P(1370, "T65", 1).P(1460, "T1250", 1, true);
    b6.P(200, "T1081", 1).P(310, "T475", 1).P(1100, "T1755", 2).W().P(kW, "T1090", 2, true);
    EXPECT_EQ(zeichnen("Leg_BAS_6"), b6.lines());
}

}  // namespace
}  // namespace bau
