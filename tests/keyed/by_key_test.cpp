// Reads, writes and deletes by key from a remembered record number that
// another user's insert or delete made stale.

#include "records/by_key.h"

#include "records/keyed_file.h"
#include "tests/keyed/keyed_fixture.h"

#include <functional>

namespace bau::test {
namespace {

using Keys = std::vector<std::string>;

constexpr int16_t kElements = 70;  // ".PEL": 128 bytes, data from record 11, key 1-14
const KeyPlace kElementKey = *keyPlaceOf(kElements);

class ByKeyTest : public KeyedTest {
protected:
    // A record of the kind holding the key and a mark after it.
    static std::string recordOf(const std::string& key, const std::string& mark) {
        std::string rec(128, '.');
        rec.replace(0, 14, keyOfWidth(key, kElementKey));
        rec.replace(20, mark.size(), mark);
        return rec;
    }
    // What the key's record holds from byte 21, as far as the mark goes.
    std::string markOf(const std::string& name, const std::string& key, std::size_t width) const {
        for (const std::string& rec : records(name, kElements))
            if (rec.substr(0, 14) == keyOfWidth(key, kElementKey)) return rec.substr(20, width);
        return "<none>";
    }
public:
    // Another user's insert or delete, on a channel of its own.
    void otherInserts(const std::string& name, const std::string& key) {
        Opened o = open(name, access::kRecordsShared);
        std::string k = key;
        int32_t anz = 0, position = 0;
        bool ok = false;
        DB_NewKey(at(name), k, kElements, o.kanal, anz, position, ok);
        ASSERT_TRUE(ok);
        DB_Close(o.kanal, o.wasOpen);
    }
    void otherDeletes(const std::string& name, int32_t position) { DB_DeleteRec(at(name), position); }
};

// Each case: the file as made, what another user did after the holder
// remembered D at record 12, and what the write by key finds.
TEST_F(ByKeyTest, AWriteReachesTheRecordOfItsKeyWhereverItMoved) {
    struct Case {
        const char* what;
        std::function<void(ByKeyTest&, const std::string&)> meanwhile;
        int32_t remembered;
        ByKey outcome;
        int32_t position;
        Keys keysAfter;
    };
    const Case cases[] = {
        {"nothing moved", nullptr, 12, ByKey::Found, 12, {"B", "D", "F", "H"}},
        {"insert before it", [](ByKeyTest& t, const std::string& n) { t.otherInserts(n, "C"); }, 12, ByKey::Moved, 13,
         {"B", "C", "D", "F", "H"}},
        {"two inserts before it",
         [](ByKeyTest& t, const std::string& n) {
             t.otherInserts(n, "A");
             t.otherInserts(n, "C");
         },
         12, ByKey::Moved, 14, {"A", "B", "C", "D", "F", "H"}},
        {"delete before it", [](ByKeyTest& t, const std::string& n) { t.otherDeletes(n, 11); }, 12, ByKey::Moved, 11,
         {"D", "F", "H"}},
        {"remembered number past the end", nullptr, 400, ByKey::Moved, 12, {"B", "D", "F", "H"}},
        {"remembered number in the header area", nullptr, 1, ByKey::Moved, 12, {"B", "D", "F", "H"}},
        {"key deleted", [](ByKeyTest& t, const std::string& n) { t.otherDeletes(n, 12); }, 12, ByKey::Gone, 0,
         {"B", "F", "H"}},
    };
    for (const Case& c : cases) {
        const std::string name = "W.PEL";
        makeFile(name, kElements, {"B", "D", "F", "H"});
        Opened o = open(name, access::kRecordsShared);
        if (c.meanwhile) c.meanwhile(*this, name);
        const std::string before = get(name);

        const ByKeyResult r = writeByKey(o.kanal, kElementKey, "D", c.remembered, recordOf("D", "NEU"));
        EXPECT_EQ(r.outcome, c.outcome) << c.what;
        EXPECT_EQ(r.position, c.position) << c.what;
        EXPECT_EQ(keys(name, kElements), c.keysAfter) << c.what;
        if (c.outcome == ByKey::Gone) {
            EXPECT_EQ(get(name), before) << c.what << ": nothing written";
        } else {
            EXPECT_EQ(markOf(name, "D", 3), "NEU") << c.what;
            for (const std::string& k : c.keysAfter) {
                if (k == "D") continue;
                EXPECT_NE(markOf(name, k, 3), "NEU") << c.what << ": neighbour " << k << " written";
            }
        }
        DB_Close(o.kanal, o.wasOpen);
    }
}

TEST_F(ByKeyTest, ADeleteRemovesOnlyTheRecordOfItsKey) {
    makeFile("D.PEL", kElements, {"B", "D", "F", "H"});
    Opened o = open("D.PEL", access::kRecordsShared);
    otherInserts("D.PEL", "C");
    const int64_t length = int64_t(get("D.PEL").size());

    ByKeyResult r = deleteByKey(o.kanal, kElementKey, "D", 12);
    EXPECT_EQ(r.outcome, ByKey::Moved);
    EXPECT_EQ(r.position, 13);
    EXPECT_EQ(keys("D.PEL", kElements), (Keys{"B", "C", "F", "H"}));
    EXPECT_EQ(lastRecord("D.PEL"), 14);
    EXPECT_EQ(int64_t(get("D.PEL").size()), length - 128) << "cut after the new last record";

    const std::string before = get("D.PEL");
    r = deleteByKey(o.kanal, kElementKey, "D", 13);
    EXPECT_EQ(r.outcome, ByKey::Gone);
    EXPECT_EQ(get("D.PEL"), before);
}

// A shift that a dying process cut short leaves a record twice, next to
// itself; a change by key leaves the key once.
TEST_F(ByKeyTest, AChangeByKeyLeavesARepeatedKeyOnce) {
    makeFile("R.PEL", kElements, {"B", "D", "D", "D", "F"});
    Opened o = open("R.PEL", access::kRecordsShared);
    ByKeyResult r = writeByKey(o.kanal, kElementKey, "D", 14, "NEU", 21);
    EXPECT_EQ(r.position, 12) << "the first copy";
    EXPECT_EQ(keys("R.PEL", kElements), (Keys{"B", "D", "F"}));
    EXPECT_EQ(markOf("R.PEL", "D", 3), "NEU");

    makeFile("S.PEL", kElements, {"B", "D", "D", "F"});
    Opened s = open("S.PEL", access::kRecordsShared);
    r = deleteByKey(s.kanal, kElementKey, "D", 13);
    EXPECT_EQ(r.outcome, ByKey::Moved);
    EXPECT_EQ(keys("S.PEL", kElements), (Keys{"B", "F"}));
    EXPECT_EQ(lastRecord("S.PEL"), 12);
}

TEST_F(ByKeyTest, AReadByKeyFindsTheMovedRecordAndChangesNothing) {
    makeFile("L.PEL", kElements, {"B", "D", "F"});
    Opened o = open("L.PEL", access::kRecordsReadOnly);
    otherInserts("L.PEL", "A");
    const std::string before = get("L.PEL");
    std::string record;
    ByKeyResult r = readByKey(o.kanal, kElementKey, "F", 13, record);
    EXPECT_EQ(r.outcome, ByKey::Moved);
    EXPECT_EQ(r.position, 14);
    EXPECT_EQ(record.substr(0, 14), keyOfWidth("F", kElementKey));
    EXPECT_EQ(record.size(), 128u);
    EXPECT_EQ(readByKey(o.kanal, kElementKey, "E", 13, record).outcome, ByKey::Gone);
    EXPECT_EQ(get("L.PEL"), before);
}

// A file that is no keyed kind: the caller names the key's place; its
// records are in no order, and a key may repeat far away.
TEST_F(ByKeyTest, AnUnsortedFileIsSearchedOutwardFromTheRememberedRecord) {
    constexpr int kLength = 384;  // ".PLV", data from record 41, key at 7-20
    const KeyPlace place{{7, 14}, 41, false};
    const Keys stored = {"30", "10", "20", "50", "40", "10"};
    Opened o = open("B.PLV", access::kRecordsShared);
    std::string all;
    for (const std::string& k : stored) {
        std::string rec(kLength, ' ');
        rec.replace(6, 14, keyOfWidth(k, place));
        all += rec;
    }
    ASSERT_TRUE(writeBytes(o.kanal, 40 * kLength + 1, all).ok());
    DB_PutAnz(40 + int32_t(stored.size()), o.kanal);

    // The "40" at 45 moved to 44 when another user deleted record 41.
    int32_t first = 41;
    DB_DeleteRec(at("B.PLV"), first);
    ByKeyResult r = writeByKey(o.kanal, place, "40", 45, "X", 1);
    EXPECT_EQ(r.outcome, ByKey::Moved);
    EXPECT_EQ(r.position, 44);
    // "10" now at 41 and 45: the one nearer the remembered number is taken.
    EXPECT_EQ(writeByKey(o.kanal, place, "10", 46, "Y", 1).position, 45);
    EXPECT_EQ(writeByKey(o.kanal, place, "10", 40, "Z", 1).position, 41);
    // A header record is found by its key as well.
    const KeyPlace header{{7, 14}, 1, false};
    EXPECT_EQ(writeByKey(o.kanal, header, "20", 1, "H", 1).position, 42);

    const std::string bytes = get("B.PLV");
    auto firstByte = [&](int32_t r) { return bytes[std::size_t(r - 1) * kLength]; };
    EXPECT_EQ(firstByte(41), 'Z');
    EXPECT_EQ(firstByte(42), 'H');
    EXPECT_EQ(firstByte(43), ' ');
    EXPECT_EQ(firstByte(44), 'X');
    EXPECT_EQ(firstByte(45), 'Y');
}

TEST_F(ByKeyTest, ABadCallIsRefusedWithoutWriting) {
    makeFile("F.PEL", kElements, {"B", "D"});
    Opened ro = open("F.PEL", access::kRecordsReadOnly);  // first, or it would share the writable channel
    Opened o = open("F.PEL", access::kRecordsShared);
    const std::string before = get("F.PEL");
    struct Case {
        const char* what;
        std::function<void()> call;
        int32_t error;
    };
    const Case cases[] = {
        {"key outside the record", [&] { (void)writeByKey(o.kanal, KeyPlace{{120, 14}, 11, true}, "D", 12, "X"); },
         err::kBadRecordLength},
        {"data past the record", [&] { (void)writeByKey(o.kanal, kElementKey, "D", 12, "XY", 128); },
         err::kBadRecordLength},
        {"no channel", [&] { (void)writeByKey(Kanal{}, kElementKey, "D", 12, "X"); }, err::kBadFileNumber},
        {"read-only channel", [&] { (void)deleteByKey(ro.kanal, kElementKey, "D", 12); }, err::kPathFileAccess},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(raisedError(c.call), c.error) << c.what;
        EXPECT_EQ(get("F.PEL"), before) << c.what;
    }
}

}  // namespace
}  // namespace bau::test
