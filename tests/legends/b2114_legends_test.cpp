// The exchange lists after ÖNORM B 2114 as cases of Leg_AR_RE: the export
// list's rules, lines and footer box, today's date from the set clock, the
// page number as it comes; the single caption line.

#include "base/date_value.h"
#include "project/project_state.h"
#include "tests/legends/office_fixture.h"

namespace bau {
namespace {

using test::kW;
using test::Zuege;

// Runs Leg_AR_RE for the B 2114 legend names and compares the preview's call log with an expected
// list. arRe sets the name, parameters and font, draws, and returns the log; exportListe builds
// the export list's calls from the five values that vary. The date in that list is fixed, so a
// test sets the clock before it draws.
class B2114LegendTest : public test::OfficeLegendTest {
protected:
    void TearDown() override {
        // The set clock outlives a single test object, so it is taken back here before the base
        // class cleans up.
        setUhr(std::nullopt);
        OfficeLegendTest::TearDown();
    }
    std::vector<std::string> arRe(const std::string& name, std::initializer_list<std::pair<int, Variant>> par = {}) {
        legende(name);
        for (const auto& [i, v] : par) legendenZustand().LegendePar[std::size_t(i)] = v;
        pp_->SetFont(std::string("Arial"), 8.0, false, false, true);
        // Cleared after the font is set, so neither that call nor any earlier page start counts as
        // part of the legend.
        pp_->log().clear();
        drawer_->Leg_AR_RE();
        return pp_->log().lines();
    }
    static Zuege exportListe(const std::string& projekt, const std::string& seite, const std::string& p1,
                             const std::string& p2, const std::string& p3) {
        Zuege z;
        z.Mass().Pen(0, 0, 1);
        // The usable width is read anew before each horizontal rule, so W() stands inside the
        // loop.
        for (int32_t y : {110, 180, 250}) z.W().Line(0, y, kW, y, 2);
        for (int32_t x : {430, 540, 620, 1280, 1350}) z.Line(x, 110, x, 180, 2);
        for (int32_t x : {300, 390, 660, 850, 1040, 1230}) z.Line(x, 180, x, 250, 2);
        // These two verticals run through both rows, 110 to 250; those above them cover one row
        // each.
        z.Line(150, 110, 150, 250, 2).Line(1420, 110, 1420, 250, 2);
        z.add("SetFont(\"Arial\", 10, False, False, False, -)").C(0, "T85: " + projekt, 1).C(1250, "14.12.2026", 0);
        z.W().add("PageNumber()").C(kW - 10, "T90: " + seite, 2).AL();
        z.C(0, "T800: " + p1, 1).C(800, "T805: " + p2, 1).C(1300, "T810: " + p3, 1).add("AdvanceLines(1.8)");
        z.C(180, "T820", 1).C(450, "T825", 1).C(550, "T830", 1).C(650, "T835", 1).C(1360, "T65", 1);
        z.add("AdvanceLines(1.9)").C(0, "T840", 1).C(160, "T845", 1).C(310, "T850", 1);
        // Each caption ends 10 units left of a vertical rule: 660 - 10 = 650, and so on to 1420 -
        // 10 = 1410.
        z.C(650, "T855 1", 2).C(840, "T855 2", 2).C(1030, "T855 3", 2).C(1220, "T855 4", 2).C(1410, "T855 5", 2);
        z.CW("T880", 2, false, 10);
        z.W().Line(0, 0, kW, 0, 3).W().Line(0, 200, kW, 200, 3).Line(700, 0, 700, 200, 3).Line(1450, 0, 1450, 200, 3);
        z.add("SetFont(\"Arial\", 9, False, -, -, -)").Y(10, 3).C(0, "T720", 1).C(750, "T730", 1).C(1500, "T1200", 1);
        z.AY(140).C(0, "T1205", 1).C(750, "T1210", 1);
        return z;
    }
};

TEST_F(B2114LegendTest, ExportListWithEmptyValuesAndNoProject) {
    // The added 0.75 is 18:00; the printed date must stay 14.12.2026.
    setUhr(DateSerial(2026, 12, 14) + 0.75);
    EXPECT_EQ(arRe("Leg_B2114_Exp"), exportListe("", "", "", "", "").lines());
}

TEST_F(B2114LegendTest, ExportListPrintsProjectPageAndValuesAsText) {
    setUhr(DateSerial(2026, 12, 14));
    legende("");
    pp_->StartDocument(-1, 1, "Export", "Q", 0);
    // Eleven further pages after the first make the current page number 12.
    for (int i = 1; i < 12; ++i) pp_->NewPage();
    projektZustand().werte.Bez1 = "Bauvorhaben Nord";
    // Parameters 1 to 3 arrive as text, a number and null; the number prints as "3" and the null
    // as an empty value.
    EXPECT_EQ(arRe("Leg_B2114_Exp", {{1, Variant("LV 07")}, {2, Variant(int16_t(3))}, {3, Variant::null()}}),
              exportListe("Bauvorhaben Nord", "12", "LV 07", "3", "").lines());
}

TEST_F(B2114LegendTest, SingleLineEndsItsLineAndNamesAreExact) {
    Zuege m0;
    m0.Mass().C(0, "T1620", 1).C(100, "T45", 1).C(400, "T825/T701", 1).C(550, "T830", 1);
    m0.C(900, "T60 (*1000)", 2, true);
    EXPECT_EQ(arRe("Leg_B2114M0"), m0.lines());
    // A trailing blank or another case matches no legend, and only the text height measured on
    // entry is logged.
    for (const char* name : {"Leg_B2114M0 ", "leg_b2114_exp"}) {
        Zuege nichts;
        nichts.Mass();
        EXPECT_EQ(arRe(name), nichts.lines()) << name;
    }
}

}  // namespace
}  // namespace bau
