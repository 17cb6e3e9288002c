// The unit-price database legends: literal captions only.

#include "legends/estimating_legends.h"
#include "tests/legends/legend_fixture.h"

namespace bau {
namespace {

using test::Calls;
using test::kW;

// Sets a legend name, runs BDLegendeDrucken on the fixture's drawer and compares the logged calls
// with a list built through Calls. Eight names draw a heading of fixed captions, except that the
// last caption of Leg_BD08 comes from a stored value. Other names must leave the log empty.
class BDLegendTest : public test::LegendTest {
protected:
    std::vector<std::string> zeichnen(const std::string& name) {
        legende(name);
        // Emptied just before drawing, so the returned lines are the legend's alone.
        pp_->log().clear();
        BDLegendeDrucken(*drawer_);
        return pp_->log().lines();
    }
};

TEST_F(BDLegendTest, FirstSixDifferOnlyInTheLastTwoCaptions) {
    struct Fall {
        const char* name;
        const char* menge;
        const char* preis;
    };
    const Fall faelle[] = {{"Leg_BD01", "AR-Menge", "Ist-Stunden"},     {"Leg_BD02", "LV-Menge", "Einheitspreis"},
                           {"Leg_BD03", "LV-Menge", "Vergabepreis"},    {"Leg_BD04", "LV-Menge", "Sch\xE4tzpreis 1"},
                           {"Leg_BD05", "LV-Menge", "Sch\xE4tzpreis 2"}, {"Leg_BD06", "LV-Menge", "Frei"}};
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        Calls c;
        c.P(0, "Positionsnummer", 1).P(300, "Positionstext", 1).W().P(kW, "EH", 2, true);
        c.P(300, "Proj-Nr", 1).P(500, "Projektbezeichnung", 1).P(1050, "Preisbasis", 1).P(1250, "Art", 1);
        // The quantity caption has a fixed position, while the price caption sits at the usable
        // width, which is read first.
        c.P(1550, f.menge, 2).W().P(kW, f.preis, 2);
        EXPECT_EQ(zeichnen(f.name), c.lines());
    }
}

TEST_F(BDLegendTest, SeventhHasThreeRowsItsLastCaptionAt2548) {
    Calls c;
    c.P(0, "Positionsnummer", 1).P(300, "Positionstext", 1).W().P(kW, "EH", 2, true);
    c.P(100, "Proj-Nr", 1).P(300, "Projektbezeichnung", 1).P(1450, "LV-Menge", 2).P(1475, "EH", 1);
    c.P(1800, "SOLL-Stunden", 2).P(2050, "Eigener-EP", 2).P(2300, "Sch\xE4tzpreis-1", 2, true);
    // "\xDF" and "e" are separate literals because e is a hex digit and would be taken into the
    // escape.
    c.P(300, "Art", 1).P(550, "Gr\xF6\xDF" "e", 2).P(575, "Preisbasis", 1).P(750, "Zone", 1).P(950, "Bauherr", 1);
    c.P(1250, "Index%", 2).P(1450, "AR-Menge", 2).P(1475, "EH", 1).P(1800, "IST-Stunden", 2);
    // The last caption uses the fixed 2548 with no width read before it, unlike "EH" in the first
    // row.
    c.P(2050, "Vergabepreis", 2).P(2300, "Sch\xE4tzpreis-2", 2).P(2548, "Frei", 2, true);
    EXPECT_EQ(zeichnen("Leg_BD07"), c.lines());
}

TEST_F(BDLegendTest, EighthEndsWithTheColumnTitle) {
    // Only the title varies; without one the last caption is still printed, with empty text.
    auto erwartet = [](const std::string& titel) {
        Calls c;
        c.P(0, "Positionsnummer", 1).P(250, "Positionstext", 1).W().P(kW, "EH", 2, true);
        c.P(250, "Proj-Nr", 1).P(500, "Projektbezeichnung", 1).P(1150, "Gr\xF6\xDF" "e", 2);
        c.P(1200, "Preisbasis", 1).P(1400, "Art", 1).W().P(kW, titel, 2);
        return c.lines();
    };
    // Never set: an empty caption.
    EXPECT_EQ(zeichnen("Leg_BD08"), erwartet(""));
    // Set between two drawings on the same drawer, so the title must be read at each drawing and
    // not kept from the first.
    listenLegendenWerte().BDSpaltentitel = "Vergabepreis 2024";
    EXPECT_EQ(zeichnen("Leg_BD08"), erwartet("Vergabepreis 2024"));
}

TEST_F(BDLegendTest, OtherNamesDrawNothing) {
    // Near misses: a number on either side of 01 to 08, lower case, and a missing zero.
    for (const char* name : {"Leg_BD00", "Leg_BD09", "leg_bd01", "Leg_BD1", ""}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(zeichnen(name).empty());
    }
}

}  // namespace
}  // namespace bau
