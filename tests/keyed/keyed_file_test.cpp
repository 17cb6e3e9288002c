/*
 * Drives the search, insert, delete and position-number routines on small files made on disk, and
 * checks both the values the calls hand back and the bytes read again from the file. Cases mostly
 * stand in tables, with a file of its own for each, so that one change cannot colour the next
 * result. Positions are record numbers counted from 1 over the whole file: in a ".PEL" file ten
 * records come before the data, so the first key is at 11 and a count of 13 means three keys. A
 * scripted dialog host takes the message boxes, so the tests can count and read them.
 */
#include "records/keyed_file.h"

#include "core/automation_error.h"
#include "platform/dialog/scripted_dialog_host.h"
#include "records/resource_records.h"
#include "tests/keyed/keyed_fixture.h"

#include <memory>

namespace bau::test {
namespace {

using Keys = std::vector<std::string>;

constexpr int16_t kElements = 70;  // ".PEL": 128 bytes, data from record 11, key 1-14

class KeyedFile : public KeyedTest {
protected:
    // The host is new for each test, so a count of message boxes starts at none. The fixture keeps
    // its own pointer to read back what was shown.
    void SetUp() override {
        KeyedTest::SetUp();
        host_ = std::make_shared<ScriptedDialogHost>();
        setDialogHost(host_);
    }

    // What DB_NewKey left in its arguments. The key is among them because the call changes it:
    // "b0000000007" comes back as "0000000007".
    struct Inserted {
        bool ok = false;
        int32_t position = 0;
        int32_t anz = 0;
        std::string key;
    };
    // DB_NewKey on a channel of the file's own, with a stale count passed in.
    Inserted newKey(const std::string& name, std::string key, int16_t code = kElements) {
        Opened o = open(name, access::kRecordsShared);
        Inserted r;
        // No file has this count, so a result of 10 plus the number of keys shows that the count
        // did not come from the argument.
        r.anz = -5;
        try {
            DB_NewKey(at(name), key, code, o.kanal, r.anz, r.position, r.ok);
        } catch (...) {
            // Closed before the error goes on, so that a test which expects an error can still
            // require that no channel is open.
            DB_Close(o.kanal, o.wasOpen);
            throw;
        }
        r.key = key;
        DB_Close(o.kanal, o.wasOpen);
        return r;
    }

