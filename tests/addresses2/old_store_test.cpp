// The older address store: ADR over "STAMM___.OFA" and "STAMM___.OFF", and
// ADRF over the apartment's contact-person table.

#include "addresses/engine_support.h"
#include "addresses/old_store.h"
#include "base/strings.h"
#include "core/automation_error.h"
#include "records/record_clearing.h"
#include "records/channels.h"
#include "records/file_kinds.h"
#include "tests/addresses/address_fixture.h"
#include "tests/support/forked.h"

#include <algorithm>
#include <chrono>
#include <fstream>

namespace bau::test {
namespace {

// Drives the address store through ADR and checks the outcome mostly in the raw bytes of
// "STAMM___.OFA", which the helpers cut into slots of 520 bytes. Two slots stand before the first
// address, so the address with Rec 1 lies in slot 3. The contact persons sit in one table shared
// by the ADRF objects: moving an ADR loads it, DBPut stores it with the address. Tests that need
// another user insert through a second object while the first keeps its cursor. Errors are
// compared through reports_ and message boxes through dialogs_.
class OldStore : public AddressTest {
protected:
    std::string ofa() const { return bytes("STAMM___.OFA"); }
    // Slots count from 1, so slot 3 starts at byte 1040. A slot just past the end comes back
    // empty; one further on makes substr throw std::out_of_range.
    std::string slot(int32_t nr) const { return ofa().substr(std::size_t(nr - 1) * 520, 520); }
    std::vector<std::string> numbers() const {
        const std::string f = ofa();
        std::vector<std::string> out;
        // Addresses begin at byte 1040. The bound asks only for the 502 record bytes, so a last
        // slot without its 18 trailing bytes would still be counted.
        for (std::size_t at = 2 * 520; at + 502 <= f.size(); at += 520) out.push_back(Trim(f.substr(at, 10)));
        return out;
    }
    // Inserts the numbers through an object of its own.
    void insert(const std::vector<std::string>& nrs) {
        ADR a;
        a.DBOpen();
        // The loop copies each number because DBInsertKey changes its argument to upper case.
        for (std::string nr : nrs) a.DBInsertKey(nr);
    }
    // Writes bytes into the store file at a 1-based position.
    void poke(int64_t pos, const std::string& data) {
        // Opening with in and out together keeps the present contents, but fails if the file does
        // not exist, so the store must have been created before.
        std::fstream f(adr_.path() / "STAMM___.OFA", std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(pos - 1);
        f.write(data.data(), std::streamsize(data.size()));
    }
    // Adds persons after the current one of the table.
    static void addPersons(const std::vector<std::string>& names) {
        ADRF f;
        // DBInsert puts the new person after the current one, so starting from the last keeps the
        // given order. The cursor then stands on the new person, which is the one setName fills.
        f.MoveLast();
        for (const std::string& n : names) {
            f.DBInsert();
            f.setName(n);
        }
    }
    static std::vector<std::string> persons() {
        ADRF f;
        std::vector<std::string> out;
        // MoveNext on the last person stays there and only sets Eof, so Eof has to be tested
        // before the name is read; otherwise the last name would be added again and again. The
        // test of Anz ends the loop at once for an empty table. The walk moves the shared cursor,
        // so a caller sets its position again afterwards.
        for (f.MoveFirst(); f.Anz() > 0; f.MoveNext()) {
            if (f.Eof()) break;
            out.push_back(f.Name());
        }
        return out;
    }
};

TEST_F(OldStore, InsertKeepsTheNumbersInOrderInClearedSlots) {
    ADR a;
    a.DBOpen();
    for (std::string nr : {"meier", "abel", "zorn"}) {
        // DBInsertKey writes the upper-case form back into nr, so the given text is kept for the
        // comparison.
        const std::string given = nr;
        a.DBInsertKey(nr);
        EXPECT_EQ(nr, UCase(given));
        EXPECT_EQ(Trim(a.Key()), nr);
    }
    // The numbers were inserted out of order; the store sorts them, with ABEL in slot 3, MEIER in
    // 4 and ZORN in 5.
    EXPECT_EQ(numbers(), (std::vector<std::string>{"ABEL", "MEIER", "ZORN"}));
    EXPECT_EQ(a.Anz(), 3);
    // Two leading slots and three addresses make 5 * 520 = 2600 bytes, so the last slot is written
    // in its full length too.
    EXPECT_EQ(ofa().size(), std::size_t(5 * 520));

    // A cleared ADRSatz with the number, the rest of the slot NUL.
    Record expected(std::size_t(502));
    ADRSatzLeeren(expected);
    expected.setText(layout::ADRSatz::Nr, "MEIER");
    EXPECT_EQ(slot(4).substr(0, 502), expected.bytes());
    EXPECT_EQ(slot(4).substr(502), std::string(18, '\0'));

    // A number already there: message 18990, the cursor on the first one.
    std::string again = "Meier";
    // The cursor leaves MEIER first, so that finding it there again shows that DBInsertKey moved
    // it.
    a.MoveFirst();
    a.DBInsertKey(again);
    EXPECT_EQ(Trim(a.Key()), "MEIER");
    EXPECT_EQ(a.Rec(), 2);
    EXPECT_EQ(a.Anz(), 3);
    ASSERT_EQ(dialogs_->messageBoxes().size(), 1u);
    EXPECT_NE(dialogs_->messageBoxes()[0].text.find("MEIER"), std::string::npos);
}

TEST_F(OldStore, PutWritesTheFieldsAtTheirPlacesAndCarriesTheRest) {
    insert({"MEIER"});
    // Bytes no property exposes, and the end of the slot, stay as stored.
    poke(2 * 520 + 315, std::string(75, 'x'));
    // poke counts from 1 and substr from 0: position 464 here is offset 463 in the checks below.
    // The bytes must be in the file before the object moves to the record, since DBPut carries
    // along what was read.
    poke(2 * 520 + 464, "ABCDEFGHIJKL");
    poke(2 * 520 + 503, std::string(18, 'z'));
    ADR a;
    a.DBOpen();
    a.MoveFirst();
    a.setNam1("Meier & Söhne");
    a.setOrt("Wien");
    a.setEmail(std::string(40, 'e'));  // cut to 30
    // Field 10 starts at offset 389 + 9 * 6 = 443 and is six bytes wide, so "789" is cut off and
    // must not run into the bytes behind it.
    a.setBr(10, "123456789");
    a.DBPut();
    const std::string s = slot(3);
    EXPECT_EQ(s.substr(47, 30), fitted("Meier & Söhne", 30));
    EXPECT_EQ(s.substr(164, 30), fitted("Wien", 30));
    EXPECT_EQ(s.substr(284, 30), std::string(30, 'e'));
    EXPECT_EQ(s.substr(389 + 54, 6), "123456");
    EXPECT_EQ(s.substr(314, 75), std::string(75, 'x'));
    EXPECT_EQ(s.substr(463, 12), "ABCDEFGHIJKL");
    EXPECT_EQ(s.substr(502), std::string(18, 'z'));
    // Texts read back untrimmed.
    EXPECT_EQ(a.Ort(), fitted("Wien", 30));
    EXPECT_TRUE(reports_.empty());
}

TEST_F(OldStore, MovesClampAndSetTheirFlags) {
    insert({"ALPHA", "BETA", "GAMMA"});
    ADR a;
    a.DBOpen();
    // The steps run in this order on one object, and each starts where the one before left the
    // cursor. Inserting or moving a step changes what the later ones must expect.
    struct Step {
        const char* what;
        std::function<void(ADR&)> move;
        const char* key;
        int32_t rec;
        bool eof, bof;
    } steps[] = {
        {"MoveFirst", [](ADR& c) { c.MoveFirst(); }, "ALPHA", 1, false, true},
        {"MovePrevious before the start", [](ADR& c) { c.MovePrevious(); }, "ALPHA", 1, false, true},
        {"MoveNext", [](ADR& c) { c.MoveNext(); }, "BETA", 2, false, false},
        {"MoveLast", [](ADR& c) { c.MoveLast(); }, "GAMMA", 3, false, false},
        {"MoveNext past the end", [](ADR& c) { c.MoveNext(); }, "GAMMA", 3, true, false},
        {"Rec beyond Anz", [](ADR& c) { c.setRec(40); }, "GAMMA", 3, false, false},
        {"Rec 2", [](ADR& c) { c.setRec(2); }, "BETA", 2, false, false},
        {"Rec 0", [](ADR& c) { c.setRec(0); }, "ALPHA", 1, false, true},
        {"Key, any case and blanks", [](ADR& c) { c.setKey(" gamma "); }, "GAMMA", 3, false, false},
        {"Key absent between", [](ADR& c) { c.setKey("b"); }, "BETA", 2, false, false},
        {"Key absent past the last", [](ADR& c) { c.setKey("ZZZ"); }, "GAMMA", 3, true, false},
    };
    // A move past an end stays on the nearest address. MoveNext from GAMMA keeps Rec 3 and sets
    // Eof; setRec(40) is clamped to 3 as well but clears Eof. An absent key lands on the next
    // higher number: "b" gives BETA, while "ZZZ" has none above it and stays on GAMMA with Eof
    // set.
    for (const Step& s : steps) {
        s.move(a);
        EXPECT_EQ(Trim(a.Key()), s.key) << s.what;
        EXPECT_EQ(a.Rec(), s.rec) << s.what;
        EXPECT_EQ(a.Eof(), s.eof) << s.what;
        EXPECT_EQ(a.Bof(), s.bof) << s.what;
    }
    EXPECT_TRUE(reports_.empty());
}

TEST_F(OldStore, AnEmptyStoreMovesToBothEndsAndRefusesPutAndDelete) {
    ADR a;
    a.DBOpen();
    a.MoveFirst();
    EXPECT_TRUE(a.Eof());
    EXPECT_TRUE(a.Bof());
    EXPECT_EQ(a.Anz(), 0);
    // This object has no current address, so both calls report 99003. Comparing the whole of
    // reports_ also shows that moving in the empty store reported nothing.
    ADR b;
    b.DBOpen();
    b.DBPut();
    b.DBDelete();
    EXPECT_EQ(reports_, (std::vector<Reported>{{99003, "ADR:DBPut"}, {99003, "ADR:DBDelete"}}));
}

TEST_F(OldStore, TheRemarkIsReadAnewAndKeptWhenNotSet) {
    insert({"MEIER"});
    ADR a;
    a.DBOpen();
    a.MoveFirst();
    a.setAnm(std::string(300, 'r'));
    a.DBPut();
    a.MoveFirst();
    a.DBPut();  // the remark Move loaded goes back as it was
    EXPECT_EQ(a.Anm(), std::string(300, 'r'));
    a.setAnm("neu");
    EXPECT_EQ(a.Anm(), std::string(300, 'r'));  // read anew: the value set is gone
    // Nothing may read Anm between this line and DBPut, or the stored text would take the place of
    // the new one again.
    a.setAnm("neu");
    a.DBPut();
    // A second object reads the remark from the store, so the result does not depend on what the
    // first still holds.
    ADR b;
    b.DBOpen();
    b.MoveFirst();
    EXPECT_EQ(b.Anm(), "neu");
}

TEST_F(OldStore, ARemarkTooLongKeepsThePreviousHead) {
    insert({"MEIER"});
    ADR a;
    a.DBOpen();
    a.MoveFirst();
    a.setAnm("kurz");
    a.DBPut();
    const int32_t head = a.record().int32(layout::ADRSatz::remarkHead.pos);
    // A head above 1 shows that a remark was really stored; with an unset head the comparison
    // after the second put would prove nothing.
    ASSERT_GT(head, 1);
    // This makes 235001 characters. The put must refuse the remark before it changes the stored
    // head, otherwise "kurz" could no longer be reached.
    a.setAnm(std::string(1000 * 235 + 1, 'x'));
    a.DBPut();
    EXPECT_EQ(Record(slot(3)).int32(layout::ADRSatz::remarkHead.pos), head);
    ASSERT_FALSE(dialogs_->messageBoxes().empty());  // 18995 was shown
    ADR b;
    b.DBOpen();
    b.MoveFirst();
    EXPECT_EQ(b.Anm(), "kurz");
}

TEST_F(OldStore, PersonsAreWrittenAsNumberedEntriesAndLoadedTrimmed) {
    insert({"MEIER"});
    ADR a;
    a.DBOpen();
    a.MoveFirst();
    addPersons({"  Anna ", "Bert", "Carla"});
    ADRF f;
    f.setRec(3);
    f.setTel1("0664 1");
    a.DBPut();
    // Moving loads the table anew from the store. Names come back trimmed, while Tel1 keeps its
    // full 20 characters.
    a.MoveFirst();
    EXPECT_EQ(persons(), (std::vector<std::string>{"Anna", "Bert", "Carla"}));
    f.setRec(3);
    EXPECT_EQ(f.Tel1(), fitted("0664 1", 20));
    // Three "A" blocks in the side file, entries numbered 1, 2, 3.
    const std::string off = bytes("STAMM___.OFF");
    std::vector<int16_t> entryNumbers;
    // The side file is read in blocks of 256 bytes, without the first. In an "A" block the address
    // number takes offsets 11 to 20 and the entry of 120 bytes starts at 21. The entry numbers are
    // collected in file order, so the comparison checks that order too.
    for (std::size_t at = 256; at + 256 <= off.size(); at += 256) {
        if (off[at + 10] != 'A') continue;
        EXPECT_EQ(off.substr(at + 11, 10), fitted("MEIER", 10));
        Record entry(off.substr(at + 21, 120));
        entryNumbers.push_back(entry.int16(12));
        EXPECT_EQ(entry.bytes().substr(0, 11), std::string(11, '\0'));
    }
    EXPECT_EQ(entryNumbers, (std::vector<int16_t>{1, 2, 3}));
}

TEST_F(OldStore, TwoObjectsMovingInTurnNeverWriteEachOthersPersons) {
    insert({"MEIER", "HUBER"});
    {
        ADR setup;
        setup.DBOpen();
        setup.setKey("MEIER");
        addPersons({"Maria"});
        setup.DBPut();
        setup.setKey("HUBER");
        addPersons({"Hans", "Heidi"});
        setup.DBPut();
    }
    ADR a, b;
    a.DBOpen();
    b.DBOpen();
    // The table belongs to the object that moved last. The first move loads Maria, the second
    // replaces her with Hans and Heidi. Putting MEIER must therefore leave its stored persons
    // alone, while putting HUBER stores Hans, Heidi and Fremd.
    a.setKey("MEIER");
    b.setKey("HUBER");
    // The table now holds HUBER's persons: A must not store them as MEIER's.
    addPersons({"Fremd"});
    a.DBPut();
    b.DBPut();
    a.setKey("MEIER");
    EXPECT_EQ(persons(), (std::vector<std::string>{"Maria"}));
    b.setKey("HUBER");
    EXPECT_EQ(persons(), (std::vector<std::string>{"Hans", "Heidi", "Fremd"}));
    // A moved again to the same number owns the table again.
    a.setKey("MEIER");
    addPersons({"Max"});
    a.DBPut();
    // The other object takes the table in between, so the next move has to fetch Maria and Max
    // from the store.
    b.setKey("HUBER");
    a.setKey("MEIER");
    EXPECT_EQ(persons(), (std::vector<std::string>{"Maria", "Max"}));
}

TEST_F(OldStore, WritesAndDeletesFollowTheNumberAfterAnotherUsersInsert) {
    insert({"HUBER", "MEIER", "ZORN"});
    ADR a;
    a.DBOpen();
    a.setKey("MEIER");  // record 4
    insert({"ABEL"});   // MEIER moves to record 5
    a.setNam1("geändert");
    // The object was placed on record 4, which holds HUBER by now. DBPut has to go by the number;
    // writing by the old record would overwrite HUBER.
    a.DBPut();
    EXPECT_EQ(slot(5).substr(0, 5), "MEIER");
    // Eight bytes are compared with a literal of eight letters, which works only with a
    // single-byte encoding of this source; in UTF-8 the umlaut takes two bytes.
    EXPECT_EQ(slot(5).substr(47, 8), "geändert");
    EXPECT_EQ(slot(4).substr(47, 8), std::string(8, ' '));
    a.DBDelete();
    EXPECT_EQ(numbers(), (std::vector<std::string>{"ABEL", "HUBER", "ZORN"}));
    // After a delete the cursor stands on the address that moved into the freed place, here ZORN
    // in slot 5.
    EXPECT_EQ(Trim(a.Key()), "ZORN");
    EXPECT_TRUE(reports_.empty());
}

TEST_F(OldStore, ANewOrSoughtAddressIsTheCurrentOneWhileAnotherUserShiftsTheStore) {
    insert({"MEIER", "ZORN"});
    // The deadline is fixed before the fork, so both sides stop at the same moment and disturb
    // each other throughout the run.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(800);
    const std::vector<int> exits = runForked(2, [&](int who) {
        ADR a;
        a.DBOpen();
        for (int i = 0; std::chrono::steady_clock::now() < until; ++i) {
            try {
                if (who == 0) {
                    // Another user inserts and deletes in front of all.
                    std::string front = "AAA";
                    a.DBInsertKey(front);
                    // Only the own number may be deleted: with the cursor on another address,
                    // DBDelete would take that one out of the store.
                    if (Trim(a.Key()) == "AAA") a.DBDelete();
                    continue;
                }
                // Each round uses a new number, because an error 70 raised by the delete can leave
                // the earlier one behind. These numbers sort between MEIER and ZORN, so they shift
                // ZORN, while AAA shifts both.
                std::string nr = "N" + std::to_string(i);
                a.DBInsertKey(nr);
                // The return value names the failure: 1 when the inserted number is not the
                // current one, 2 when a seek stands on another address.
                if (Trim(a.Key()) != nr) return 1;
                a.DBDelete();
                // A seek stands on the address it names.
                for (const char* seek : {"MEIER", "ZORN"}) {
                    a.setKey(seek);
                    if (Trim(a.Key()) != seek) return 2;
                }
            } catch (const AutomationError& e) {
                if (e.number() != 70) throw;  // the other user's shift: tried again
            }
        }
        return 0;
    });
    EXPECT_EQ(exits, (std::vector<int>{0, 0}));
    const std::vector<std::string> left = numbers();
    // Numbers left by an interrupted round are allowed, so the list is not compared as a whole. It
    // must be sorted and hold MEIER and ZORN once each, neither lost nor doubled by the shifting.
    EXPECT_TRUE(std::is_sorted(left.begin(), left.end()));
    EXPECT_EQ(std::count(left.begin(), left.end(), "MEIER"), 1);
    EXPECT_EQ(std::count(left.begin(), left.end(), "ZORN"), 1);
}

// An object opened before another user's inserts pushed the address past
// the count it read: the seek still finds it.
TEST_F(OldStore, SeekFindsAnAddressOthersInsertsPushedPastTheCountItRead) {
    insert({"MEIER", "ZORN"});
    ADR a;
    a.DBOpen();
    insert({"ABEL", "BAUER", "CERNY"});  // MEIER moves from record 3 to 6
    // The object opened with two addresses, records 3 and 4. A search limited to those would meet
    // only ABEL and BAUER and miss MEIER in record 6.
    a.setKey("MEIER");
    EXPECT_EQ(Trim(a.Key()), "MEIER");
    a.setNam1("geändert");
    a.DBPut();
    EXPECT_EQ(slot(6).substr(47, 8), "geändert");
    EXPECT_TRUE(reports_.empty());
}

TEST_F(OldStore, DeletingTheOnlyAddressReports99013) {
    insert({"MEIER"});
    ADR a;
    a.DBOpen();
    a.MoveFirst();
    a.DBDelete();
    // 99013 is no refusal: the address is gone, and the report tells that the store has become
    // empty.
    EXPECT_EQ(reports_, (std::vector<Reported>{{99013, "ADR:DBDelete"}}));
    EXPECT_EQ(a.Anz(), 0);
    EXPECT_TRUE(a.Eof());
    EXPECT_TRUE(a.Bof());
    EXPECT_TRUE(numbers().empty());
}

TEST_F(OldStore, WithoutChannelsEveryMemberReports52AndTouchesNothing) {
    insert({"MEIER"});
    const std::string before = ofa();
    ADR never;  // no DBOpen
    ADR closed;
    closed.DBOpen();
    closed.MoveFirst();
    // This has to come after the second object was opened and before the third is, so that one
    // loses its channels and the other never gets them.
    DB_CloseAll();
    // An aborted open: the folder is gone, the error dialog is cancelled.
    registry_->putText(reg::HKEY_CURRENT_USER, regkeys::kRegCommon, "glAdrPf", adr_.folder() + "fehlt/");
    ADR aborted;
    aborted.DBOpen();
    // The three states must look alike to a caller: each call makes one report under its own name,
    // in the order of the calls. Clearing reports_ first limits each comparison to the six calls
    // of one object.
    for (ADR* a : {&never, &closed, &aborted}) {
        reports_.clear();
        std::string nr = "NEU";
        a->MoveFirst();
        a->setKey("MEIER");
        a->DBPut();
        a->DBDelete();
        a->DBInsertKey(nr);
        (void)a->Anm();
        EXPECT_EQ(reports_, (std::vector<Reported>{{52, "ADR:MoveFirst"},
                                                   {52, "ADR:Key"},
                                                   {52, "ADR:DBPut"},
                                                   {52, "ADR:DBDelete"},
                                                   {52, "ADR:DBInsertKey"},
                                                   {52, "ADR:Anm"}}));
    }
    EXPECT_EQ(ofa(), before);
}

// ADRF over the table: a table of steps from three persons.
TEST_F(OldStore, ThePersonCursorInsertsDeletesAndClamps) {
    insert({"MEIER"});
    ADR a;
    a.DBOpen();
    a.MoveFirst();
    addPersons({"A", "B", "C"});
    ADRF f;
    f.setRec(2);
    // The new person goes behind B to index 3 and pushes C to 4.
    f.DBInsert();
    EXPECT_EQ(f.Anz(), 4);
    EXPECT_EQ(f.Rec(), 3);
    EXPECT_EQ(f.Name(), "");
    EXPECT_EQ(f.Tel1(), std::string(20, ' '));
    EXPECT_EQ(persons(), (std::vector<std::string>{"A", "B", "", "C"}));

    f.setRec(4);
    // C was the last of four, so the cursor falls back to the new last person, index 3.
    f.DBDelete();
    EXPECT_EQ(f.Anz(), 3);
    EXPECT_EQ(f.Rec(), 3);
    f.MoveLast();
    f.MoveNext();
    EXPECT_TRUE(f.Eof());
    EXPECT_EQ(f.Rec(), 3);
    f.MoveFirst();
    f.MovePrevious();
    EXPECT_TRUE(f.Bof());
    EXPECT_EQ(f.Rec(), 1);
    // Unlike ADR, where Rec 0 sets Bof, the person cursor is clamped without a flag, and the Bof
    // left by MovePrevious is cleared.
    f.setRec(0);
    EXPECT_EQ(f.Rec(), 1);
    EXPECT_FALSE(f.Bof());
    f.setRec(9);
    EXPECT_EQ(f.Rec(), 3);
    EXPECT_FALSE(f.Eof());

    reports_.clear();
    // Three persons are left, and only the delete that empties the table reports 99013.
    for (int i = 0; i < 3; ++i) f.DBDelete();
    EXPECT_EQ(reports_, (std::vector<Reported>{{99013, "ADRF:DBDelete"}}));
    EXPECT_TRUE(f.Eof() && f.Bof());
    EXPECT_EQ(f.Anz(), 0);
    EXPECT_EQ(f.Name(), "");  // nothing current: nothing read outside the table
    f.setName("x");          // and nothing written
    f.DBDelete();
    EXPECT_EQ(reports_.back(), (Reported{99003, "ADRF:DBDelete"}));

    // The table takes 100 persons. reports_ is cleared after filling it, so the one report
    // compared comes from insert 101, which leaves the count as it was.
    for (int i = 0; i < 100; ++i) f.DBInsert();
    reports_.clear();
    f.DBInsert();
    EXPECT_EQ(reports_, (std::vector<Reported>{{99008, "ADRF:DBInsert"}}));
    EXPECT_EQ(f.Anz(), 100);
}

TEST_F(OldStore, AnIndexLeftByALargerTableStaysInsideTheCount) {
    insert({"HUBER", "MEIER"});
    ADR a;
    a.DBOpen();
    a.setKey("MEIER");
    addPersons({"A", "B", "C"});
    a.DBPut();
    a.setKey("HUBER");  // no persons; the index stays at 3
    ADRF f;
    EXPECT_EQ(f.Name(), "");
    // The stale index 3 must not decide the place: with a count of 0 the person goes to index 1.
    // At index 4 it would lie outside the new count of 1 and DBPut would have nothing to store for
    // HUBER.
    f.DBInsert();
    f.setName("Neu");
    EXPECT_EQ(f.Anz(), 1);
    EXPECT_EQ(f.Rec(), 1);
    a.DBPut();
    a.setKey("HUBER");
    EXPECT_EQ(persons(), (std::vector<std::string>{"Neu"}));
}

}  // namespace
}  // namespace bau::test
