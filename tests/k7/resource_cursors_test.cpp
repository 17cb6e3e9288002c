// The line cursors of the resource sheets, and the resource classes'
// sheets as the calculation loads and saves them.

#include "tests/k7/k7_fixture.h"

#include "calc/resource_line_cursors.h"
#include "resources/bma.h"
#include "resources/bml.h"
#include "layouts/resource_layout.h"

namespace bau::test {
namespace {

namespace S = layout::BMSatz;

// Covers the cursors BMLF, BMMF, BMGF and BMAF over the resource sheets and the record classes
// that load and save them. Each kind has one shared line store: setKey on the record class fills
// it, the cursor edits it, and DBPut on the record class writes it back. Unlike KALK, these
// cursors do not evaluate on a move, so changed lines keep their old amounts until Rechnen runs.
class ResourceCursors : public K7Test {
protected:
    void SetUp() override {
        K7Test::SetUp();
        BML b;
        BMLF f;
        for (const char* nr : {"X", "Y"}) {
            std::string n = nr;
            // The record is created before its lines are entered, and DBPut then saves both. X
            // gets 10 bricks and one mason hour, 5 + 40 = 45, and Y only the bricks.
            b.DBInsertKey(n);
            f.DBInsert();
            f.setBNr("MZIEGEL");
            f.setAns("10");
            if (std::string(nr) == "X") {
                f.DBInsert();
                f.setBNr("LMAURER");
                f.setAns("1");
            }
            b.DBPut();
        }
        meldungen_.clear();
    }
    // Reads the first line block from a stored BML record; X is record 2.
    int32_t head(int32_t r) const { return satz("P.BML", r, 220).int32(S::linesHead.pos); }
};

TEST_F(ResourceCursors, TheCursorShowsTheSheetTheRecordClassLoaded) {
    BML b;
    b.setKey("X");
    BMLF f;
    EXPECT_EQ(f.Anz(), 2);
    EXPECT_EQ(f.Rec(), 0);
    EXPECT_DOUBLE_EQ(f.Pr1(), 45);
    EXPECT_DOUBLE_EQ(f.BPr(), 45);
    BMLK7Zeilen().zeilen[0].BPr = 12.3449;  // read as stored, unrounded
    EXPECT_DOUBLE_EQ(f.BPr(), 12.3449);

    // A move evaluates nothing; Rechnen recomputes every line.
    const int calls = ruleCalls_;
    f.MoveFirst();
    f.setAns("20");
    f.MoveNext();
    f.MovePrevious();
    EXPECT_EQ(ruleCalls_, calls);
    // The formula already says 20, but the amount is still that of 10 bricks, 10 * 0.5 = 5.
    // Rechnen brings it to 10 and the sums to 50.
    EXPECT_DOUBLE_EQ(f.Pr1(), 5);
    f.Rechnen();
    EXPECT_EQ(f.Erg(), 20);
    EXPECT_DOUBLE_EQ(f.Pr1(), 10);
    f.setRec(0);
    f.MovePrevious();
    EXPECT_DOUBLE_EQ(f.Pr1(), 50);
    EXPECT_DOUBLE_EQ(f.BPr(), 50);

    // Saved by the record class; the next move reads it back.
    b.DBPut();
    // Loading Y replaces the store, so the 50 read after returning to X can only come from the
    // file.
    b.setKey("Y");
    EXPECT_EQ(f.Anz(), 1);
    b.setKey("X");
    EXPECT_DOUBLE_EQ(f.Pr1(), 50);
}

TEST_F(ResourceCursors, EachClassReportsUnderItsOwnName) {
    struct Case {
        char art;
        std::unique_ptr<K7ZeilenCursor> cursor;
        const char* name;
        const char* loeschen;
    };
    Case cases[] = {{'L', std::make_unique<BMLF>(), "BMLF", "DBDelte"},
                    {'M', std::make_unique<BMMF>(), "BMMF", "DBDelete"},
                    {'G', std::make_unique<BMGF>(), "BMGF", "DBDelte"},
                    {'A', std::make_unique<BMAF>(), "BMAF", "DBDelete"}};
    for (Case& c : cases) {
        const std::string name = c.name;
        K7Zeilen& s = k7Speicher(c.art);
        // Each pass starts from a fresh store, so the first move and the first delete meet an
        // empty sheet and no current line.
        s.neu();
        K7ZeilenCursor& k = *c.cursor;
        k.MoveFirst();
        EXPECT_TRUE(reported(99003, name + ":Move")) << name;
        k.DBDelete();
        EXPECT_TRUE(reported(99003, name + ":" + c.loeschen)) << name;
        k.DBInsert();
        k.DBDelete();
        EXPECT_TRUE(reported(99013, name + ":" + c.loeschen)) << name;
        EXPECT_EQ(k.Eof(), -1) << name;
        // Setting the count directly reaches the limit without 499 inserts; the refused insert
        // must leave it unchanged.
        s.anzahl = 499;
        k.DBInsert();
        EXPECT_TRUE(reported(99008, name + ":DBInsert")) << name;
        EXPECT_EQ(k.Anz(), 499) << name;
    }
}

TEST_F(ResourceCursors, AStoreIsSavedOnlyForTheRecordItWasLoadedFor) {
    const int32_t x = head(2);
    const std::string bmf = bytes("P.BMF");
    BML a;
    a.setKey("X");
    BML other;
    other.setKey("Y");  // the store now holds Y's line
    a.setBez("geändert");
    // Object a still holds X's record while the store holds Y's single line. The save must leave
    // the lines alone, or X would lose its two lines to Y's one.
    a.DBPut();
    EXPECT_EQ(head(2), x);
    EXPECT_EQ(bytes("P.BMF"), bmf);
    a.setKey("X");
    EXPECT_EQ(BMLF().Anz(), 2);
}

TEST_F(ResourceCursors, TheFourthKindKeepsItsOwnerKeyInItsChain) {
    BMA a;
    std::string nr = "Z1";
    a.DBInsertKey(nr);
    BMAF f;
    f.DBInsert();
    f.setBNr("LMAURER");
    f.setAns("2");
    a.DBPut();
    const int32_t h = satz("P.BMA", 2, 220).int32(S::linesHead.pos);
    ASSERT_GE(h, 2);
    // The owner key field is 15 characters wide and ends just before the chunk at byte 27. It
    // holds the kind letter followed by the resource number, padded with blanks.
    EXPECT_EQ(satz("P.BMF", h, 128).text(12, 15), "AZ1            ");
    BMA b;
    b.setKey("Z1");
    EXPECT_DOUBLE_EQ(f.Pr1(), 80);
    EXPECT_DOUBLE_EQ(f.BKo(), 60);
}

}  // namespace
}  // namespace bau::test
