// KALK, the cursor over the sheet of the current position.

#include "tests/k7/k7_fixture.h"

namespace bau::test {
namespace {

namespace L = layout::LVSatz;

// Drives the cursor KALK over two positions, A with five mason lines and B with one brick line.
// The lines sit in one shared store, LVK7Zeilen(), where element 0 holds the sums and the lines
// start at 1, so a cursor whose Rec() is 0 reads the sums. LV::setKey picks the position, the next
// KALK call loads its sheet, and LV::DBPut writes edited lines back. The tests edit through KALK,
// look into the store, and move to another position and back to see what was really saved.
class Kalk : public K7Test {
protected:
    void SetUp() override {
        K7Test::SetUp();
        anlegen({"A", "B"});
        std::vector<K7Zeile> lines;
        for (int i = 1; i <= 5; ++i) lines.push_back(line("LMAURER", std::to_string(i)));
        sheet("A", lines);  // 40, 80, ... 200: 600 in column 1
        sheet("B", {line("MZIEGEL", "100")});
        // The tests start on A with an empty message list, so a later reported() can only match
        // what the test itself caused.
        lv_.setKey("A");
        meldungen_.clear();
    }
    std::vector<double> ergs() const {
        std::vector<double> out;
        const K7Zeilen& s = LVK7Zeilen();
        for (int i = 1; i <= s.anzahl; ++i) out.push_back(s.zeilen[std::size_t(i)].Erg);
        return out;
    }
    // Reads the first block number of a sheet from the stored position record; A is record 41 and
    // B is record 42.
    int32_t head(int32_t r) const { return position(r).int32(L::sheetHead.pos); }

