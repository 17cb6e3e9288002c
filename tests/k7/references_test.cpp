// Position references: a line takes over another position's stored sheet.

#include "tests/k7/k7_fixture.h"

#include "calc/position_references.h"
#include "core/automation_error.h"

namespace bau::test {
namespace {

// Checks how a line whose number starts with R takes over the stored sheet of the position named
// after it. K7ZeileAuswerten runs on a private table here, so the shared position store stays out
// of the way, and element 0 of that table collects the sums. Two depth counters in
// k7Rechenzustand() limit nesting and must be back at their old values after every evaluation,
// including a failed one.
class References : public K7Test {
protected:
    void SetUp() override {
        K7Test::SetUp();
        anlegen({"A", "B", "C"});
        LV lv;
        lv.setKey("B");
        lv.setKTx("Mauerwerk 25 cm");
        lv.setEH("m2");
        lv.DBPut();
        // B totals 10.00 in column 1: a quarter hour of a mason.
        sheet("B", {line("LMAURER", "0.25", 0, "12")});
        // Storing B already ran the resource rule, so its entries are dropped before a test looks
        // at the BAS numbers.
        basSeen_.clear();
    }

    std::vector<K7Zeile> table = std::vector<K7Zeile>(kK7TableSize);

    std::string evaluate(int i) {
        std::string meldung;
        K7ZeileAuswerten(1, true, table, i, 1.0, meldung);
        return meldung;
    }
};

TEST_F(References, AReferenceTakesOverTheSheetTimesItsQuantity) {
    table[1] = line("RB", "", 2, "7");
    EXPECT_EQ(evaluate(1), "");
    // B holds 0.25 h, that is 10 in price and 7.5 in cost. Taken twice it gives 20, 15 and 0.5
    // hours.
    EXPECT_DOUBLE_EQ(table[1].Pr[1], 20);
    EXPECT_DOUBLE_EQ(table[1].Pr[0], 20);
    EXPECT_DOUBLE_EQ(table[1].Ko[1], 15);
    EXPECT_DOUBLE_EQ(table[1].PrHr, 0.5);
    EXPECT_DOUBLE_EQ(table[0].BPr, 20);
    EXPECT_EQ(RTrim(table[1].Txt.str()), "Mauerwerk 25 cm");
    EXPECT_EQ(RTrim(table[1].EH.str()), "m2");
    // The referenced line booked under its own BAS, the reference's after.
    EXPECT_EQ(basSeen_, (std::vector<int16_t>{12}));
    EXPECT_EQ(k7Rechenzustand().COBASNr, 7);
    EXPECT_EQ(k7Rechenzustand().RueckgriffTiefe, 0);
    EXPECT_EQ(k7Rechenzustand().AufloesTiefe, 0);
}

TEST_F(References, AMissingPositionIsShownAndTheNextReferenceResolves) {
    table[1] = line("RNIX", "", 1);
    table[2] = line("RB", "", 1);
    EXPECT_EQ(evaluate(1), "RCK-POSFEHLT");
    // The failed reference before must not block this one, and it left nothing in the sums: they
    // hold just B's 10.
    EXPECT_EQ(evaluate(2), "");
    EXPECT_EQ(boxes(), (std::vector<std::string>{"Die Position NIX ist nicht vorhanden."}));
    EXPECT_DOUBLE_EQ(table[0].Pr[1], 10);
    EXPECT_EQ(table[1].Pr[1], 0);
    // A position without a sheet resolves with its text and nothing else.
    table[3] = line("RC", "", 5);
    EXPECT_EQ(evaluate(3), "");
    EXPECT_EQ(table[3].Pr[0], 0);
}

TEST_F(References, ASelfReferenceTakesOverItsSavedSheetOnce) {
    K7Zeile self = line("RA", "", 1);
    sheet("A", {line("LMAURER", "1"), self});
    LV lv;
    lv.setKey("A");
    KALK k;
    ASSERT_EQ(k.Anz(), 2);
    // The inner reference stops with the over-depth text and adds nothing.
    EXPECT_DOUBLE_EQ(k.Pr1(), 80);
    k.setRec(2);
    EXPECT_DOUBLE_EQ(k.Pr1(), 40);
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(k7Rechenzustand().RueckgriffTiefe, 0);
    table[1] = line("RA", "", 1);
    // Starting at depth 1 shows the limit directly: the call gives its message, leaves satz
    // untouched and does not change the depth.
    RueckgriffTiefeSetzen(1);
    int32_t satz = -1;
    std::string meldung;
    RueckgriffAufloesen(table[1], satz, meldung);
    EXPECT_EQ(meldung, "RCK-OVER");
    EXPECT_EQ(satz, -1);
    EXPECT_EQ(k7Rechenzustand().RueckgriffTiefe, 1);
}

TEST_F(References, TheDepthsComeBackAfterAFailedReference) {
    const Kanal plv = projektZustand().RueckgriffPLVKan;
    // An unopened channel makes the lookup throw. Both depths must still unwind to 0, or the next
    // reference would be taken for a nested one and refused.
    projektZustand().RueckgriffPLVKan = Kanal{};
    table[1] = line("RB", "", 1);
    EXPECT_THROW(evaluate(1), AutomationError);
    EXPECT_EQ(k7Rechenzustand().RueckgriffTiefe, 0);
    EXPECT_EQ(k7Rechenzustand().AufloesTiefe, 0);
    projektZustand().RueckgriffPLVKan = plv;
    EXPECT_EQ(evaluate(1), "");
    EXPECT_DOUBLE_EQ(table[0].Pr[1], 10);
}

TEST_F(References, BASNumbers) {
    struct Case {
        const char* BAS;
        int16_t nummer;
    };
    // Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Text that is no number and
    // values beyond the 16-bit range give 0.
    const Case cases[] = {{"12", 12}, {"", 0}, {"  7 ", 7}, {"2.5", 2}, {"3.5", 4}, {"x1", 0}, {"9e99", 0}};
    for (const Case& c : cases) EXPECT_EQ(basNummer(line("L", "", 0, c.BAS)), c.nummer) << c.BAS;
}

}  // namespace
}  // namespace bau::test
