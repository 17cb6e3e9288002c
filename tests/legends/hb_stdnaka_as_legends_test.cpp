// Surety letters, hours lists, the week plan and the AS lists.

#include "tests/legends/office_fixture.h"

namespace bau {
namespace {

using test::kW;
using test::Zuege;

// Draws the heads of office lists and compares the calls made with a list written out by hand. A
// test fills a Zuege object in drawing order, has zeichnen run one print function for a legend
// name, and compares both lists whole, so an extra, absent or reordered call fails it. Where two
// legends are variants of one another, a loop covers both with a single expected list.
class OfficeListLegendTest : public test::OfficeLegendTest {};

TEST_F(OfficeListLegendTest, WeekPlanWithShortDayTextAndItsRules) {
    // Label i takes the two characters from offset 2 * (i - 1). Label 10 starts at 18 and finds
    // only the M; labels 11 and 12 start past the end and must come out empty instead of raising
    // an error.
    tn_->eigene[1825] = "MoDiMiDoFrSaSoMoDiM";  // 19 characters: labels 10 short, 11 and 12 empty
    Zuege z;
    z.C(8, "T470", 1).C(300, "T475", 1).C(1190, "T1830", 2).C(1200, "T65", 1);
    const char* tage[] = {"Mo", "Di", "Mi", "Do", "Fr", "Sa", "So", "Mo", "Di", "M", "", ""};
    for (int i = 1; i <= 12; ++i) z.C(1200 + 100 * i, tage[i - 1], 3);
    z.C(2460, "T1835", 1, true).AY(30).add("LegendHeight()").add("BodyHeight()");
    const int32_t oben = -(300 + 50), unten = 2000 + 50;
    z.Pen(1, 0, 1);
    // Rule i stands 50 to the right of label i, midway to the next: label 1 at 1300, rule at 1350.
    // The rule at 1850 comes here for i = 6 and once more below, after the pen has changed.
    for (int i = 1; i <= 11; ++i) z.Line(1250 + 100 * i, oben, 1250 + 100 * i, unten, 4);
    z.Pen(1, 0, 3).Line(2450, oben, 2450, unten, 4).Line(1250, oben, 1250, unten, 4).Line(1850, oben, 1850, unten, 4);
    z.Line(0, oben, 0, unten + 40, 4).W().W().Line(kW, oben, kW, unten + 40, 4).AL();
    EXPECT_EQ(zeichnen(StdNaKaLegendeDrucken, "Leg_WoPl"), z.lines());
    // The day text is fetched before any other.
    const auto& rufe = texte_->calls();
    const auto erster = std::find_if(rufe.begin(), rufe.end(), [](const std::string& r) {
        return r.rfind("GetDruckText", 0) == 0;
    });
    // The end iterator must not be dereferenced, so the test stops here if no such call was
    // logged.
    ASSERT_NE(erster, rufe.end());
    EXPECT_EQ(*erster, "GetDruckText 1825");
}

TEST_F(OfficeListLegendTest, HoursListWithBASHasThreeLines) {
    for (bool bas : {false, true}) {
        SCOPED_TRACE(bas);
        Zuege z;
        z.C(0, "T45", 1).C(325, "T50", 1).C(1640, "T1865", 2).C(1950, "T1870", 2, true);
        // The extra line has to come between the other two; its last caption carries the true that
        // ends it.
        if (bas) z.C(325, "T370", 1).C(425, "T1875", 1).C(1100, "T1880", 2).C(1325, "T1100", 2).C(1640, "T1885", 2, true);
        z.C(650, "T1115", 2).C(1000, "T1290", 2).C(1330, "T1890", 2).C(1640, "T1866", 2).C(1950, "T1895", 2);
        z.C(2125, "T1900", 2).C(2300, "T1100", 2).CW("T1905", 2, true);
        EXPECT_EQ(zeichnen(StdNaKaLegendeDrucken, bas ? "Leg_StdNaKamBAS" : "Leg_StdNaKa"), z.lines());
    }
}

TEST_F(OfficeListLegendTest, ASListsDifferByOneColumn) {
    for (bool as02 : {false, true}) {
        SCOPED_TRACE(as02);
        Zuege z;
        z.add("SetFont(\"Arial\", 8, False, False, True, -)");
        z.C(0, "T45", 1).C(250, "T50", 1).C(1000, "T1250", 3).C(1280, "T1255", 2);
        if (as02) z.C(1500, "T1260", 2);
        z.C(1720, "T1265", 2).CW("T65", 2, true);
        EXPECT_EQ(zeichnen(ASLegendeDrucken, as02 ? "Leg_AS_02" : "Leg_AS_01"), z.lines());
    }
}

TEST_F(OfficeListLegendTest, SuretyLetterThreeLeavesItsFifthLineOpen) {
    Zuege z;
    z.C(0, "Haftbriefnr.", 1).C(200, "Banknr.", 1).C(350, "Bankbezeichnung", 1).C(1000, "Art", 1);
    z.CW("Haftungsbetrag", 2, true).C(200, "Bauvorhaben", 1).C(550, "Baubezeichnung", 1).CW("Bauleiter", 2, true);
    // The hex escape stops before the n, which is no hex digit, so it yields the single byte FC.
    z.C(200, "Gewerk", 1).C(550, "Gewerkbezeichnung", 1, true).C(400, "Firma", 1).C(1100, "Beg\xFCnstigter", 1, true);
    z.C(200, "HBrDatum", 1).C(550, "HBrAblauf", 1).C(900, "Gw.Ablf-AG", 1).C(1250, "Gw.Ablf-AN", 1);
    EXPECT_EQ(zeichnen(HBLegendeDrucken, "Leg_HB3"), z.lines());
    Zuege hb1;
    hb1.C(0, "Haftbriefnr.", 1).C(200, "Bauvorhaben", 1).C(550, "Baubezeichnung", 1).CW("Ablauf AG", 2, true);
    hb1.C(550, "Bauleiter", 1).CW("Ablauf AN", 2, true).C(200, "Gewerk", 1).C(550, "Gewerkbezeichnung", 1);
    hb1.C(1300, "Art", 1).CW("Betrag", 2);
    EXPECT_EQ(zeichnen(HBLegendeDrucken, "Leg_HB1"), hb1.lines());
}

}  // namespace
}  // namespace bau
