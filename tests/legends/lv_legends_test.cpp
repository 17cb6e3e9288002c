// The bill-of-quantities legends: opening captions, the variant caption,
// component names, the supplement row and the concatenated parameters.

#include "legends/estimating_legends.h"
#include "project/project_state.h"
#include "tests/legends/legend_fixture.h"

#include <algorithm>
#include <map>

namespace bau {
namespace {

using test::Calls;
using test::kW;

// Checks the rows LVLegendeDrucken draws for each bill-of-quantities name and how the three
// parameters and the project values change them. SetUp fills the component names, their number and
// the caption 1245; zeichnen sets name and parameters, empties the log, runs the procedure and
// returns the lines. Some expectations are typed out in full, others are derived from a second run
// of the same legend, so that only the difference a parameter makes is stated.
class LVLegendTest : public test::LegendTest {
protected:
    void SetUp() override {
        test::LegendTest::SetUp();
        ProjektWerte& w = projektZustand().werte;
        // The names count from index 1, so Lohn is the first one drawn.
        w.EPText = {"", "Lohn", "Material", "Ger\xE4t", "Sonstiges"};
        w.PaCounter = 4;
        // The page end normally fetches this caption, but here the procedure is called directly. A
        // word unlike "T1245" shows that the drawn caption comes from this field and not from a
        // text call.
        drawer_->Text1245 = "Bezeichnung";
    }
    std::vector<std::string> zeichnen(const std::string& name, Variant p1 = Variant(), Variant p2 = Variant(),
                                      Variant p3 = Variant()) {
        legende(name, std::move(p1), std::move(p2));
        // legende takes only two parameters, so the third is written here on every call. Its
        // default clears what an earlier run left, such as a set supplement.
        legendenZustand().LegendePar[3] = std::move(p3);
        pp_->log().clear();
        LVLegendeDrucken(*drawer_);
        return pp_->log().lines();
    }
    // The log begins with the one read of W.
    static Calls start() {
        Calls c;
        c.W();
        return c;
    }
};

// The first group with every parameter Empty: T45 (and T46 for 01 to 03),
// no T55 for 01 (Empty is not "3"), no supplement.
TEST_F(LVLegendTest, FirstGroupWithParametersEmpty) {
    // start() returns a temporary and the chained calls a reference to it. The assignments below
    // copy the result into the map within the same statement; a stored reference would dangle.
    std::map<std::string, Calls> e;
    e["Leg_LV_01"] = start().P(0, "T45", 1).P(310, "T46", 2).P(330, "T50", 1).P(1330, "Bezeichnung", 1).LF()
                         .P(580, "T60", 2).P(600, "T65", 1).P(1330, "T70", 2).P(kW, "T75", 2, true);
    e["Leg_LV_02"] = start().P(0, "T45", 1).P(310, "T46", 2).P(330, "T50", 1).P(1200, "Bezeichnung", 1)
                         .P(1720, "T60", 2).P(kW, "T65", 2, true).P(600, "Lohn", 2).P(890, "Material", 2)
                         .P(1180, "Ger\xE4t", 2).P(1450, "T80", 2).P(kW, "T75", 2, true);
    e["Leg_LV_03"] = start().P(0, "T45", 1).P(310, "T46", 2).P(330, "T50", 1).P(1200, "Bezeichnung", 1)
                         .P(1720, "T60", 2).P(kW, "T65", 2, true).P(950, "T70", 2).P(1405, "T80", 2)
                         .P(kW, "T75", 2, true);
    e["Leg_LV_04"] = start().P(0, "T45", 1).P(330, "T50", 1).P(1580, "Bezeichnung", 1).LF().P(580, "T60", 2)
                         .P(600, "T65", 1).P(1080, "T70", 2).P(1450, "T1270", 2).P(kW, "T75", 2, true);
    e["Leg_LV_05"] = start().P(0, "T45", 1).P(330, "T50", 1).P(1250, "Bezeichnung", 1).LF().P(580, "T60", 2)
                         .P(600, "T65", 1).P(1180, "T80", 2).P(kW, "T75", 2, true);
    e["Leg_LV_06"] = start().P(0, "T45", 1).P(225, "T50", 1).P(1000, "T60", 2).P(1015, "T65", 1)
                         .P(1100, "Bezeichnung", 1).P(1525, "T80", 2).P(kW, "T75", 2, true);
    e["Leg_LV_07"] = start().P(0, "T45", 1).P(330, "T50", 1).P(1200, "Bezeichnung", 1).P(1720, "T60", 2)
                         .P(kW, "T65", 2, true);
    // Two component names here although the number is 4; Leg_LV_02 draws three with the same
    // number.
    e["Leg_LV_08"] = start().P(0, "T45", 1).P(330, "T50", 1).P(940, "T60", 2).P(965, "T65", 1)
                         .P(1015, "T1275", 1).P(1200, "Lohn", 2).P(1400, "Material", 2).P(1600, "T80", 2)
                         .P(kW, "T75", 2, true);
    e["Leg_LV_09"] = start().P(0, "T45", 1).P(330, "T50", 1);
    e["Leg_LV_10"] = start().P(0, "T45", 1).P(330, "T50", 1).P(1250, "Bezeichnung", 1).P(1720, "T60", 2)
                         .P(kW, "T65", 2, true);
    e["Leg_LV_11"] = start().P(0, "T45", 1).P(330, "T50", 1).P(1250, "Bezeichnung", 1).P(kW, "T75", 2, true);
    e["Leg_LV_12"] = start().P(0, "T45", 1).P(330, "T50", 1).P(kW, "T75", 2);
    // T80 is joined with T82 and with T83 by a blank, so each pair is printed as one caption.
    e["Leg_LV_13"] = start().P(0, "T45", 1).P(300, "T50", 1).P(1100, "T65", 2).P(1400, "T80 T82", 2)
                         .P(1700, "T80 T83", 2, true);
    for (const auto& [name, calls] : e) {
        SCOPED_TRACE(name);
        EXPECT_EQ(zeichnen(name), calls.lines());
        // P1 True drops the opening captions, and nothing else.
        std::vector<std::string> ohne;
        // The quotes belong to the search text, so a longer number such as "T4705" is not taken
        // for T45. The remaining lines keep their order, the width read included.
        for (const std::string& l : calls.lines())
            if (l.find("\"T45\"") == std::string::npos && l.find("\"T46\"") == std::string::npos) ohne.push_back(l);
        EXPECT_EQ(zeichnen(name, Variant(true)), ohne);
    }
}

TEST_F(LVLegendTest, VariantCaptionFromParameterTwoOrTheProjectCode) {
    auto mitT55 = [&] {
        // Looks for the whole log line, so a T55 at another x or with another alignment does not
        // count.
        const auto l = pp_->log().lines();
        return std::find(l.begin(), l.end(), "PrintText(0, \"T55\", 1, False, -1, 0, \"\")") != l.end();
    };
    struct Fall {
        const char* was;
        const char* name;
        Variant p1, p2;
        const char* kenn;
        bool t55;
    };
    // Leg_LV_01 goes by parameter two, as text or as number, and ignores the project code; 02 and
    // 03 go by the project code. A set parameter one suppresses the caption in the 01 and 03 rows,
    // while 0 and False do not.
    const Fall faelle[] = {
        {"01, P2 \"3\"", "Leg_LV_01", Variant(), Variant("3"), "1", true},
        {"01, P2 3", "Leg_LV_01", Variant(int16_t(0)), Variant(int16_t(3)), "1", true},
        {"01, P2 \"3\", P1 True", "Leg_LV_01", Variant(true), Variant("3"), "3", false},
        {"01, code 3 alone", "Leg_LV_01", Variant(), Variant(), "3", false},
        {"02, code 3", "Leg_LV_02", Variant(), Variant(), "3", true},
        {"02, P2 \"3\" alone", "Leg_LV_02", Variant(), Variant("3"), "1", false},
        {"03, code 3", "Leg_LV_03", Variant(false), Variant(), "3", true},
        {"03, code 3, P1 -1", "Leg_LV_03", Variant(int16_t(-1)), Variant(), "3", false},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        projektZustand().werte.LVKenn = f.kenn;
        // The returned lines are not needed: mitT55 reads the same run from the preview's log,
        // which stays until the next zeichnen empties it.
        zeichnen(f.name, f.p1, f.p2);
        EXPECT_EQ(mitT55(), f.t55);
    }
    // Its place: on the second line, before the quantity captions.
    projektZustand().werte.LVKenn = "3";
    const auto l = zeichnen("Leg_LV_02");
    ASSERT_GE(l.size(), 8u);
    // Index 7 follows the width read (0), T45, T46, T50, Bezeichnung, T60 and T65 (1 to 6). T65
    // ends the first line, so T55 opens the second.
    EXPECT_EQ(l[7], "PrintText(0, \"T55\", 1, False, -1, 0, \"\")");
}

TEST_F(LVLegendTest, ComponentNamesFollowTheirNumber) {
    struct Fall {
        int16_t anzahl;
        std::vector<std::string> namen;
    };
    // The number is held within limits: -1 still gives the first name, and 4 gives no more than
    // three.
    const Fall faelle[] = {{-1, {"Lohn"}},
                           {1, {"Lohn"}},
                           {2, {"Lohn", "Material"}},
                           {3, {"Lohn", "Material", "Ger\xE4t"}},
                           {4, {"Lohn", "Material", "Ger\xE4t"}}};
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.anzahl);
        projektZustand().werte.PaCounter = f.anzahl;
        const auto l = zeichnen("Leg_LV_02");
        Calls c = start();
        c.P(0, "T45", 1).P(310, "T46", 2).P(330, "T50", 1).P(1200, "Bezeichnung", 1).P(1720, "T60", 2);
        c.P(kW, "T65", 2, true);
        const int32_t x[] = {600, 890, 1180};
        // Each name has its fixed column. With two names 1180 stays blank, and T80 remains at 1450
        // instead of moving up.
        for (std::size_t i = 0; i < f.namen.size(); ++i) c.P(x[i], f.namen[i], 2);
        c.P(1450, "T80", 2).P(kW, "T75", 2, true);
        EXPECT_EQ(l, c.lines());
    }
}

