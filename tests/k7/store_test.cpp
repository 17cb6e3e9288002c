// The line stores: chunk images, load and save of a sheet's "K" chain.

#include "tests/k7/k7_fixture.h"

#include "records/chain_packers.h"

namespace bau::test {
namespace {

namespace L = layout::LVSatz;

// Tests K7ZeilenSpeichern and K7ZeilenLaden directly, without cursors or record classes. A sheet
// is a chain of 128-byte blocks with one line in each, and the kind argument chooses the file:
// P.PK7 for positions, P.BMF for resources. Loading notes the blocks in bloecke, and a later save
// through the same store writes into them again, so tests compare heads, the block count and whole
// file images to see whether blocks were reused.
class Store : public K7Test {
protected:
    // Saves lines 1..n of `s` as a new position sheet; returns the head.
    int32_t save(K7Zeilen& s) {
        // The head goes in as an invalid number and is only an output here. That a repeated save
        // returns the same head therefore comes from the block list in s.
        int32_t head = -5;
        EXPECT_EQ(K7ZeilenSpeichern(head, s.anzahl, s.zeilen, s.bloecke, "LV", std::string(15, ' ')),
                  ChainResult::Complete);
        return head;
    }
    // Record 1 of the file holds the count, so comparing it before and after a save shows whether
    // the file grew.
    int32_t pk7Count() const { return satz("P.PK7", 1, 128).int32(1); }
};

TEST_F(Store, ChunksRoundTripByteForByteAndTextLinesLoseTheirAmounts) {
    K7Zeilen s;
    s.zeilen[1] = line("LMAURER", "2*3", 6, "12");
    s.zeilen[1].PrHr = 6;
    s.zeilen[1].Status = -1;
    s.zeilen[1].SPtr = 4711;
    s.zeilen[2] = line("I", "Hinweis", 9);
    s.zeilen[2].PrHr = 1;
    s.zeilen[2].Status = 3;
    s.zeilen[3] = line("e", "Kapitel", 7);
    s.zeilen[4] = line("#", "A=1.5", 1.5);
    s.anzahl = 4;
    const int32_t head = save(s);
    ASSERT_GE(head, 2);
    const std::string before = bytes("P.PK7");
    // The first 26 bytes of a block are its header, which leaves 128 - 26 = 102 bytes for the
    // line.
    const Record first = satz("P.PK7", head, 128);
    // Block: chunk count, next block, sequence, kind, owner key, chunk.
    const std::string chunk = first.bytes().substr(26, 102);
    EXPECT_EQ(chunk.substr(0, 16), "LMAURER         ");
    EXPECT_EQ(chunk.substr(16, 40), std::string("2*3") + std::string(37, ' '));
    EXPECT_EQ(chunk.substr(56, 4), "12  ");
    // Record counts bytes from 1 and substr from 0. The three text fields take 16 + 40 + 4 = 60
    // bytes, so the quantity starts at 61, the hours at 69 and the status at 77.
    EXPECT_EQ(Record(chunk).dbl(61), 6.0);
    EXPECT_EQ(Record(chunk).dbl(69), 6.0);
    EXPECT_EQ(Record(chunk).int16(77), -1);
    EXPECT_EQ(chunk.substr(78, 9), std::string(" ") + std::string(8, '\0'));
    EXPECT_EQ(Record(chunk).int32(88), 4711);
    EXPECT_EQ(chunk.substr(91), std::string(11, '\0'));

    K7Zeilen t;
    ASSERT_EQ(K7ZeilenLaden(head, t.anzahl, t.zeilen, t.bloecke, "LV", " X"), ChainResult::Complete);
    ASSERT_EQ(t.anzahl, 4);
    EXPECT_EQ(t.zeilen[1].SPtr, 4711);
    EXPECT_EQ(t.zeilen[1].Status, -1);
    for (int i : {2, 3}) {
        EXPECT_EQ(t.zeilen[std::size_t(i)].Erg, 0) << i;
        EXPECT_EQ(t.zeilen[std::size_t(i)].PrHr, 0) << i;
        EXPECT_EQ(t.zeilen[std::size_t(i)].Status, 0) << i;
    }
    EXPECT_EQ(t.zeilen[4].Erg, 1.5);
    // Saved again: the same blocks and bytes, the text lines' amounts
    // written as they stand.
    t.zeilen[2].Erg = 9;
    t.zeilen[2].PrHr = 1;
    t.zeilen[2].Status = 3;
    t.zeilen[3].Erg = 7;
    // With the amounts put back, the file must match its first image exactly. This shows that
    // saving writes the amounts of text lines too, and that loading is what drops them.
    EXPECT_EQ(save(t), head);
    EXPECT_EQ(bytes("P.PK7"), before);
}

TEST_F(Store, ASaveAfterALoadReusesItsBlocksAndAppendsOneBlockPerNewLine) {
    K7Zeilen s;
    for (int i = 1; i <= 3; ++i) s.zeilen[std::size_t(i)] = line("T", "Zeile " + std::to_string(i));
    s.anzahl = 3;
    const int32_t head = save(s);
    const int32_t count = pk7Count();

    K7Zeilen t;
    (void)K7ZeilenLaden(head, t.anzahl, t.zeilen, t.bloecke, "LV", " X");
    // Saving twice after one load checks that the block list stays valid after a save as well, not
    // only after a load.
    EXPECT_EQ(save(t), head);
    EXPECT_EQ(save(t), head);
    EXPECT_EQ(pk7Count(), count);

    t.zeilen[4] = line("T", "neu");
    t.anzahl = 4;
    EXPECT_EQ(save(t), head);
    // Only the fourth line lacks a block, so the file grows by exactly one and the head stays.
    EXPECT_EQ(pk7Count(), count + 1);

    t.anzahl = 2;  // shrunk: the chain ends earlier, no block is given back
    EXPECT_EQ(save(t), head);
    (void)K7ZeilenLaden(head, t.anzahl, t.zeilen, t.bloecke, "LV", " X");
    // Just the two lines still in the chain are read, although the blocks of the dropped lines
    // remain in the file.
    EXPECT_EQ(t.anzahl, 2);
    EXPECT_EQ(pk7Count(), count + 1);
}

TEST_F(Store, NoLinesMeanHeadZeroAndNothingWritten) {
    const std::string before = bytes("P.PK7");
    K7Zeilen s;
    EXPECT_EQ(save(s), 0);
    EXPECT_EQ(bytes("P.PK7"), before);
    // Heads 0 and 1 both mean that there is no chain. Loading must still clear the store, or the
    // count and the sums of the previous sheet would remain visible.
    for (int32_t head : {0, 1}) {
        s.zeilen[0].Pr[1] = 5;
        s.anzahl = 3;
        (void)K7ZeilenLaden(head, s.anzahl, s.zeilen, s.bloecke, "LV", " X");
        EXPECT_EQ(s.anzahl, 0);
        EXPECT_EQ(s.zeilen[0], K7Zeile{});
    }
}

TEST_F(Store, LoadingEvaluatesEveryNonBlankLineIntoTheTotals) {
    K7Zeilen s;
    s.zeilen[1] = line("LMAURER", "2", 2);
    // A blank line keeps its place but is not evaluated. Its quantity of 5 adds nothing, and the
    // rule runs only for the other two lines.
    s.zeilen[2] = line("", "", 5);
    s.zeilen[3] = line("MZIEGEL", "", 10);
    s.anzahl = 3;
    const int32_t head = save(s);
    K7Zeilen t;
    (void)K7ZeilenLaden(head, t.anzahl, t.zeilen, t.bloecke, "LV", " X");
    EXPECT_EQ(RTrim(t.zeilen[1].Txt.str()), "Maurer");
    EXPECT_EQ(RTrim(t.zeilen[3].EH.str()), "Stk");
    EXPECT_EQ(t.zeilen[2].Txt.str(), std::string(40, ' '));
    EXPECT_EQ(ruleCalls_, 2);
    // Two mason hours give 80 and ten bricks give 5, together 85; the cost is 60 + 4 = 64. The
    // brick line has no formula, so its stored quantity of 10 counts.
    EXPECT_DOUBLE_EQ(t.zeilen[0].Pr[1], 85);
    EXPECT_DOUBLE_EQ(t.zeilen[0].Pr[0], 85);
    EXPECT_DOUBLE_EQ(t.zeilen[0].Ko[1], 64);
    EXPECT_DOUBLE_EQ(t.zeilen[0].BPr, 85);
    EXPECT_DOUBLE_EQ(t.zeilen[0].PrHr, 2);
}

TEST_F(Store, AResourceSheetLiesInTheResourceStore) {
    K7Zeilen s;
    s.zeilen[1] = line("MZIEGEL", "", 4);
    s.anzahl = 1;
    const std::string pk7 = bytes("P.PK7");
    int32_t head = 0;
    ASSERT_EQ(K7ZeilenSpeichern(head, s.anzahl, s.zeilen, s.bloecke, "M", std::string(15, ' ')),
              ChainResult::Complete);
    EXPECT_EQ(bytes("P.PK7"), pk7);
    EXPECT_EQ(satz("P.BMF", head, 128).text(27, 7), "MZIEGEL");
    // A kind of no file reads and writes nothing.
    int32_t unchanged = 77;
    (void)K7ZeilenSpeichern(unchanged, s.anzahl, s.zeilen, s.bloecke, "X", "");
    // The head keeps its old value, so a caller must not take an unchanged head as proof that the
    // lines were stored.
    EXPECT_EQ(unchanged, 77);
    K7Zeilen t;
    (void)K7ZeilenLaden(head, t.anzahl, t.zeilen, t.bloecke, "X", "");
    EXPECT_EQ(t.anzahl, 0);
}

}  // namespace
}  // namespace bau::test
