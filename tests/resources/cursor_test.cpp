// Positioning, insert and delete of the four resource classes: one table of
// kinds, each case run over all of them.

#include "base/date_text.h"
#include "tests/resources/resource_fixture.h"

#include <functional>

namespace bau::test {
namespace {

// What differs between the classes as far as these tests see it: the file extension, a factory,
// and the source names expected in messages for moving, deleting and inserting. The fourth
// character of the extension, "L" in ".BML", is also the type letter in the first byte of a
// record.
struct Kind {
    const char* ext;
    std::function<std::unique_ptr<ResourceCursor>()> make;
    const char* move;
    const char* del;
    const char* insert;
};

// The source names are compared letter by letter with those reported, so they stand here exactly
// as the classes spell them, "DBDelte" included. BML alone reports "DBMove" and "DBDelete".
const Kind kKinds[] = {
    {".BML", [] { return std::make_unique<BML>(); }, "BML:DBMove", "BML:DBDelete", "BML:DBInsertKey"},
    {".BMM", [] { return std::make_unique<BMM>(); }, "BMM:Move", "BMM:DBDelte", "BMM:DBInsertKey"},
    {".BMG", [] { return std::make_unique<BMG>(); }, "BMG:Move", "BMG:DBDelte", "BMG:DBInsertKey"},
    {".BMA", [] { return std::make_unique<BMA>(); }, "BMA:Move", "BMA:DBDelte", "BMA:DBInsertKey"},
};

using Cursors = ResourceTest;

TEST_F(Cursors, EmptyFile) {
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.ext);
        // The message list is shared by all rounds of the loop and must start empty for each kind,
        // or the exact comparison at the end would count the messages of the kind before.
        meldungen_.clear();
        auto c = k.make();
        c->MoveFirst();
        EXPECT_EQ(c->Eof(), -1);
        EXPECT_EQ(c->Bof(), -1);
        c->MoveLast();
        EXPECT_EQ(c->Eof(), 0);  // the count (1) is below the first record
        EXPECT_EQ(c->Bof(), -1);
        EXPECT_EQ(c->Anz(), 0);
        EXPECT_EQ(c->Rec(), 0);
        c->setKey("X");
        EXPECT_EQ(c->Eof(), -1);
        // MoveFirst, MoveLast and setKey each find no record and each report it once, under the
        // name of the move, even for the key seek.
        EXPECT_EQ(meldungen_, (std::vector<Meldung>(3, {99003, k.move, "Ungültige Datensatznummer"})));
    }
}

TEST_F(Cursors, MovesClampingAndKeySeek) {
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.ext);
        auto c = k.make();
        fill(*c, {"B", "D", "F"});
        meldungen_.clear();
        EXPECT_EQ(c->Anz(), 3);

        struct Step {
            std::function<void(ResourceCursor&)> act;
            const char* nr;  // nullptr: no record
            int16_t eof, bof;
        };
        // The order matters, as each step starts where the one before left the cursor. MoveNext
        // from "F" leaves no record, so the MovePrevious after it starts from none and does not
        // return to "F".
        const Step steps[] = {
            {[](ResourceCursor& r) { r.MoveFirst(); }, "B", 0, 0},
            {[](ResourceCursor& r) { r.MoveNext(); }, "D", 0, 0},
            {[](ResourceCursor& r) { r.MoveLast(); }, "F", 0, 0},
            {[](ResourceCursor& r) { r.MoveNext(); }, nullptr, -1, -1},      // beyond the last: both flags
            {[](ResourceCursor& r) { r.MovePrevious(); }, nullptr, 0, -1},   // from no record: none either
            {[](ResourceCursor& r) { r.setRec(0); }, "B", 0, 0},             // Rec 0 or below: the first
            {[](ResourceCursor& r) { r.setRec(-7); }, "B", 0, 0},
            {[](ResourceCursor& r) { r.setRec(99); }, "F", 0, 0},            // beyond Anz: the last
            {[](ResourceCursor& r) { r.setRec(2147483647); }, "F", 0, 0},
            {[](ResourceCursor& r) { r.setRec(2); }, "D", 0, 0},
            {[](ResourceCursor& r) { r.MovePrevious(); }, "B", 0, 0},
            {[](ResourceCursor& r) { r.MovePrevious(); }, nullptr, 0, -1},   // before the first
            {[](ResourceCursor& r) { r.setKey("c"); }, "D", 0, 0},           // between two: the greater
            {[](ResourceCursor& r) { r.setKey("  f "); }, "F", 0, 0},        // trimmed and upper-cased
            {[](ResourceCursor& r) { r.setKey("A"); }, "B", 0, 0},
            {[](ResourceCursor& r) { r.setKey("Z"); }, nullptr, -1, -1},     // greater than all
        };
        int failures = 0;
        for (const Step& s : steps) {
            s.act(*c);
            if (s.nr) {
                EXPECT_EQ(RTrim(c->Nr()), s.nr);
                // Nr is padded with blanks to 14 characters, so it is trimmed for the comparison
                // with the short number; Key must equal the padded form.
                EXPECT_EQ(c->Key(), c->Nr());
            } else {
                ++failures;
                EXPECT_EQ(c->Rec(), 0);
                EXPECT_EQ(c->Nr(), std::string(14, ' '));  // cleared
            }
            EXPECT_EQ(c->Eof(), s.eof);
            EXPECT_EQ(c->Bof(), s.bof);
        }
        // One message for each step that ends without a record, four in this table; clamped
        // positions such as 99 or -7 report nothing.
        EXPECT_EQ(int(meldungen_.size()), failures);
        // Having lost its record in the last step, the cursor can still be positioned again by
        // number.
        c->setRec(2);
        EXPECT_EQ(c->Rec(), 2);
    }
}

