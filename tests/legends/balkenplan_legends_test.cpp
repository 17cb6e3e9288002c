// The schedule bar chart heading against its steps: the month run with its
// letters, pens and year labels, the odd width, the month "00", no column,
// and a column offset that leaves 16 bits.

#include "base/numbers.h"
#include "tests/legends/office_fixture.h"

#include <optional>

namespace bau {
namespace {

using test::kH;
using test::kW;
using test::Zuege;

// One month column as the tables give it: x, letter centre, letter, pen
// weight (7 = January), the year label over the year before (January only).
struct Monat {
    int32_t x, mitte;
    const char* buchstabe;
    int32_t stift;
    // The label's x and text. It stays empty for a January in the first column, which has no
    // earlier year to its left.
    std::optional<std::pair<int32_t, const char*>> jahr = std::nullopt;
};

// plan draws the chart heading with its four parameters, and erwartet builds the calls it must
// make from the frame, the month columns and the last year label. The measures come from the
// preview itself, so the expected values follow its font.
class BalkenplanLegendTest : public test::OfficeLegendTest {
protected:
    void SetUp() override {
        OfficeLegendTest::SetUp();
        pp_->SetFont(std::string("Arial"), 8.0, false, false, true);
        h_ = CInt(pp_->TextHeight("\xC4g"));
        pp_->SetCurrentY(0, kAreaBody);
        // Repeats the one-line advance that rahmen expects of the legend, so zeile_ is the body
        // position after it.
        pp_->AdvanceLines(1.0);
        zeile_ = pp_->GetCurrentY(kAreaBody);
        kopf_ = pp_->HeaderHeight();
    }

    // The values are the first month as "MM.YYYY", the number of columns, the left edge of the
    // first and the column width. They are Variants because the tests also pass texts and values
    // too large.
    std::vector<std::string> plan(Variant erster, Variant n, Variant l, Variant w,
                                  const std::string& name = "Planung_Balkenplan") {
        return zeichnen(BalkenplanLegendeDrucken, name, {{1, erster}, {2, n}, {3, l}, {4, w}});
    }

    // A vertical rule down to kH is preceded by these three reads, in this order.
    Zuege& bis(Zuege& z) { return z.add("BodyHeight()").add("AreaGap()").add("LegendHeight()"), z; }
    Zuege& cy(Zuege& z) { return z.add("GetCurrentY(4)"), z; }

    // Captions and frame up to the month run.
    Zuege rahmen(int32_t l) {
        Zuege z;
        z.Mass().C(10, "Gr.", 1).C(80, "Positionsnummer", 1).C(410, "Positionstext", 1).Y(0, 4);
        cy(z).W();
        cy(z).Line(0, 0, kW, 0, 2);
        for (int32_t x : {0, 70, 400, l}) bis(cy(z)).Line(x, 0, x, kH, 2);
        z.Pen(0, 0, 7);
        // The rule at l is drawn a second time, now with the pen set to 7.
        bis(cy(z)).Line(l, 0, l, kH, 2).add("AdvanceLines(1)");
        cy(z).W();
        cy(z).Line(0, h_ + zeile_, kW, h_ + zeile_, 2).add("HeaderHeight()").Y(kopf_, 1);
        return z;
    }
    // A January rule starts at 0 and so also divides the year row; the other months start below it
    // at h_. For a year label the cursor goes up to 0 and back to h_.
    void monat(Zuege& z, const Monat& m) {
        z.Y(h_, 2).C(m.mitte, m.buchstabe, 3);
        if (m.stift == 7) {
            bis(z.Pen(3, 0, 7)).Line(m.x, 0, m.x, kH, 2);
            if (m.jahr) z.Y(0, 2).C(m.jahr->first, m.jahr->second, 3).Y(h_, 2);
        } else {
            bis(z.Pen(3, 0, m.stift)).Line(m.x, h_, m.x, kH, 2);
        }
    }
    // endeX is the middle of the last year's stretch, from its January, or from l if there is
    // none, to the right end of the run.
    Zuege erwartet(int32_t l, const std::vector<Monat>& monate, int32_t endeX, const char* endeJahr) {
        Zuege z = rahmen(l);
        for (const Monat& m : monate) monat(z, m);
        z.Y(0, 2).C(endeX, endeJahr, 3);
        return z;
    }