TEST_F(LVLegendTest, SupplementRowWhenParameterThreeIsSet) {
    // The number is the x at which the supplement row starts; 0 marks a legend without that row,
    // not a row at the left edge.
    const std::pair<const char*, int32_t> faelle[] = {
        {"Leg_LV_01", 330}, {"Leg_LV_02", 330}, {"Leg_LV_03", 330}, {"Leg_LV_04", 330}, {"Leg_LV_05", 330},
        {"Leg_LV_06", 230}, {"Leg_LV_07", 330}, {"Leg_LV_08", 230}, {"Leg_LV_09", 0},   {"Leg_LV_10", 330},
        {"Leg_LV_11", 0},   {"Leg_LV_12", 0},   {"Leg_LV_13", 330}, {"Leg_LV_20", 0},   {"Leg_LV_21", 0},
        {"Leg_LV_22", 0},   {"Leg_LV_23", 0},   {"Leg_LV_24", 0},   {"Leg_WesPos", 0}};
    for (const auto& [name, a] : faelle) {
        SCOPED_TRACE(name);
        for (Variant p3 : {Variant(true), Variant(int16_t(-1))}) {
            const auto ohne = zeichnen(name);
            const auto mit = zeichnen(name, Variant(), Variant(), p3);
            std::vector<std::string> erwartet = ohne;
            if (a != 0) {
                Calls z;
                // The row keeps its inner distances. From 330 the captions stand at 330, 1520 and
                // 1550, from 230 at 230, 1420 and 1450.
                z.P(a, "T4705", 1).P(a + 1190, "T880", 2).P(a + 1220, "T4710", 1);
                erwartet.insert(erwartet.end(), z.lines().begin(), z.lines().end());
            }
            EXPECT_EQ(mit, erwartet);
        }
        // 1 is not set.
        EXPECT_EQ(zeichnen(name, Variant(), Variant(), Variant(int16_t(1))), zeichnen(name));
    }
}

