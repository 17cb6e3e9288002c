// The price comparison legends: the fixed blocks and the comparison heading
// with one column per bidder.

#include "base/numbers.h"
#include "legends/estimating_legends.h"
#include "project/project_state.h"
#include "tests/legends/legend_fixture.h"

#include <climits>

namespace bau {
namespace {

using test::Calls;
using test::kW;

// Start height on the body for each drawing. Expected positions are built from it, so pos(kY0) in
// a log means the heading went back to its first line.
constexpr int32_t kY0 = 500;

// Each test collects the calls it expects in a Calls object and compares them with the page log,
// so the order of the calls counts as well as their values.
class PVLegendTest : public test::LegendTest {
protected:
    // With column start 1000 and width 250 the captions of bidder i (counted from 1) end at 1000 +
    // 250 * i - 10: 1240, 1490 and 1740. The tests write this as 1240 + 250 * i with i from 0.
    void SetUp() override {
        test::LegendTest::SetUp();
        ProjektWerte& w = projektZustand().werte;
        w.EPText = {"", "Lohn", "Material", "Ger\xE4t", "Sonstiges"};
        w.PaCounter = 4;
        drawer_->Text1245 = "Bezeichnung";
        // The heading places its second row by this measured height and not by a line feed, so the
        // same sample text must be measured here as in the drawing.
        th_ = CLng(pp_->TextHeight("g\xC4"));
        ListenLegendenWerte& g = listenLegendenWerte();
        g.PVSpaltenStart = 1000;
        g.PVSpaltenBreite = 250;
        g.PVBieterAnzahl = 3;
        // The trailing blanks are deliberate: the expected calls hold "Alpha Bau", so the name has
        // to be trimmed before it is measured or printed.
        g.PVBieterName[1] = "Alpha Bau   ";
        g.PVBieterName[2] = "Beta";
        g.PVBieterName[3] = "Gamma";
    }
    // Parameter 3 goes straight into the legend state, after legende has been given the first two.
    std::vector<std::string> zeichnen(const std::string& name, int16_t art, Variant p1 = Variant(),
                                      Variant p2 = Variant(), Variant p3 = Variant()) {
        listenLegendenWerte().PVListenArt = art;
        legende(name, std::move(p1), std::move(p2));
        legendenZustand().LegendePar[3] = std::move(p3);
        // The position is set before the log is cleared, so the returned log begins with the
        // drawing's own first call.
        pp_->SetPosition(kY0, kAreaBody);
        pp_->log().clear();
        PVLegendeDrucken(*drawer_);
        return pp_->log().lines();
    }
    // The body position n lines under y, as the preview counts lines.
    int32_t zeilenTiefer(int32_t y, int n) {
        // This moves the fixture's real page and writes to its log. The tests call it before
        // zeichnen, which sets the position again and empties the log.
        pp_->SetPosition(y, kAreaBody);
        for (int i = 0; i < n; ++i) pp_->LineFeed(1.0);
        return pp_->GetPosition(kAreaBody);
    }
    static std::string pos(int32_t y) { return "SetPosition(" + std::to_string(y) + ", 4)"; }
    // The comparison heading measures the text height and reads its start position before it looks
    // at the kind, so these two calls remain even when nothing is printed. The fixed blocks do
    // without them.
    static Calls anfang() {
        Calls c;
        c.add("TextHeight(\"g\xC4\")").add("GetPosition(4)");
        return c;
    }
    int32_t th_ = 0;
};

TEST_F(PVLegendTest, FixedBlocks) {
    Calls prot;
    prot.P(0, "T45", 1).P(300, "T50", 1).P(1400, "T60", 2).P(1415, "T65", 1).P(1500, "T1250", 1).LF();
    prot.P(360, "Lohn", 2).P(640, "Material", 2).P(920, "Ger\xE4t", 2).P(1200, "Sonstiges", 2).P(1500, "T80", 2);
    prot.W().P(kW, "T1330", 2);
    projektZustand().werte.PaCounter = 1;  // all four names whatever the count
    // Kinds 7 and -1 are passed to show that the fixed blocks do not depend on PVListenArt.
    EXPECT_EQ(zeichnen("Leg_PV_PROT", 7), prot.lines());
    Calls zus;
    zus.P(0, "T1735", 1).P(70, "T470", 1).P(220, "T475", 1).P(1000, "T1740", 2).P(1300, "T1745", 2);
    zus.P(1600, "T1750", 2);
    EXPECT_EQ(zeichnen("Leg_PV_PROTZUS", -1), zus.lines());
}

TEST_F(PVLegendTest, DeviationAnalysisTestsForTheNumberOne) {
    struct Fall {
        const char* was;
        Variant p1, p2;
        bool mittel, hoechst;
    };
    // The number 1 counts whatever its numeric type: Integer, Long or Double. True has the numeric
    // value -1 in Basic, so it does not equal 1 and selects neither part.
    const Fall faelle[] = {
        {"both 1", Variant(int16_t(1)), Variant(int32_t(1)), true, true},
        {"first 1", Variant(1.0), Variant(), true, false},
        {"second 1", Variant(), Variant(int16_t(1)), false, true},
        {"True is not 1", Variant(true), Variant(true), false, false},
        {"both Empty", Variant(), Variant(), false, false},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        Calls c;
        c.P(0, "T45", 1).P(330, "T50", 1).P(1400, "T60", 2).P(1415, "T65", 1).P(1580, "Bezeichnung", 1).LF();
        c.P(500, "T3015", 2);
        if (f.mittel) c.P(1000, "T1715", 2).W().P(kW, "T3025", 2);
        // The break belongs to the pair. With the second part alone, T3020 stays on the row of
        // T3015, since nothing has used that row's right side yet.
        if (f.mittel && f.hoechst) c.LF();
        if (f.hoechst) c.P(1000, "T3020", 2).W().P(kW, "T3026", 2);
        EXPECT_EQ(zeichnen("Leg_PV_AbwAnaly", 0, f.p1, f.p2), c.lines());
    }
}

TEST_F(PVLegendTest, OtherKindsDrawNothing) {
    for (int16_t art : {int16_t(5), int16_t(-1)}) {
        for (const char* name : {"Leg_PV", "Leg_PVZus"}) {
            SCOPED_TRACE(name);
            // All three parameters are set, so it is the kind alone that suppresses the captions.
            EXPECT_EQ(zeichnen(name, art, Variant(true), Variant(true), Variant(true)), anfang().lines());
        }
    }
    // Names are compared with their case. An unknown name leaves an empty log, without even the
    // two opening reads.
    EXPECT_TRUE(zeichnen("Leg_pv", 0).empty());
}

TEST_F(PVLegendTest, ThreeBiddersOfKindZero) {
    // The third caption line: each column prints its name and T1325 with a break after each, which
    // brings the page two lines under kY0.
    const int32_t y9 = zeilenTiefer(kY0, 2);
    Calls c = anfang();
    c.P(0, "T45", 1).P(250, "T50", 1).add(pos(kY0 + th_)).P(380, "T60", 2).P(400, "T65", 1).P(480, "T1251", 1);
    c.P(800, "T1715", 2);
    const char* namen[] = {"Alpha Bau", "Beta", "Gamma"};
    for (int i = 0; i < 3; ++i) {
        // Every column starts again at kY0, because the breaks in the column before have moved the
        // page down.
        const int32_t x = 1240 + 250 * i;
        c.add(pos(kY0)).add("SetX(" + std::to_string(x) + ")").P(x, namen[i], 2, true).P(x, "T1325", 2, true);
        // The position is read after the second break and before T1935. That height is the one
        // used for the captions left of the columns afterwards.
        c.add("GetPosition(4)").P(x, "T1935", 2, true);
    }
    // Both captions stand on the same line, yet the position is set before each of them. The
    // closing MoveDown leaves the gap under the heading.
    c.add(pos(y9)).P(450, "Kosten", 2).add(pos(y9)).P(800, "T1940", 2).add("MoveDown(50)");
    const auto kind0 = zeichnen("Leg_PV", 0, Variant(true), Variant(true), Variant(true));
    EXPECT_EQ(kind0, c.lines());

    // Kind 1 differs only in the x of "Kosten".
    auto kind1 = zeichnen("Leg_PV", 1, Variant(true), Variant(true), Variant(true));
    // The entry is looked up with kind 1's x of 320 and rewritten to kind 0's 450. The two logs
    // must then agree call by call.
    auto it = std::find(kind1.begin(), kind1.end(), "PrintText(320, \"Kosten\", 2, False, -1, 0, \"\")");
    ASSERT_NE(it, kind1.end());
    *it = "PrintText(450, \"Kosten\", 2, False, -1, 0, \"\")";
    EXPECT_EQ(kind1, kind0);

    // "Leg_PVZus": the first row and the names only.
    Calls zus = anfang();
    zus.P(0, "T45", 1).P(250, "T50", 1);
    for (int i = 0; i < 3; ++i) {
        const int32_t x = 1240 + 250 * i;
        zus.add(pos(kY0)).add("SetX(" + std::to_string(x) + ")").P(x, namen[i], 2, true);
    }
    zus.add("MoveDown(50)");
    EXPECT_EQ(zeichnen("Leg_PVZus", 0, Variant(true), Variant(true), Variant(true)), zus.lines());
}

TEST_F(PVLegendTest, KindsTwoAndThreeDifferOnlyInTheCutWidth) {
    // In these kinds the columns begin one line lower than in kinds 0 and 1: the first row ends
    // with a line feed, and the position read after it becomes the top of each column.
    const int32_t y0 = zeilenTiefer(kY0, 1);
    Calls c = anfang();
    c.P(0, "T45", 1).P(250, "T50", 1).P(1300, "T60", 2).P(1350, "T65", 1).P(1420, "T1251", 1);
    c.LF().add("GetPosition(4)");
    const char* namen[] = {"Alpha Bau", "Beta", "Gamma"};
    for (int i = 0; i < 3; ++i) {
        const int32_t x = 1240 + 250 * i;
        // The name is fitted to 210 before printing, 40 less than the column width of 250. These
        // three names are expected to come back uncut.
        c.add(pos(y0)).add("SetX(" + std::to_string(x) + ")").add("FitText(\"" + std::string(namen[i]) + "\", 210)");
        c.P(x, namen[i], 2, true).P(x, "T1325", 2, true).add("GetPosition(4)").P(x, "T1935", 2, true);
    }
    // Parameter 3 moves to the third line, but nothing stands there in these kinds.
    c.add(pos(zeilenTiefer(y0, 2))).add("MoveDown(50)");
    const auto kind2 = zeichnen("Leg_PV", 2, Variant(), Variant(true), Variant(true));
    EXPECT_EQ(kind2, c.lines());
    auto kind3 = zeichnen("Leg_PV", 3, Variant(), Variant(true), Variant(true));
    // Replaces the three digits in front of the closing bracket, so the comparison leaves kind 3's
    // own width open and relies on it having three digits.
    for (std::string& l : kind3)
        if (l.rfind("FitText", 0) == 0) l.replace(l.size() - 4, 3, "210");
    EXPECT_EQ(kind3, kind2);

    // Parameter 1 ends the first row with T1715 and a break.
    const auto mitP1 = zeichnen("Leg_PV", 2, Variant(true));
    // Guards the indexes below. Two opening reads and five captions fill entries 0 to 6, so the
    // additions of parameter 1 begin at 7.
    ASSERT_GE(mitP1.size(), 10u);
    EXPECT_EQ(mitP1[7], "UsableWidth()");
    EXPECT_EQ(mitP1[8], "PrintText(2200, \"T1715\", 2, True, -1, 0, \"\")");
    EXPECT_EQ(mitP1[9], "LineFeed(1)");
}

TEST_F(PVLegendTest, KindFourPlacesTheComponentNamesByTheirNumber) {
    struct Fall {
        int16_t anzahl;
        std::vector<std::pair<int32_t, std::string>> namen;
        int32_t c5;
    };
    // Up to three names are packed against the total at 1275 in steps of 250: two names stand at
    // 775 and 1025, three begin at 525. Four names start at 500 in steps of 200, which moves the
    // total to 1300. A count of -1 gives the same places as 2.
    const Fall faelle[] = {
        {2, {{775, "Lohn"}, {1025, "Material"}}, 1275},
        {-1, {{775, "Lohn"}, {1025, "Material"}}, 1275},
        {3, {{525, "Lohn"}, {775, "Material"}, {1025, "Ger\xE4t"}}, 1275},
        {4, {{500, "Lohn"}, {700, "Material"}, {900, "Ger\xE4t"}, {1100, "Sonstiges"}}, 1300},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.anzahl);
        projektZustand().werte.PaCounter = f.anzahl;
        Calls pv = anfang(), zus = anfang();
        pv.P(0, "T45", 1).P(250, "T50", 1).P(1300, "T60", 2).P(1350, "T65", 1).P(1420, "T1251", 1).LF();
        // Both headings share the component row. "Leg_PV" has the item row above it and the T1325
        // total after the names; "Leg_PVZus" has neither.
        for (Calls* c : {&pv, &zus}) {
            c->P(0, "T370", 1).P(50, "T1720", 1);
            for (const auto& [x, name] : f.namen) c->P(x, name, 2);
            if (c == &pv) c->P(f.c5, "T1325", 2);
            c->P(1525, "T1345", 2).P(1675, "T1725", 2).W().P(kW, "T1730", 2, true).add("MoveDown(20)");
        }
        EXPECT_EQ(zeichnen("Leg_PV", 4), pv.lines());
        EXPECT_EQ(zeichnen("Leg_PVZus", 4), zus.lines());
    }
}

TEST_F(PVLegendTest, WithoutBiddersTheThirdLineCaptionsStandTwoLinesDown) {
    listenLegendenWerte().PVBieterAnzahl = 0;
    Calls c = anfang();
    c.P(0, "T45", 1).P(250, "T50", 1).add(pos(kY0 + th_)).P(380, "T60", 2).P(400, "T65", 1).P(480, "T1251", 1);
    // With no column drawn there is no position read from one, so the third line is reckoned as
    // the start plus twice the text height.
    c.add(pos(kY0 + 2 * th_)).P(320, "Kosten", 2).add(pos(kY0 + 2 * th_)).P(800, "T1940", 2).add("MoveDown(50)");
    EXPECT_EQ(zeichnen("Leg_PV", 1, Variant(), Variant(int16_t(-1)), Variant(true)), c.lines());
}

TEST_F(PVLegendTest, BadColumnValuesStopTheHeading) {
    struct Fall {
        const char* was;
        int16_t anzahl, breite;
        int32_t start;
        int32_t fehler;
        int spalten;  // columns drawn before the failure
    };
    // Error 9 is a subscript out of range, 6 an overflow. In the second case 2 * 20000 = 40000
    // exceeds the Integer limit of 32767. In the third the first sum is INT32_MAX - 5, while the
    // second would be INT32_MAX + 5.
    const Fall faelle[] = {
        {"100 bidders: the names end at 99", 100, 10, 1000, 9, 99},
        {"column x beyond Integer", 3, 20000, 0, 6, 1},
        {"sum beyond Long at the second column", 3, 10, INT32_MAX - 15, 6, 1},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        ListenLegendenWerte& g = listenLegendenWerte();
        g.PVBieterAnzahl = f.anzahl;
        g.PVSpaltenBreite = f.breite;
        g.PVSpaltenStart = f.start;
        for (int i = 1; i < 100; ++i) g.PVBieterName[std::size_t(i)] = "Bieter " + std::to_string(i);
        const int32_t fehler = test::raisedError([&] { zeichnen("Leg_PVZus", 1); });
        // The log is read from the page, because the raised error leaves zeichnen before it can
        // return the lines.
        const std::vector<std::string> l = pp_->log().lines();
        EXPECT_EQ(fehler, f.fehler);
        // Two captions, T45 and T50, come before the columns, and each finished column adds one
        // name. For 100 bidders that makes 101 texts.
        EXPECT_EQ(pp_->log().calls("PrintText").size(), std::size_t(2 + f.spalten));
        EXPECT_TRUE(pp_->log().calls("MoveDown").empty());
        if (f.fehler == 9) {
            ASSERT_GE(l.size(), 2u);
            EXPECT_EQ(l[l.size() - 2], pos(kY0));
            // Column 100 has its x set to 1000 + 100 * 10 - 10 = 1990 before its name is fetched,
            // so the SetX call is still logged.
            EXPECT_EQ(l.back(), "SetX(1990)");
        }
    }
}

}  // namespace
}  // namespace bau
