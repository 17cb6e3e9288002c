// The tender book's headings: the key block, "AB_SEL05" against "AB_SEL03",
// the statistics' closer key columns.

#include "tests/legends/office_fixture.h"

namespace bau {
namespace {

using test::Zuege;

// Draws the heading under four legend names and compares the logged calls with a sequence written
// out by hand. The whole list is compared, so a changed position, order or alignment fails as
// surely as a changed word.
class ABSelLegendTest : public test::OfficeLegendTest {};

TEST_F(ABSelLegendTest, SelectionFiveChangesThreeCaptionsOfSelectionThree) {
    // The three arguments are the captions at x = 2000, one per row; the rest of the heading is
    // shared by both selections.
    auto dreiZeilen = [](const char* s5, const char* s10, const char* s15) {
        Zuege z;
        z.C(0, "JJ", 1).C(90, "Nr.", 1).C(180, "Ber.", 1).C(280, "Land", 1);
        z.C(350, "Bezeichnung des Bauvorhabens", 1).C(1000, "Art der Arbeiten", 1).C(1600, "Abteilung", 1);
        z.C(2000, s5, 1).AL().C(350, "Bauherr", 1).C(1000, "Sparte", 1).C(1600, "Kalkulant", 1).C(2000, s10, 1);
        z.CW("Eigener Abgabepreis", 2, true).C(350, "Ausschreiber", 1).C(1000, "Art der Ausschreibung", 1);
        z.C(1600, "Kategorie / Zuordnung", 1).C(2000, s15, 1).CW("Eigener Anteil", 2);
        return z;
    };
    EXPECT_EQ(zeichnen(ABSelLegendeDrucken, "AB_SEL03"), dreiZeilen("Abgabetermin", "Abgabe als", "Auftrag").lines());
    // "Abgabetermin" stands in row one for AB_SEL03 and in row two here. The literal is split
    // after \xF6 because the following "ff" would be read as more hex digits.
    EXPECT_EQ(zeichnen(ABSelLegendeDrucken, "AB_SEL05"),
              dreiZeilen("Abgabeort", "Abgabetermin", "Er\xF6" "ffnungstermin").lines());
}

TEST_F(ABSelLegendTest, StatisticsAndOneLineSelections) {
    // One row, its number columns closer together: 50, 100 and 170 instead of 90, 180 and 280.
    Zuege stat;
    stat.C(0, "JJ", 1).C(50, "Nr.", 1).C(100, "Ber.", 1).C(170, "Land", 1).C(350, "Bezeichnung", 1);
    stat.C(1150, "Abgabedatum", 1).CW("Angebotssumme", 2);
    EXPECT_EQ(zeichnen(ABSelLegendeDrucken, "AB_STAT"), stat.lines());
    Zuege sel01;
    sel01.C(0, "JJ", 1).C(90, "Nr.", 1).C(180, "Ber.", 1).C(280, "Land", 1).C(350, "Abgabetermin", 1);
    sel01.C(625, "Abteilung / Kalkulant", 1).C(1050, "Bezeichnung", 1).C(1900, "Abgabe als", 2);
    sel01.C(2225, "Eigener Abgabepreis", 2).CW("Eigener Anteil", 2);
    EXPECT_EQ(zeichnen(ABSelLegendeDrucken, "AB_SEL01"), sel01.lines());
}

}  // namespace
}  // namespace bau