    int32_t h_ = 0, zeile_ = 0, kopf_ = 0;
};

TEST_F(BalkenplanLegendTest, MonthRunsWithYearLabels) {
    // January is the third column, at 1000 + 2 x 100 = 1200. 2004 is centred between 1000 and
    // 1200, at 1100, and 2005 between 1200 and the end at 1400, at 1300.
    EXPECT_EQ(plan("11.2004", int16_t(4), int32_t(1000), int16_t(100)),
              erwartet(1000,
                       {{1000, 1050, "N", 1}, {1100, 1150, "D", 1}, {1200, 1250, "J", 7, {{1100, "2004"}}},
                        {1300, 1350, "F", 1}},
                       1300, "2005")
                  .lines());
    // A chart that starts in January: no label left of its first column.
    std::vector<Monat> jahr;
    const char* buchstaben[] = {"J", "F", "M", "A", "M", "J", "J", "A", "S", "O", "N", "D"};
    for (int i = 0; i < 12; ++i) {
        const int32_t x = 1000 + 50 * i;
        // Pen 7 for January, 3 for April, July and October, 1 for the other months.
        jahr.push_back({x, x + 25, buchstaben[i], i == 0 ? 7 : (i == 3 || i == 6 || i == 9) ? 3 : 1});
    }
    EXPECT_EQ(plan("01.2005", int16_t(12), int32_t(1000), int16_t(50)), erwartet(1000, jahr, 1300, "2005").lines());
}

TEST_F(BalkenplanLegendTest, EdgesOfTheMonthRun) {
    SCOPED_TRACE("no column: the start year at l");
    EXPECT_EQ(plan("11.2004", int16_t(0), int32_t(1000), int16_t(100)), erwartet(1000, {}, 1000, "2004").lines());
    SCOPED_TRACE("odd width: 112.5 to the even 112");
    // The count is given as the text "1" and must still convert. The letter and the year label
    // both fall on 100 + 25 / 2 = 112.5 and round alike.
    EXPECT_EQ(plan("03.2005", "1", int32_t(100), int16_t(25)),
              erwartet(100, {{100, 112, "M", 1}}, 112, "2005").lines());
    SCOPED_TRACE("month 00: no letter, then January without a year change");
    // January's label is its own year less one, so 2004 appears although the run starts in 2005.
    EXPECT_EQ(plan("00.2005", int16_t(2), int32_t(1000), int16_t(100)),
              erwartet(1000, {{1000, 1050, "", 1}, {1100, 1150, "J", 7, {{1050, "2004"}}}}, 1150, "2005").lines());
}

TEST_F(BalkenplanLegendTest, ValuesThatDoNotConvertStopTheDrawing) {
    // (3 - 1) x 20000 leaves 16 bits: the third column stops with 6.
    try {
        plan("03.2005", int16_t(3), int32_t(0), int16_t(20000));
        ADD_FAILURE() << "no error";
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.number(), 6);
    }
    // plan throws before it can return the calls, so the log is read from the preview: the frame
    // and the two columns that still fit must be there.
    Zuege bisDahin = rahmen(0);
    monat(bisDahin, {0, 10000, "M", 1});
    monat(bisDahin, {20000, 30000, "A", 3});
    EXPECT_EQ(pp_->log().lines(), bisDahin.lines());

    struct Fall {
        const char* was;
        Variant erster, n, l, w;
        int32_t fehler;
    };
    // 13 is the error for a text that is no number, 6 for a number out of range; "1E99" reads as a
    // number and so gives 6.
    const Fall faelle[] = {
        {"n a text", "03.2005", "x", int32_t(0), int16_t(10), 13},
        {"w beyond 16 bits", "03.2005", int16_t(1), int32_t(0), int32_t(40000), 6},
        {"year beyond 16 bits", "03.1E99", int16_t(1), int32_t(0), int16_t(10), 6},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        try {
            plan(f.erster, f.n, f.l, f.w);
            ADD_FAILURE() << "no error";
        } catch (const AutomationError& e) {
            EXPECT_EQ(e.number(), f.fehler);
        }
        // Unlike the overflow above, these fail before the first call, so not even the frame is
        // drawn.
        EXPECT_TRUE(pp_->log().lines().empty());
    }
}

TEST_F(BalkenplanLegendTest, PlanningListAndOtherCaseDrawNothing) {
    // Names are matched by exact case, and a name without a match does not even read a measure.
    for (const char* name : {"Leg_PL", "planung_balkenplan"})
        EXPECT_TRUE(plan("11.2004", int16_t(4), int32_t(1000), int16_t(100), name).empty()) << name;
}

}  // namespace
}  // namespace bau