TEST_F(Cursors, InsertKeepsTheFileSortedAndRefusesAnExistingNumber) {
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.ext);
        auto c = k.make();
        fill(*c, {"M", "C", "x"});
        EXPECT_EQ(numbers(k.ext), (std::vector<std::string>{"C", "M", "X"}));
        // The header is record 1, so three data records end at 4. Rec counts without it: "M", the
        // second data record, has Rec 2 but is record 3 of the file.
        EXPECT_EQ(lastRecord(k.ext), 4);
        meldungen_.clear();

        std::string nr = "m";
        c->DBInsertKey(nr);
        // The caller's string is changed even when the insert is refused: "m" comes back
        // upper-cased and padded to 14 characters.
        EXPECT_EQ(nr, "M             ");
        EXPECT_EQ(meldungen_, (std::vector<Meldung>{{990072, k.insert, "Key bereits vorhanden"}}));
        EXPECT_EQ(numbers(k.ext), (std::vector<std::string>{"C", "M", "X"}));
        EXPECT_EQ(c->Rec(), 2);  // on the existing record, shown as it is stored
        EXPECT_EQ(RTrim(c->Bez()), "Bez M");
        EXPECT_EQ(c->Txt(), "Text M");

        meldungen_.clear();
        // A number of blanks only counts as empty. It has a message number of its own, and the
        // last record staying at 4 shows that nothing was appended.
        nr = "   ";
        c->DBInsertKey(nr);
        EXPECT_EQ(meldungen_, (std::vector<Meldung>{{990073, k.insert, "Key darf nicht leer sein"}}));
        EXPECT_EQ(lastRecord(k.ext), 4);
    }
}

TEST_F(Cursors, DeleteMovesToTheFollowingOrLastRecordAndReportsTheLastOne) {
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.ext);
        auto c = k.make();
        fill(*c, {"A", "B", "C"});
        meldungen_.clear();
        // From "A", "B", "C": deleting "B" moves on to "C"; deleting "C", which has no follower,
        // falls back to "A"; deleting "A" leaves only the header, hence last record 1. Only this
        // last delete sends a message.
        c->setKey("B");
        c->DBDelete();
        EXPECT_EQ(RTrim(c->Nr()), "C");
        c->DBDelete();  // the last: the new last record
        EXPECT_EQ(RTrim(c->Nr()), "A");
        EXPECT_EQ(meldungen_.size(), 0u);
        c->DBDelete();  // the only one
        EXPECT_EQ(c->Eof(), -1);
        EXPECT_EQ(c->Bof(), -1);
        EXPECT_EQ(c->Rec(), 0);
        EXPECT_EQ(lastRecord(k.ext), 1);
        EXPECT_EQ(meldungen_, (std::vector<Meldung>{{99013, k.del, "Der letzte Datensatz wurde gelöscht."}}));
        meldungen_.clear();
        // Without a current record both calls report 99003 and return normally; no error is
        // raised.
        c->DBDelete();
        c->DBPut();
        EXPECT_EQ(meldungen_.size(), 2u);
        EXPECT_EQ(meldungen_[0].nr, 99003);
        EXPECT_EQ(meldungen_[0].quelle, k.del);
        EXPECT_EQ(meldungen_[1].nr, 99003);
    }
}