    std::shared_ptr<ScriptedDialogHost> host_;
};

TEST_F(KeyedFile, SearchFindsKeysAndTheSlotOfMissingOnes) {
    struct Case {
        Keys file;
        const char* key;
        bool beyondLast;
        bool found;
        int32_t position;
    };
    // B, D and F are records 11, 12 and 13. A missing key gets the place an insert would take: "E"
    // gives 13, where F stands. Beyond the last key the flag decides: 14, the free slot, when it
    // is set, and 13, the last record, when it is not. With no data record both give 11, although
    // the count is then 10.
    const Case cases[] = {
        {{}, "D", true, false, 11},  // no data record: the first data record
        {{}, "D", false, false, 11},
        {{"B", "D", "F"}, "A", true, false, 11},  // before the first
        {{"B", "D", "F"}, "B", true, true, 11},
        {{"B", "D", "F"}, "D", false, true, 12},
        {{"B", "D", "F"}, "E", true, false, 13},  // between
        {{"B", "D", "F"}, "F", true, true, 13},
        {{"B", "D", "F"}, "G", true, false, 14},  // beyond the last
        {{"B", "D", "F"}, "G", false, false, 13},
        {{"B", "D", "F"}, "d", true, false, 14},  // case-sensitive: "d" follows "F"
        {{"A", "B", "C", "D", "E", "F", "G", "H"}, "C", true, true, 13},
        {{"A", "B", "C", "D", "E", "F", "G", "H"}, "CC", true, false, 14},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "S" + std::to_string(n++) + ".PEL";
        makeFile(name, kElements, c.file);
        Opened o = open(name, access::kRecordsReadOnly);
        std::string key = c.key;
        // Both results start out wrong, the flag as the opposite of what is expected, so a search
        // that leaves them untouched fails.
        int32_t position = -1;
        bool found = !c.found;
        DB_SearchKey(key, o.anz, kElements, o.kanal, position, found, c.beyondLast);
        EXPECT_EQ(found, c.found) << name << " " << c.key;
        EXPECT_EQ(position, c.position) << name << " " << c.key;
        EXPECT_EQ(key, (c.key + std::string(14, ' ')).substr(0, 14)) << "padded to the key width";
    }
}

// A damaged count at the top of the Long range: the slot after it is no
// record number, and the search says so instead of wrapping round to the
// first record (where an insert would shift two thousand million records).
TEST_F(KeyedFile, SearchPastTheLargestCountIsAnOverflow) {
    makeFile("O.PEL", kElements, {"B"});
    Opened o = open("O.PEL", access::kRecordsShared);
    std::string key = "C";
    int32_t position = 0;
    bool found = true;
    EXPECT_EQ(raisedError([&] { DB_SearchKey(key, INT32_MAX, kElements, o.kanal, position, found, true); }), 6);
    // Set again, because the search pads the key in place. Without the flag the last record itself
    // is the answer, so the same count needs no number above INT32_MAX and raises nothing.
    key = "C";
    DB_SearchKey(key, INT32_MAX, kElements, o.kanal, position, found, false);
    EXPECT_FALSE(found);
    EXPECT_EQ(position, INT32_MAX);
    DB_Close(o.kanal, o.wasOpen);
}

TEST_F(KeyedFile, UnknownKindsFindNothingAndInsertNothing) {
    // An unknown code (53) and the search-only code 6.
    makeFile("A.PEL", kElements, {"B", "D"});
    const std::string before = get("A.PEL");
    for (int16_t code : {int16_t(53), int16_t(6), int16_t(0)}) {
        Opened o = open("A.PEL", access::kRecordsShared);
        std::string key = "C";
        int32_t position = 0, anz = o.anz;
        bool ok = true;
        // Code 6 can be searched, so it is kept from the search below, which passes an empty
        // channel; only its insert is tried.
        if (code != 6) {
            bool found = true;
            DB_SearchKey(key, anz, code, Kanal{}, position, found, false);  // reads no record: no channel needed
            EXPECT_FALSE(found);
            EXPECT_EQ(position, anz);
        }
        DB_NewKey(at("A.PEL"), key, code, o.kanal, anz, position, ok);
        EXPECT_FALSE(ok) << code;
        // A refused insert leaves the caller's count as it was, here 12 for two keys.
        EXPECT_EQ(anz, o.anz) << code;
        DB_Close(o.kanal, o.wasOpen);
    }
    EXPECT_EQ(get("A.PEL"), before);
    EXPECT_TRUE(host_->shown().empty());
}

TEST_F(KeyedFile, NewKeyInsertsInOrderAndReportsTheNewCount) {
    struct Case {
        Keys file;
        const char* key;
        int32_t position;
        Keys after;
    };
    // The key is upper-cased before it is placed: "c" becomes "C" and takes record 12 between B
    // and D. In the last case the bytes C4 "B" sort after C4 "A" and before D6 "A", hence 12
    // again. The literals are split after each hex escape, since a following "A" or "b" would
    // otherwise be read as one more hex digit.
    const Case cases[] = {
        {{}, "m", 11, {"M"}},
        {{"B", "D"}, "a", 11, {"A", "B", "D"}},
        {{"B", "D"}, "c", 12, {"B", "C", "D"}},
        {{"B", "D"}, "x", 13, {"B", "D", "X"}},
        {{"\xC4" "A", "\xD6" "A"}, "\xE4" "b", 12, {"\xC4" "A", "\xC4" "B", "\xD6" "A"}},  // ä upper-cased
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "N" + std::to_string(n++) + ".PEL";
        makeFile(name, kElements, c.file);
        const std::vector<std::string> before = records(name, kElements);
        Inserted r = newKey(name, c.key);
        EXPECT_TRUE(r.ok) << name;
        EXPECT_EQ(r.position, c.position) << name;
        EXPECT_EQ(r.anz, 10 + int32_t(c.after.size())) << name;
        EXPECT_EQ(lastRecord(name), r.anz) << name;
        EXPECT_EQ(keys(name, kElements), c.after) << name;
        // Every other record is moved whole.
        std::vector<std::string> now = records(name, kElements);
        // Record 11 is element 0, so an insert at 12 takes out element 1. What is left must equal
        // the old records byte for byte, not just in their keys.
        now.erase(now.begin() + (r.position - 11));
        EXPECT_EQ(now, before) << name;
    }
}

TEST_F(KeyedFile, ExistingKeyLeavesTheFileAndShowsTheKey) {
    makeFile("D.PEL", kElements, {"B", "D"});
    const std::string before = get("D.PEL");
    // Upper-cased, "d" meets the D in record 12. The position then names the existing record, not
    // a free slot.
    Inserted r = newKey("D.PEL", "d");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.position, 12);
    EXPECT_EQ(get("D.PEL"), before);
    ASSERT_EQ(host_->messageBoxes().size(), 1u);
    EXPECT_EQ(host_->messageBoxes()[0].style, 64);
    EXPECT_NE(host_->messageBoxes()[0].text.find("D" + std::string(13, ' ')), std::string::npos)
        << host_->messageBoxes()[0].text;

