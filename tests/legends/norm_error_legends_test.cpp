// The exchange-error legend with its 88-column ruler and the three resource
// conversion legends, against the calls their rows prescribe.

#include "base/settings.h"
#include "legends/estimating_legends.h"
#include "tests/legends/legend_fixture.h"

namespace bau {
namespace {

using test::Calls;
using test::kW;

// Compares the calls of two procedures with typed-out rows: NormFehlerLegendeDrucken with its
// ruler, and BMUmrechLegendeDrucken with its three lists. zeichnen takes the procedure as a
// function pointer, so one helper serves both and a name can also be handed to the procedure it
// does not belong to. It sets the name, empties the log, runs the procedure and returns the lines.
class NormFehlerLegendTest : public test::LegendTest {
protected:
    void SetUp() override {
        test::LegendTest::SetUp();
        einstellungen().glPPFont = "Arial";
    }
    std::vector<std::string> zeichnen(const std::string& name, void (*prozedur)(PPLegendenCls&)) {
        legende(name);
        pp_->log().clear();
        prozedur(*drawer_);
        return pp_->log().lines();
    }
};

TEST_F(NormFehlerLegendTest, ExchangeErrorsCaptionsThenRulerInCourierAndTheRule) {
    // The upper ruler row holds the tens and the lower one the units, so column 10 reads 1 above
    // 0.
    const std::string zehner(
        "         1         2         3         4         5         6         7         8       9");
    const std::string einer(
        "1234567890123456789012345678901234567890123456789012345678901234567890123456789012345678");
    // The rows are typed by hand and a missing blank is hard to see. A wrong length stops the test
    // here, before the comparison with the log.
    ASSERT_EQ(zehner.size(), 88u);
    ASSERT_EQ(einer.size(), 88u);
    // The 9 stands in column 88, the last of the ruler, which does not reach column 90.
    EXPECT_EQ(zehner[87], '9');
    Calls c;
    c.P(0, "T1910", 1).LF().add("SetFont(-, -, False, -, -, -)");
    c.P(0, "T1606", 1).P(125, "T1607", 1).P(250, "T1620", 1).P(325, "T1915", 1).P(500, "T1920", 1);
    c.P(1500, "T1925", 1).W().P(kW, "T1930", 2, true);
    // The font name stays Courier New: the legend does not set it back.
    c.add("SetFont(\"Courier New\", -, -, -, False, -)");
    c.P(0, zehner, 1).LF().P(0, einer, 1).LF();
    c.add("DrawRule(1, 0, 0, 0, 4)");
    EXPECT_EQ(zeichnen("Leg_\xD6NErr", NormFehlerLegendeDrucken), c.lines());
    // The name differs in a single byte, 0xF6 for 0xD6, and draws nothing.
    EXPECT_TRUE(zeichnen("Leg_\xF6NErr", NormFehlerLegendeDrucken).empty());
}

TEST_F(NormFehlerLegendTest, ConversionListsByKind) {
    Calls lohn;
    // Of the three lists only this one begins with a SetFont, with the font name from the
    // settings. The other two start with their captions.
    lohn.add("SetFont(\"Arial\", 8, False, False, True, -)");
    lohn.P(0, "T1350", 1).P(275, "T1355", 1).P(875, "T65", 1).P(1220, "T1630", 3).P(1675, "T480", 3, true);
    lohn.P(1125, "T1635", 2).P(1350, "T1640", 2).P(1575, "T1635", 2).W().P(kW, "T1640", 2);
    EXPECT_EQ(zeichnen("Leg_BMUmrech_Lohn", BMUmrechLegendeDrucken), lohn.lines());

    // The third row's captions at 1200, 1300 and 1400 stand 100 apart.
    Calls mat;
    mat.P(0, "T1350", 1).P(275, "T1355", 1).P(875, "T65", 1, true);
    mat.P(400, "T250", 2).P(800, "T245", 2).P(1200, "T1400", 2).P(1400, "T1405", 2).W().P(kW, "T1650", 2, true);
    mat.P(200, "T1635", 2).P(400, "T1640", 2).P(600, "T1635", 2).P(800, "T1640", 2).P(1000, "T1635", 2);
    mat.P(1200, "T1640", 2).P(1300, "T1635", 2).P(1400, "T1640", 2).P(1600, "T1635", 2).W().P(kW, "T1640", 2);
    EXPECT_EQ(zeichnen("Leg_BMUmrech_Mat", BMUmrechLegendeDrucken), mat.lines());

    Calls ger;
    ger.P(0, "T1350", 1).P(275, "T1355", 1).P(875, "T65", 1, true);
    ger.P(900, "T1655", 2).P(1350, "T1660", 2).W().P(kW, "T1665", 2, true);
    ger.P(575, "T1635", 2).P(900, "T1640", 2).P(1125, "T1635", 2).P(1350, "T1640", 2).P(1575, "T1635", 2);
    ger.W().P(kW, "T1640", 2);
    EXPECT_EQ(zeichnen("Leg_BMUmrech_Geraet", BMUmrechLegendeDrucken), ger.lines());

    // A kind in lower case, no kind at all, and a name that belongs to the other procedure: none
    // of them leaves a call, not even a width read.
    for (const char* name : {"Leg_BMUmrech_lohn", "Leg_BMUmrech", "Leg_\xD6NErr"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(zeichnen(name, BMUmrechLegendeDrucken).empty());
    }
}

}  // namespace
}  // namespace bau