TEST_F(Cursors, NewRecordsAreClearedRecordsWithTheNumberDateAndUser) {
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.ext);
        auto c = k.make();
        einstellungen().glUsr = "HUBER";  // after the start-up of the object, which reads the settings
        std::string nr = "r-17";
        c->DBInsertKey(nr);
        // The header is record 1, so the first record inserted into an empty file is record 2.
        const Record r = record(k.ext, 2);
        ASSERT_EQ(r.length(), 220u);
        // Positions count from 1 and the fields follow each other without a gap up to 110: 2 + 14
        // = 16, 16 + 2 = 18, 18 + 44 = 62, then 64, 70, 74 and 74 + 36 = 110. From there on BMA
        // differs from the other three.
        EXPECT_EQ(r.text(1, 1), std::string(1, k.ext[3]));
        EXPECT_EQ(r.text(2, 14), "R-17          ");
        EXPECT_EQ(r.text(16, 2), "  ");
        EXPECT_EQ(r.text(18, 44), std::string(44, ' '));  // Bez, EH
        EXPECT_EQ(r.int16(62), todayDayNumber());
        EXPECT_EQ(r.text(64, 6), "HUBER ");
        EXPECT_EQ(r.text(70, 4), std::string(4, '\0'));  // KzBits
        EXPECT_EQ(r.text(74, 36), std::string(36, '\0'));  // quantities, heads, reserved
        if (k.ext[3] == 'A') {
            EXPECT_EQ(r.text(110, 4), "    ");
            // 114 + 107 - 1 = 220, so this reaches the last byte of the record.
            EXPECT_EQ(r.text(114, 107), std::string(107, '\0'));
        } else {
            // These three 16-bit fields start at -1 and not at 0, unlike the number fields around
            // them.
            for (int pos : {110, 112, 114}) EXPECT_EQ(r.int16(pos), -1) << pos;
            EXPECT_EQ(r.int32(116), 0);  // KoA, WGr
        }
        EXPECT_EQ(r.text(220, 1), std::string(1, '\0'));
    }
}

TEST_F(Cursors, ClosedProjectOrForeignRecordLengthRaisesAndWritesNothing) {
    BML c;
    fill(c, {"A"});
    c.MoveFirst();
    // The cursor was on a record when the project closed, so both calls must fail on the closed
    // file and not for want of a record.
    prj_->DBClose();
    EXPECT_EQ(raisedError([&] { c.DBPut(); }), err::kBadFileNumber);
    std::string nr = "B";
    EXPECT_EQ(raisedError([&] { c.DBInsertKey(nr); }), err::kBadFileNumber);

    // A labour file whose header gives another record length.
    Record kopf = record(".BML", 1);
    // Only the length given in the header changes, from 220 to 128; the file itself is still
    // written in records of 220 bytes.
    kopf.setInt16(11, 128);
    schreiben("P.BML", 1, 220, kopf);
    // Taken after the header was changed, so the comparison at the end covers just the refused
    // calls.
    const std::string before = bytes("P.BML");
    std::string name = "P";
    // Opening the project still succeeds with the odd header; the error comes only when the
    // cursor, the same object as before the close, next uses the file.
    ASSERT_EQ(oeffnen(*prj_, name), Variant(int16_t(-1)));
    EXPECT_EQ(raisedError([&] { c.MoveFirst(); }), err::kBadRecordLength);
    EXPECT_EQ(raisedError([&] { c.DBInsertKey(nr); }), err::kBadRecordLength);
    EXPECT_EQ(bytes("P.BML"), before);
}

}  // namespace
}  // namespace bau::test