    // A search-table duplicate names the number without its category.
    makeFile("X.PST", 90, {"A0000000001", "B0000000007"});
    // Drops the first message, so that the count of one below belongs to the second insert alone.
    host_->clear();
    r = newKey("X.PST", "b0000000007", 90);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.key, "0000000007");
    ASSERT_EQ(host_->messageBoxes().size(), 1u);
    const std::string shown = host_->messageBoxes()[0].text;
    EXPECT_NE(shown.find("0000000007"), std::string::npos) << shown;
    // The number is also part of the full key, so the check above would pass with the letter still
    // in front. This one rules that out.
    EXPECT_EQ(shown.find("B0000000007"), std::string::npos) << shown;
}

TEST_F(KeyedFile, InsertRecOpensASlotThatKeepsItsBytes) {
    struct Case {
        int32_t position;
        int32_t lastAfter;
        Keys after;
    };
    // LetzterSatz 13: records 11 to 13.
    const Case cases[] = {
        {11, 14, {"A", "A", "B", "C"}},
        {13, 14, {"A", "B", "C", "C"}},
        {14, 14, {"A", "B", "C", ""}},  // one past the end: only the count
        {16, 16, {"A", "B", "C", "", "", ""}},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "I" + std::to_string(n++) + ".PEL";
        makeFile(name, kElements, {"A", "B", "C"});
        int32_t position = c.position;
        // At 11 the three records move up by one and the slot keeps its old bytes, so A stands
        // twice and the count goes from 13 to 14. At 16 nothing moves: the count becomes 16, and
        // records 14 to 16 hold no key.
        DB_InsertRec(at(name), position, 128);
        EXPECT_EQ(lastRecord(name), c.lastAfter) << name;
        Keys k = keys(name, kElements);
        // Records the count covers but nobody wrote read as NUL bytes, and keys() strips only
        // blanks. They are made empty here to match the table.
        for (std::string& s : k)
            if (s.find_first_not_of('\0') == std::string::npos) s.clear();
        EXPECT_EQ(k, c.after) << name;
        EXPECT_EQ(openChannels(), 0);
    }
}