TEST_F(LVLegendTest, SecondGroupAndParametersJoinedAsText) {
    Calls c = start();
    c.P(0, "T42", 1).P(270, "T50", 1).P(1000, "T1115", 2).P(1030, "T65", 1).P(1100, "T1065", 1);
    // Parameter one, here 5, goes into both T1310 and T1320, and parameter two into T1315. An
    // Empty parameter adds no text, but the blank before it stays.
    c.P(1670, "T1310 5", 2).P(2190, "T1315 ", 2).P(kW, "T1320 5", 2).LF();
    c.P(1400, "T1325", 2).P(1670, "T1330", 2).P(1940, "T1325", 2).P(2190, "T1330", 2);
    EXPECT_EQ(zeichnen("Leg_LV_24", Variant(int16_t(5))), c.lines());
    // Null is joined like Empty: it leaves "T1310 " and raises no error.
    const auto leer = zeichnen("Leg_LV_24", Variant::null(), Variant("Los 2"));
    EXPECT_EQ(leer[6], "PrintText(1670, \"T1310 \", 2, False, -1, 0, \"\")");
    EXPECT_EQ(leer[7], "PrintText(2190, \"T1315 Los 2\", 2, False, -1, 0, \"\")");

    Calls wes = start();
    wes.P(0, "T45", 1).P(330, "T50", 1).P(1580, "Bezeichnung", 1).P(1400, "T60", 2).P(1415, "T65", 1);
    // Parameter one is True here and T45 is still drawn, unlike in the first group, where it drops
    // the opening captions.
    EXPECT_EQ(zeichnen("Leg_WesPos", Variant(true)), wes.lines());
    Calls lv22 = start();
    lv22.P(0, "T1020", 1).P(330, "T1025", 1).P(1000, "T1027", 1).P(1300, "T705", 1).P(1400, "T1040", 1);
    lv22.P(kW, "T1300", 2);
    EXPECT_EQ(zeichnen("Leg_LV_22"), lv22.lines());

    for (const char* name : {"Leg_LV_14", "Leg_LV_19", "leg_lv_01", "Leg_LV_1"}) {
        SCOPED_TRACE(name);
        // The width is read before the name is looked at, so even a name without a legend leaves
        // this one line.
        EXPECT_EQ(zeichnen(name), start().lines());
    }
}

}  // namespace
}  // namespace bau
