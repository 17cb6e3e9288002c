// Element lines: their stored bytes, their derivation when read and their
// computation with the dimension variables.

#include "base/host_form.h"
#include "calc/formula_command.h"
#include "platform/textservice/textdienst.h"
#include "tests/quantities/element_fixture.h"

namespace bau::test {
namespace {

namespace P = layout::PELSatz;

std::string breit(const std::string& s, std::size_t n) {
    std::string t = s.substr(0, n);
    t.resize(n, ' ');
    return t;
}

TEST(ElementLinesStored, EntryBytes) {
    // Positions 1-15 Nr, 16-67 Ans, 68-75 Erg, 76-77 ErrFlag, 78-103 NUL.
    const std::string e = elementEintrag(zeile("P12", "2*L", 2.5, 3));
    ASSERT_EQ(e.size(), 103u);
    EXPECT_EQ(e.substr(0, 15), breit("P12", 15));
    EXPECT_EQ(e.substr(15, 52), breit("2*L", 52));
    EXPECT_EQ(e.substr(67, 8), util::MKD(2.5));
    EXPECT_EQ(e.substr(75, 2), util::MKI(3));
    EXPECT_EQ(e.substr(77), std::string(26, '\0'));
    // An empty line: 67 blanks and 36 NULs (its numbers are zero).
    EXPECT_EQ(elementEintrag(Elementzeile{}), std::string(67, ' ') + std::string(36, '\0'));
    Elementzeile z;
    elementZeileAusEintrag(e, z);
    EXPECT_EQ(z.Nr, breit("P12", 15));
    EXPECT_EQ(z.Erg, 2.5);
    EXPECT_EQ(z.ErrFlag, 3);
}

TEST(ElementPositionDirectory, FirstOfARepeatedNumberWins) {
    // Ascending numbers are searched by halves; the first out of order
    // moves the directory to its hash table. Either way the first wins.
    const std::vector<std::vector<std::string>> folgen = {
        {"01", "02", "02", "03"}, {"03", "01", "02", "01"}, {"01", "02", "03", "01", "04"}, {"a", "A", "a "},
    };
    for (const auto& folge : folgen) {
        PositionsVerzeichnis v;
        v.reserve(folge.size());
        for (std::size_t i = 0; i < folge.size(); ++i) (void)v.add(folge[i], int32_t(41 + i));
        for (std::size_t i = 0; i < folge.size(); ++i) {
            const auto erstes = std::find(folge.begin(), folge.end(), folge[i]) - folge.begin();
            EXPECT_EQ(v.find(folge[i]), 41 + erstes) << folge[i];
        }
        EXPECT_EQ(v.find("9"), 0);
        EXPECT_EQ(v.find(""), 0);
    }
}

class ElementLinesCompute : public ElementTest {
protected:
    void SetUp() override {
        ElementTest::SetUp();
        standard({
            {"D", "Decke", "m3", {zeile("P2", "3", 3)}},
            {"LEER", "Leer", "St", {}},
            {"W", "Wand", "m2",
             {zeile("P1", "2*5", 2), zeile("P9", "1", 1), zeile("ED", "2", 2), zeile("EX", "1", 1),
              zeile("I", "Info", 7, 3), zeile("ELEER", "4", 4), zeile("#", "A=3", 3), zeile("P2", "A*L", 0)}},
        });
    }
    std::string text(int32_t nr) const { return breit(textdienst().GetText(nr), 43); }
    struct Erwartet {
        int rec;
        std::string bez, eh;
        double erg, ep, bet;
        int16_t err;
    };
    void pruefen(const std::vector<Erwartet>& tabelle) {
        PELF f;
        for (const Erwartet& e : tabelle) {
            f.setRec(int16_t(e.rec));
            EXPECT_EQ(f.Bez(), breit(e.bez, 43)) << "line " << e.rec;
            EXPECT_EQ(f.EH(), breit(e.eh, 4)) << "line " << e.rec;
            EXPECT_DOUBLE_EQ(f.Erg(), e.erg) << "line " << e.rec;
            EXPECT_DOUBLE_EQ(f.EP(), e.ep) << "line " << e.rec;
            EXPECT_DOUBLE_EQ(f.Bet(), e.bet) << "line " << e.rec;
            EXPECT_EQ(f.ErrFlag(), e.err) << "line " << e.rec;
        }
    }
};

TEST_F(ElementLinesCompute, ReadingDerivesWithoutEvaluating) {
    PEL pel;
    pel.DBOpen(pfad("P"));
    pel.setKey("w");
    ASSERT_EQ(pel.Nr(), breit("W", 14));
    PELF f;
    EXPECT_EQ(f.Anz(), 8);
    pruefen({
        {1, "Mauerwerk", "m2", 2, 11, 22, 0},          // stored Erg stands, the formula gives 10
        {2, RTrim(text(34285)), "", 1, 0, 0, 0},      // no such position
        {3, "Decke", "m3", 2, 15, 30, 0},             // nested total 3 * 5
        {4, RTrim(text(33440)), "", 1, 0, 0, 0},      // no such element
        {5, "", "", 0, 0, 0, 0},                      // "I": 0 whatever was stored
        {6, "Leer", "St", 4, 0, 0, 0},                // an element without lines costs 0
        {7, "", "", 3, 0, 0, 0},                      // "#"
    });
    f.setRec(0);  // no current line: the totals line
    EXPECT_EQ(f.Rec(), 1);
    elementZustand().ElementZeilenRec = 0;
    EXPECT_DOUBLE_EQ(f.Bet(), 52);

    // A later price of the template shows at the next move; quantities
    // stay. A position that moved in the template is found by its number.
    vorlage("V", {{"0", "Neu", "m", 1}, {"1", "Mauerwerk neu", "m2", 20}, {"2", "Putz", "m2", 5},
                  {"3", "Anstrich", "m2", 2}});
    pel.setKey("W");
    pruefen({{1, "Mauerwerk neu", "m2", 2, 20, 40, 0}, {8, "Putz", "m2", 0, 5, 0, 0}});
}

TEST_F(ElementLinesCompute, SaveEvaluatesWithTheDimensions) {
    PEL pel;
    pel.DBOpen(pfad("P"));
    pel.setKey("W");
    pel.setLaenge(2.346);  // L becomes 2.35
    pel.DBPut();
    pel.setKey("W");
    pruefen({
        {1, "Mauerwerk", "m2", 10, 11, 110, 0},
        {7, "", "", 3, 0, 0, -2},             // the interpreter's notices stay
        {8, "Putz", "m2", 7.05, 5, 35.25, -1},
    });
}

TEST_F(ElementLinesCompute, DimensionRoundsToTwoDecimals) {
    ElementMassformelRechnen(2.346, 0, 0, 0, 0, 0);
    std::string f = "L";
    double erg = 0;
    int16_t status = 0;
    FormelBefehl(formel::kRechnen, f, erg, 4, status);
    EXPECT_DOUBLE_EQ(erg, 2.35);
}

TEST_F(ElementLinesCompute, CyclesEndAsNotFound) {
    liste("P", pfad("V"), {{"A", "A", "", {zeile("EB", "1", 1)}}, {"B", "B", "", {zeile("EA", "1", 1), zeile("P1", "1", 1)}},
                           {"C", "C", "", {zeile("EC", "1", 1)}}});
    PEL pel;
    pel.DBOpen(pfad("P"));
    pel.setKey("A");
    pruefen({{1, "B", "", 1, 11, 11, 0}});  // B's line back to A finds nothing
    pel.setKey("C");
    pruefen({{1, RTrim(text(33440)), "", 1, 0, 0, 0}});
    pel.DBPut();  // the full computation ends too
    EXPECT_EQ(meldungen_.size(), 0u);
}

TEST_F(ElementLinesCompute, DirectoryNeedsTwoPositions) {
    vorlage("EINS", {{"1", "a", "", 1}});
    vorlage("ZWEI", {{"1", "a", "", 1}, {"2", "b", "", 1}, {"1", "doppelt", "", 9}});
    ElementListe l;
    EXPECT_FALSE(PositionsVerzeichnisAufbauen(l, pfad("EINS")));
    EXPECT_FALSE(l.verzeichnis.has_value());
    ASSERT_TRUE(PositionsVerzeichnisAufbauen(l, pfad("ZWEI")));
    // A number twice: the first wins.
    EXPECT_EQ(l.verzeichnis->find("1"), 41);
    EXPECT_EQ(l.verzeichnis->find("3"), 0);
    EXPECT_EQ(l.verzeichnis->size(), 2u);

    // Progress: a start with the count, every tenth record, an end.
    std::vector<VorlagePos> viele;
    for (int i = 1; i <= 25; ++i) viele.push_back({std::to_string(i), "", "", 1});
    vorlage("VIELE", viele);
    std::vector<std::string> gemeldet;
    MDIMain().setProgressHook([&](int16_t a, int32_t w1, int32_t w2, const std::string& k) {
        gemeldet.push_back(std::to_string(a) + " " + std::to_string(w1) + " " + std::to_string(w2) + " " + k);
    });
    ElementListe viel;
    ASSERT_TRUE(PositionsVerzeichnisAufbauen(viel, pfad("VIELE")));
    MDIMain().setProgressHook({});
    EXPECT_EQ(gemeldet, (std::vector<std::string>{"1 1 65 " + textdienst().GetText(34255), "2 50 0 ", "2 60 0 ",
                                                  "3 0 0 "}));
}

TEST_F(ElementLinesCompute, GridShowsEveryRow) {
    GridModel grid("vaSpread1");
    grid.setMaxRows(200);
    grid.setMaxCols(7);
    auto blatt = std::make_unique<ElementBlatt>();
    (*blatt)[1] = zeile("P1", "2");
    (*blatt)[3] = zeile("#", "X=1");
    ElementBlattRechnen(&grid, 0, 0, 0, 0, 0, 0, *blatt, -1, nullptr, "G");
    ASSERT_FALSE(grid.writes().empty());
    EXPECT_EQ(grid.writes().front().dispid, grid::kReDraw);
    EXPECT_FALSE(dispBool(grid.writes().front().value));
    EXPECT_EQ(grid.writes().back().dispid, grid::kReDraw);
    EXPECT_TRUE(dispBool(grid.writes().back().value));
    const auto& calls = grid.dataCalls();
    ASSERT_EQ(calls.size(), 1u + 200u * 7u);
    EXPECT_EQ(calls[0].dispid, grid::kClearRange);
    EXPECT_EQ(dispNumber(calls[0].args[0]), -1);
    EXPECT_EQ(grid.cellText(1, 1), "P1");
    EXPECT_EQ(grid.cellText(1, 2), "2");
    EXPECT_EQ(grid.cellText(1, 3), RTrim(text(34285)));  // no list: no directory
    EXPECT_EQ(grid.cellText(1, 4), "2");
    EXPECT_EQ(grid.cellText(1, 6), "");  // price 0 shows empty
    for (int c = 1; c <= 7; ++c) EXPECT_EQ(grid.cellText(2, c), "") << c;  // a blank slot
    EXPECT_EQ(grid.cellText(3, 4), "1");
    // Without showing, only the redraw switch is touched.
    GridModel still("vaSpread1");
    ElementBlattRechnen(&still, 0, 0, 0, 0, 0, 0, *blatt, 0, nullptr, "G");
    EXPECT_EQ(still.writes().size(), 2u);
    EXPECT_TRUE(still.dataCalls().empty());
}

TEST_F(ElementLinesCompute, ElementNumbersAreCollectedOnce) {
    liste("P", pfad("V"), {{"NA", "A", "", {zeile("END", "1", 1), zeile("END", "2", 2)}},
                           {"ND", "D", "", {zeile("P1", "1", 1)}}});
    setElementNummernModus("X");
    setMengenUebernahme(true, 1);
    setPositionsMengenSammeln(true);
    PEL pel;
    pel.DBOpen(pfad("P"));
    pel.setKey("NA");
    ASSERT_TRUE(elementZustand().ElementNummern.has_value());
    EXPECT_EQ(*elementZustand().ElementNummern, (std::set<std::string>{"ND"}));
    // The nested quantities: 1 * 1 and then 2 * 1 of position 1.
    ASSERT_TRUE(elementZustand().PositionsMengen.has_value());
    EXPECT_DOUBLE_EQ(elementZustand().PositionsMengen->at("1"), 3);
}

}  // namespace
}  // namespace bau::test