TEST_F(KeyedFile, DeleteRecRemovesARecordAndCutsTheFile) {
    struct Case {
        int32_t position;
        int32_t positionAfter;
        Keys after;
    };
    const Case cases[] = {
        {11, 11, {"B", "C"}},
        {12, 12, {"A", "C"}},
        {13, 13, {"A", "B"}},   // the last: nothing moves
        {20, 13, {"A", "B", "C"}},  // past the end: no record changes
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "E" + std::to_string(n++) + ".PEL";
        makeFile(name, kElements, {"A", "B", "C"});
        int32_t position = c.position;
        // The position is changed only when it lies past the end: 20 comes back as 13, the last
        // record. After the last record is deleted it stays 13, although the count is then 12.
        DB_DeleteRec(at(name), position);
        EXPECT_EQ(position, c.positionAfter) << name;
        EXPECT_EQ(keys(name, kElements), c.after) << name;
        // The file must shrink with the count: three records less one leave 12 * 128 = 1536 bytes.
        // Keys alone would not show a stale record left behind the end.
        EXPECT_EQ(get(name).size(), std::size_t(10 + c.after.size()) * 128) << name;
        EXPECT_EQ(openChannels(), 0);
    }
}

TEST_F(KeyedFile, ShiftsRefuseTheHeaderAreaAndAForeignRecordLength) {
    makeFile("H.PEL", kElements, {"A", "B"});
    const std::string before = get("H.PEL");
    // Record 5 lies before the first data record, 11. Shifting from there would move header bytes,
    // so both routines must raise the error before they write.
    int32_t position = 5;
    EXPECT_EQ(raisedError([&] { DB_InsertRec(at("H.PEL"), position, 128); }), 63);
    EXPECT_EQ(raisedError([&] { DB_DeleteRec(at("H.PEL"), position); }), 63);
    // ".PEL" opened as the search table's kind: records of another length.
    EXPECT_EQ(raisedError([&] { newKey("H.PEL", "C", 51); }), 59);
    EXPECT_EQ(get("H.PEL"), before);
    EXPECT_EQ(openChannels(), 0);
}

TEST_F(KeyedFile, RatingKeyJoinsTheKeyParts) {
    makeFile("STAMM___.ADB", 52, {});
    // The key parts are shared by all callers, so they are emptied first; parts left from
    // elsewhere would join this key.
    DB_KeyTeileLeeren();
    SchluesselTeile()[0] = Variant("Baustelle");  // shorter than its 43 places
    SchluesselTeile()[1] = Variant("Maurer");
    std::string key = "MAIER";
    Opened o = open("STAMM___.ADB", access::kRecordsReadOnly);
    int32_t position = 0;
    bool found = false;
    DB_SearchKey(key, o.anz, 52, o.kanal, position, found, true);
    // The name fills 10 places, the first part 43 and the second 15, together 68. With no parts
    // the key is still 68 wide: 5 letters and 63 blanks.
    EXPECT_EQ(key, std::string("MAIER     ") + "Baustelle" + std::string(34, ' ') + "Maurer" + std::string(9, ' '));
    DB_KeyTeileLeeren();
    // The first search wrote the joined key back into this string, so the bare name has to be set
    // again.
    key = "MAIER";
    DB_SearchKey(key, o.anz, 52, o.kanal, position, found, true);
    EXPECT_EQ(key, "MAIER" + std::string(63, ' ')) << "empty parts add nothing";
    DB_Close(o.kanal, o.wasOpen);
}

TEST_F(KeyedFile, ResourceSearchReadsIntoTheSharedRecord) {
    makeFile("P.BMM", 2, {"M1", "M2", "M3"}, 'x');
    Opened o = open("P.BMM", access::kRecordsShared);
    std::string key = "M3";
    int32_t position = 0;
    bool found = false;
    DB_SearchKey(key, o.anz, 2, o.kanal, position, found, true);
    ASSERT_TRUE(found);
    EXPECT_EQ(BMMSatz().text(2, 14), "M3            ");
    EXPECT_EQ(BMLSatz().bytes(), std::string(220, '\0')) << "only the record of the code";
    int32_t anz = 0;
    bool ok = false;
    key = "m25";
    DB_NewKey(at("P.BMM"), key, 2, o.kanal, anz, position, ok);
    ASSERT_TRUE(ok);
    std::string stored;
    // Read into a string of its own, so the comparison sets the bytes on disk against the shared
    // record.
    ASSERT_TRUE(readRecord(o.kanal, position, stored).ok());
    EXPECT_EQ(BMMSatz().bytes(), stored) << "the new record is built in the shared record";
    DB_Close(o.kanal, o.wasOpen);
}

