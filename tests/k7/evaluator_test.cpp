// The line evaluator and the sheet recompute.

#include "tests/k7/k7_fixture.h"

#include "calc/formula_command.h"
#include "calc/k7_recompute.h"

namespace bau::test {
namespace {

// Evaluates single lines or whole sheets on a table whose entry 0 holds the totals and whose lines
// start at 1. The tests set up lines, evaluate them and compare both the line and entry 0.
class Evaluator : public K7Test {
protected:
    std::vector<K7Zeile> table = std::vector<K7Zeile>(kK7TableSize);

    std::string evaluate(int i, bool top = true) {
        // Starts with a text of its own, so an expected empty message proves that the evaluator
        // cleared it.
        std::string meldung = "alt";
        K7ZeileAuswerten(1, top, table, i, 1.0, meldung);
        return meldung;
    }
};

TEST_F(Evaluator, ColumnsRoundWithTheEvaluatorsOwnConstant) {
    struct Case {
        double amount;
        double rounded;
    };
    // The scaled fraction rounds up from 0.4999; negative amounts use the
    // same formula, so halves go towards plus infinity.
    const Case cases[] = {{1.2349995, 1.24}, {1.23498, 1.23}, {1.235, 1.24}, {-1.235, -1.23}, {-1.2351, -1.24}};
    // 1.2349995 scales to 123.49995, whose fraction is above 0.4999, and gives 1.24; 1.23498
    // scales to 123.498 and stays at 1.23. Of the negative ones, -123.5 goes up to -123 and
    // -123.51 down to -124.
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(k7Runden(c.amount, 2), c.rounded) << c.amount;
        resources_["LX"] = {"X", "h", {0, c.amount, 0, 0, 0}, {0, -c.amount, 0, 0, 0}, 0};
        table.assign(kK7TableSize, K7Zeile{});
        table[1] = line("LX", "", 1);
        EXPECT_EQ(evaluate(1), "");
        EXPECT_DOUBLE_EQ(table[1].Pr[1], c.rounded) << c.amount;
        // Column 0 is the sum over the columns; with a single column filled it equals that one.
        EXPECT_DOUBLE_EQ(table[1].Pr[0], c.rounded) << c.amount;
        EXPECT_DOUBLE_EQ(table[0].Pr[1], c.rounded) << c.amount;
        EXPECT_DOUBLE_EQ(table[1].Ko[1], k7Runden(-c.amount, 2)) << c.amount;
        // The line amount is not a column: it stays as the rule gave it.
        EXPECT_DOUBLE_EQ(table[0].BPr, c.amount) << c.amount;
    }
}

TEST_F(Evaluator, EvaluatingAgainLeavesTheTotalsAsTheyWere) {
    table[1] = line("LMAURER", "", 1.5);
    table[2] = line("MZIEGEL", "", 33);
    table[3] = line("T", "Text");
    for (int i = 1; i <= 3; ++i) evaluate(i);
    const K7Zeile totals = table[0];
    // 1.5 at 40 and 33 at 0.50 make 60 + 16.5.
    EXPECT_DOUBLE_EQ(totals.Pr[1], 76.5);
    EXPECT_DOUBLE_EQ(totals.PrHr, 1.5);
    // Each further evaluation has to take the line's earlier share out of entry 0 before adding
    // the new one, whatever the order of the lines; otherwise the totals would grow with every
    // round.
    for (int round = 0; round < 3; ++round)
        for (int i : {2, 1, 3}) evaluate(i);
    EXPECT_EQ(table[0], totals);
}

TEST_F(Evaluator, ColumnsBeyondTheProjectsCountAreLeftAlone) {
    projektZustand().werte.PaCounter = 2;
    resources_["LX"] = {"X", "h", {0, 1.234, 2.345, 0, 0}, {}, 0};
    table[1] = line("LX", "", 1);
    table[1].Pr[3] = 1.23456;
    table[1].Ko[4] = 9.87654;
    evaluate(1);
    EXPECT_DOUBLE_EQ(table[1].Pr[1], 1.23);
    EXPECT_DOUBLE_EQ(table[1].Pr[2], 2.35);
    // 1.23 + 2.35; the stale 1.23456 in column 3 is neither rounded nor summed.
    EXPECT_DOUBLE_EQ(table[1].Pr[0], 3.58);
    EXPECT_DOUBLE_EQ(table[1].Pr[3], 1.23456);
    EXPECT_DOUBLE_EQ(table[1].Ko[4], 9.87654);
    EXPECT_EQ(table[0].Pr[3], 0);
    EXPECT_EQ(table[0].Ko[4], 0);
    EXPECT_DOUBLE_EQ(table[0].Pr[0], 3.58);
}

TEST_F(Evaluator, LinesThatAddNothing) {
    struct Case {
        const char* BNr;
        const char* meldung;
    };
    // A resource line without number names itself and shows nothing; a
    // letter of no kind stops before rounding; text and formula lines pass.
    const Case cases[] = {{"L", "L              "}, {"A              ", "A              "}, {"X12", ""},
                          {" ", ""},              {"T", ""},                                {"#", ""}};
    for (const Case& c : cases) {
        table.assign(kK7TableSize, K7Zeile{});
        table[1] = line(c.BNr, "", 3);
        table[1].Pr[1] = 5;  // amounts of an earlier evaluation
        // The total holds the same 5 as the line, so 0 afterwards shows that the old share was
        // withdrawn although the line adds nothing new.
        table[0].Pr[1] = 5;
        EXPECT_EQ(evaluate(1), c.meldung) << c.BNr;
        EXPECT_EQ(table[1].Pr[1], 0) << c.BNr;
        EXPECT_EQ(table[0].Pr[1], 0) << c.BNr;
        EXPECT_EQ(table[1].Txt.str(), std::string(40, ' ')) << c.BNr;
    }
    EXPECT_EQ(ruleCalls_, 0);
    EXPECT_TRUE(boxes().empty());
}

TEST_F(Evaluator, AMissingResourceIsShownExceptDuringTheRun) {
    table[1] = line("LFEHLT", "", 2);
    EXPECT_EQ(evaluate(1), "LFEHLT");
    EXPECT_EQ(boxes(), (std::vector<std::string>{"Das Betriebsmittel LFEHLT ist nicht vorhanden."}));
    EXPECT_EQ(table[0], K7Zeile{});

    // During the run the message still comes back to the caller, but no box opens.
    K7RechenlaufAktivSetzen(true);
    table[2] = line("R", "", 1);
    table[2].BNr.assign("RNIRGENDS");
    EXPECT_EQ(evaluate(1), "LFEHLT");
    EXPECT_EQ(evaluate(2), "RCK-POSFEHLT");
    K7RechenlaufAktivSetzen(false);
    // The one box is from the first evaluation, before the run was switched on.
    EXPECT_EQ(boxes().size(), 1u);
}

TEST_F(Evaluator, ACompositeNestedTooDeepEmptiesTheLineButKeepsItsOwnShares) {
    std::vector<int16_t> depthSeen;
    // Stands in for the rule of a composite: it notes the depth it is called at, fills in a text
    // and an amount, and reports the nesting as too deep through the message.
    setBMZeileRechnen([&](char, int16_t, K7Zeile& z, double, std::string& meldung) {
        depthSeen.push_back(k7Rechenzustand().AufloesTiefe);
        z.Txt.assign("Nest");
        z.Pr[1] = 2.345;
        meldung = "AKT-OVER";
    });
    table[1] = line("ANEST", "4", 4);
    // A top-level evaluation must reset this left-over depth, so the rule sees 0 and not 5.
    k7Rechenzustand().AufloesTiefe = 5;
    EXPECT_EQ(evaluate(1), "");
    EXPECT_EQ(boxes(), (std::vector<std::string>{"Auflösung zu tief verschachtelt: ANEST Nest"}));
    EXPECT_EQ(table[1].BNr.str(), std::string(15, ' '));
    EXPECT_EQ(table[1].Txt.str(), std::string(40, ' '));
    EXPECT_EQ(table[1].Erg, 0);
    EXPECT_EQ(table[1].Ans.str().substr(0, 1), "4");
    // The rule's 2.345 reaches the totals rounded, even though number, text and result of the line
    // are emptied.
    EXPECT_DOUBLE_EQ(table[0].Pr[1], 2.35);
    // Inside an expansion the depth is the expansion's.
    k7Rechenzustand().AufloesTiefe = 3;
    table[2] = line("AINNEN", "", 1);
    evaluate(2, false);
    // With top set to false the depth of 3 is passed on unchanged.
    EXPECT_EQ(depthSeen, (std::vector<int16_t>{0, 3}));
}

TEST_F(Evaluator, AFormulaLineServesOnlyTheLinesBelowIt) {
    table[1] = line("LMAURER", "A*2");
    table[2] = line("#", "A=3");
    K7ZeilenRechnen(table, 2);
    std::string text = "A*2";
    double wert = 0;
    int16_t undefined = 0;
    // Finds the expected status by asking the formula command directly; emptying first drops the
    // A=3 that the recompute may have left behind.
    FormelBefehl(formel::kLeeren, text, wert, 4, undefined);
    FormelBefehl(formel::kRechnen, text, wert, 4, undefined);
    ASSERT_GT(undefined, 0);
    EXPECT_EQ(table[1].Status, undefined);
    EXPECT_EQ(table[0].Pr[1], 0);

    std::swap(table[1], table[2]);
    K7ZeilenRechnen(table, 2);
    // With A=3 now above it, A*2 gives 6, and 6 at 40 makes the 240 below.
    EXPECT_EQ(table[2].Erg, 6);
    EXPECT_LE(table[2].Status, 0);
    EXPECT_DOUBLE_EQ(table[0].Pr[1], 240);
    EXPECT_EQ(table[1].Erg, 3);
}

TEST_F(Evaluator, ARecomputeRebuildsTheTotalsFromZero) {
    table[1] = line("LMAURER", "1+1");
    table[2] = line("R", "", 7);  // a reference keeps its stored quantity
    table[2].BNr.assign("RNIRGENDS");
    table[3] = line("MZIEGEL", "10");
    table[0].BPr = 999;  // left behind by lines gone meanwhile
    table[0].Pr[1] = 999;
    K7ZeilenRechnen(table, 3);
    const K7Zeile once = table[0];
    // 2 at 40 plus 10 at 0.50; the reference without a target adds nothing, and the 999 is gone.
    EXPECT_DOUBLE_EQ(once.Pr[1], 85);
    EXPECT_DOUBLE_EQ(once.BPr, 85);
    EXPECT_EQ(table[2].Erg, 7);
    // A second run over the same lines must not add to the first.
    K7ZeilenRechnen(table, 3);
    EXPECT_EQ(table[0], once);
    // A count of 0 only empties the sums.
    K7ZeilenRechnen(table, 0);
    EXPECT_EQ(table[0], K7Zeile{});
}

}  // namespace
}  // namespace bau::test