    LV lv_;
};

TEST_F(Kalk, MovesPastTheEndsLeaveNoLineAndReadTheSums) {
    KALK k;
    EXPECT_EQ(k.Rec(), 0);
    EXPECT_DOUBLE_EQ(k.Pr1(), 600);
    k.MoveLast();
    EXPECT_EQ(k.Rec(), 5);
    EXPECT_DOUBLE_EQ(k.Pr1(), 200);
    k.MoveNext();
    EXPECT_EQ(k.Eof(), -1);
    EXPECT_EQ(k.Bof(), -1);
    EXPECT_EQ(k.Rec(), 0);
    EXPECT_TRUE(reported(99003, "KALK:Move"));
    EXPECT_DOUBLE_EQ(k.Pr1(), 600);
    EXPECT_DOUBLE_EQ(k.Ko0(), 450);
    k.MoveFirst();
    k.MovePrevious();
    EXPECT_EQ(k.Eof(), 0);
    EXPECT_EQ(k.Bof(), -1);
}

TEST_F(Kalk, RecIsHeldToTheLines) {
    KALK k;
    struct Case {
        int16_t set;
        int16_t rec;
    };
    for (const Case c : {Case{0, 1}, Case{-4, 1}, Case{3, 3}, Case{1000, 5}}) {
        k.setRec(c.set);
        EXPECT_EQ(k.Rec(), c.rec) << c.set;
        EXPECT_EQ(k.Eof(), 0) << c.set;
    }
    lv_.setKey("B");
    k.MoveFirst();
    k.DBDelete();
    meldungen_.clear();
    k.setRec(3);
    EXPECT_EQ(k.Rec(), 0);
    EXPECT_TRUE(reported(99003, "KALK:Move"));
}

TEST_F(Kalk, AMoveEvaluatesTheLineItLandsOn) {
    KALK k;
    k.setRec(2);
    k.setBNr("MZIEGEL und noch viel mehr");
    // The number field holds 15 characters, and the rest of the text is cut off.
    EXPECT_EQ(k.BNr(), "MZIEGEL und noc");
    EXPECT_DOUBLE_EQ(k.Pr1(), 80);  // not evaluated yet
    std::vector<double> ergSeen;
    const auto rule = [&](char, int16_t, K7Zeile& z, double, std::string&) {
        ergSeen.push_back(k7Rechenzustand().KALKZeilenErg);
        z.Pr[1] = z.Erg * 0.5;
    };
    setBMZeileRechnen(rule);
    k.MoveNext();
    k.MovePrevious();
    EXPECT_DOUBLE_EQ(k.Pr1(), 1);
    EXPECT_EQ(ergSeen, (std::vector<double>{3, 2}));
    EXPECT_EQ(k7Rechenzustand().KALKZeilenErg, 0);
    k.setRec(0);
    k.MovePrevious();
    EXPECT_DOUBLE_EQ(k.Pr1(), 0.5 + 1 + 1.5 + 160 + 200);
}

TEST_F(Kalk, InsertPutsABlankLineAfterTheCurrentOne) {
    KALK k;
    k.setRec(3);
    k.DBInsert();
    EXPECT_EQ(k.Anz(), 6);
    EXPECT_EQ(k.Rec(), 4);
    EXPECT_EQ(k.BNr(), std::string(15, ' '));
    EXPECT_EQ(k.Erg(), 0);
    EXPECT_EQ(ergs(), (std::vector<double>{1, 2, 3, 0, 4, 5}));
    EXPECT_DOUBLE_EQ(k.Pr0(), 0);
    EXPECT_EQ(k.BPr(), 0);
    // A blank line adds nothing, so the sums stay as they were without any recomputation.
    EXPECT_DOUBLE_EQ(LVK7Zeilen().zeilen[0].Pr[1], 600);
    // Without a current line the new line becomes line 1.
    k.MoveLast();
    k.MoveNext();
    k.DBInsert();
    EXPECT_EQ(k.Rec(), 1);
    EXPECT_EQ(ergs().front(), 0);
}

TEST_F(Kalk, ASheetTakesAtMost499Lines) {
    KALK k;
    while (k.Anz() < 498) k.DBInsert();
    k.DBInsert();
    EXPECT_EQ(k.Anz(), 499);
    const std::vector<K7Zeile> before = LVK7Zeilen().zeilen;
    const int16_t rec = k.Rec();
    k.DBInsert();
    EXPECT_TRUE(reported(99008, "KALK:DBInsert"));
    EXPECT_EQ(k.Anz(), 499);
    EXPECT_EQ(k.Rec(), rec);
    EXPECT_EQ(LVK7Zeilen().zeilen, before);
}

TEST_F(Kalk, DeleteMovesTheFollowingLinesUpAndTakesTheLineOutOfTheSums) {
    KALK k;
    k.setRec(2);
    k.DBDelete();
    EXPECT_EQ(k.Anz(), 4);
    EXPECT_EQ(k.Rec(), 2);
    EXPECT_EQ(k.Erg(), 3);
    EXPECT_EQ(ergs(), (std::vector<double>{1, 3, 4, 5}));
    k.setRec(0);
    k.MovePrevious();  // no current line: the sums
    EXPECT_DOUBLE_EQ(k.Pr1(), 520);
    EXPECT_DOUBLE_EQ(k.BKo(), 390);
    EXPECT_DOUBLE_EQ(k.PrHr(), 13);
    k.setRec(1);
    // DBInit blanks the line but keeps it in the sheet. Its 40 leave the sums, 520 - 40 = 480,
    // while the line count stays 4.
    k.DBInit();
    EXPECT_EQ(k.Erg(), 0);
    EXPECT_EQ(k.BNr(), std::string(15, ' '));
    k.MovePrevious();
    EXPECT_DOUBLE_EQ(k.Pr1(), 480);
    EXPECT_DOUBLE_EQ(k.BPr(), 480);
    EXPECT_DOUBLE_EQ(k.Pr0(), 480);

    k.MoveLast();
    k.MoveNext();
    meldungen_.clear();
    k.DBDelete();
    EXPECT_TRUE(reported(99003, "KALK:DBDelte"));
    EXPECT_EQ(k.Anz(), 4);
    for (int i = 0; i < 4; ++i) {
        k.setRec(1);
        k.DBDelete();
    }
    EXPECT_EQ(k.Anz(), 0);
    EXPECT_EQ(k.Rec(), 0);
    EXPECT_EQ(k.Eof(), -1);
    EXPECT_EQ(k.Bof(), -1);
    EXPECT_TRUE(reported(99013, "KALK:DBDelte"));
    // Removing the last line also resets element 0, so no remainder of the sums can show up in an
    // empty sheet.
    EXPECT_EQ(LVK7Zeilen().zeilen[0], K7Zeile{});
}

TEST_F(Kalk, LineAmountsReadRoundedToTheSheetsDecimals) {
    struct Case {
        double BPr;
        double read;
    };
    KALK k;
    k.setRec(1);
    for (const Case c : {Case{12.3449, 12.34}, Case{12.345, 12.35}, Case{-0.004, -0.0}}) {
        // The amount goes straight into the store after the move, because another move would
        // evaluate the line and overwrite it. The fixture sets two decimals; the stored value
        // keeps its full precision and only the getter rounds.
        LVK7Zeilen().zeilen[1].BPr = c.BPr;
        LVK7Zeilen().zeilen[1].BKo = c.BPr;
        EXPECT_DOUBLE_EQ(k.BPr(), c.read) << c.BPr;
        EXPECT_DOUBLE_EQ(k.BKo(), c.read) << c.BPr;
    }
}

TEST_F(Kalk, EveryMemberReadsTheSheetOfThePositionMovedTo) {
    KALK k;
    EXPECT_DOUBLE_EQ(k.Pr1(), 600);
    k.setRec(2);
    lv_.setKey("B");
    // A getter first: it loads B's sheet, and no line is current.
    EXPECT_DOUBLE_EQ(k.Pr1(), 50);
    EXPECT_EQ(k.Rec(), 0);
    EXPECT_EQ(k.Anz(), 1);
    lv_.setKey("A");
    // The load drops the old cursor position. Without a current line the setter must write
    // nothing, or the text would land in element 0 among the sums.
    k.setBNr("T");  // no current line after the load: changes nothing
    EXPECT_EQ(k.Anz(), 5);
    EXPECT_EQ(LVK7Zeilen().zeilen[0].BNr.str(), std::string(15, ' '));
    lv_.setKey("B");
    k.DBDelete();
    EXPECT_EQ(k.Anz(), 1);
    EXPECT_TRUE(reported(99003, "KALK:DBDelte"));
}

TEST_F(Kalk, APrintNoteMovesWithItsLine) {
    KALK k;
    // Counting the lines first loads the sheet, so the note is set on loaded lines and not
    // replaced by a later load.
    ASSERT_EQ(k.Anz(), 5);
    LVK7Zeilen().zeilen[2].SPtr = 4711;
    k.setRec(1);
    k.DBInsert();  // the noted line is now line 3
    k.MoveFirst();
    k.DBDelete();  // and line 2 again
    k.setRec(1);
    k.DBInsert();  // and line 3
    lv_.DBPut();
    // Going to B and back makes the cursor read A from the file again, so the note is checked as
    // saved and not as left in memory.
    lv_.setKey("B");
    lv_.setKey("A");
    ASSERT_EQ(k.Anz(), 6);
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(LVK7Zeilen().zeilen[std::size_t(i)].SPtr, i == 3 ? 4711 : 0) << i;
}

TEST_F(Kalk, AnEmptiedSheetIsSavedEmpty) {
    ASSERT_GE(head(41), 2);
    KALK k;
    while (k.Anz() > 0) {
        k.setRec(1);
        k.DBDelete();
    }
    lv_.DBPut();
    // With no lines left the position's head becomes 0, so the next load finds no chain and shows
    // an empty sheet.
    EXPECT_EQ(head(41), 0);
    lv_.setKey("B");
    lv_.setKey("A");
    EXPECT_EQ(k.Anz(), 0);
    EXPECT_EQ(k.Pr1(), 0);
    // A position whose sheet was never read keeps its head.
    const int32_t b = head(42);
    lv_.setKey("B");
    lv_.setKTx("neu");
    lv_.DBPut();
    EXPECT_EQ(head(42), b);
}

TEST_F(Kalk, EditedLinesAreNeverSavedUnderAnotherPosition) {
    const int32_t a = head(41), b = head(42);
    const std::string pk7 = bytes("P.PK7");
    KALK k;
    k.setRec(1);
    k.DBDelete();
    LV other;
    other.setKey("B");  // replaces the shared record: the edits are gone
    other.setKTx("anders");
    other.DBPut();
    meldungen_.clear();
    // The shared record now belongs to the other object, so this save is refused. Otherwise A's
    // shortened sheet could end up under B; the unchanged heads and file bytes show that no line
    // was written.
    lv_.DBPut();  // the record is no longer this object's
    EXPECT_TRUE(reported(99003, "LV:DBPut"));
    EXPECT_EQ(head(41), a);
    EXPECT_EQ(head(42), b);
    EXPECT_EQ(bytes("P.PK7"), pk7);
    other.setKey("A");
    EXPECT_EQ(k.Anz(), 5);
    other.setKey("B");
    EXPECT_EQ(k.Anz(), 1);
}

TEST_F(Kalk, AProtectedSheetIsNotSaved) {
    const int32_t before = head(41);
    KALK k;
    k.setRec(1);
    k.DBDelete();
    lv_.setKA_Geschuetzt(1);
    lv_.DBPut();
    EXPECT_EQ(head(41), before);
    // Setting the key again reads the stored sheet and discards the deletion made in memory, so
    // all five lines are back.
    lv_.setKey("A");
    EXPECT_EQ(k.Anz(), 5);
}

}  // namespace
}  // namespace bau::test