TEST_F(KeyedFile, FindPosNrSearchesSortedAndUnsortedBills) {
    // Position numbers at 7-20, stored left-trimmed or not, in any case.
    auto makeBill = [&](const std::string& name, int16_t sortFlag, const Keys& numbers) {
        Opened o = open(name + ".PLV", access::kRecordsShared);
        std::string header(384, '\0');
        // The flag takes two bytes, the low one first, at places 288 and 289 of record 2: -1 is
        // stored as FF FF, 0 as two NUL bytes.
        header[287] = char(sortFlag & 0xFF);
        header[288] = char((sortFlag >> 8) & 0xFF);
        ASSERT_TRUE(writeRecord(o.kanal, 2, header).ok());
        int32_t r = 41;
        for (const std::string& number : numbers) {
            std::string rec(384, ' ');
            rec.replace(6, number.size(), number);
            rec[100] = char(r);  // tells equal numbers apart
            ASSERT_TRUE(writeRecord(o.kanal, r++, rec).ok());
        }
        // After the loop r is one past the last record written: four numbers from record 41 on
        // leave it at 45, so the count is 44.
        DB_PutAnz(r - 1, o.kanal);
        DB_Close(o.kanal, o.wasOpen);
    };
    makeBill("SORTED", -1, {"01.01", "  01.02", "01.03a", "02"});
    makeBill("PLAIN", 0, {"02", "01.01", "01.02", "01.02"});
    struct Case {
        const char* bill;
        const char* number;
        int32_t record;
    };
    // Leading blanks and case do not count: "01.02" finds "  01.02" in record 42, and "01.03A"
    // finds "01.03a". In the unsorted bill "01.02" stands in records 43 and 44, and the first is
    // the answer. A missing number gives 0.
    const Case cases[] = {
        {"SORTED", "01.02", 42}, {"SORTED", "01.03A", 43}, {"SORTED", "02", 44},
        {"SORTED", "01.04", 0},  {"PLAIN", "01.02", 43},   {"PLAIN", "02", 41},
        {"PLAIN", "03", 0},
    };
    for (const Case& c : cases) {
        std::string number = c.number;
        int32_t anz = 0;
        // The bill is named without the ".PLV" its file has. The count is reported even when the
        // number is missing, and the number comes back padded to the 14 places of its field.
        EXPECT_EQ(DB_FindPosNr(number, at(c.bill), -1, anz), c.record) << c.bill << " " << c.number;
        EXPECT_EQ(anz, 44);
        EXPECT_EQ(number.size(), 14u);
    }
    // A damaged count far past the file's end: the unsorted scan ends with
    // the file's records instead of reading two thousand million empty ones.
    {
        Opened o = open("PLAIN.PLV", access::kRecordsShared);
        DB_PutAnz(INT32_MAX, o.kanal);
        DB_Close(o.kanal, o.wasOpen);
    }
    // "01.02" is met before the file ends, while "03" makes the scan go through to the end. The
    // count is still reported as the header holds it.
    for (const Case& c : {Case{"PLAIN", "01.02", 43}, Case{"PLAIN", "03", 0}}) {
        std::string number = c.number;
        int32_t anz = 0;
        EXPECT_EQ(DB_FindPosNr(number, at(c.bill), -1, anz), c.record) << c.number;
        EXPECT_EQ(anz, INT32_MAX);
    }
    EXPECT_EQ(openChannels(), 0);
}

}  // namespace
}  // namespace bau::test
