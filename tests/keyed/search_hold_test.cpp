// Searches and scans hold the records they read with one shared lock and
// read them in runs; where another user holds a lock among them they read
// record by record, so only a search that reaches a locked record fails.

#include "platform/fs/file_system.h"
#include "records/keyed_file.h"
#include "tests/keyed/keyed_fixture.h"
#include "tests/support/hold_wait.h"

#include <cstdio>

namespace bau::test {
namespace {

constexpr int16_t kElements = 70;  // ".PEL": 128 bytes, data from record 11, key 1-14
constexpr int kRecords = 1000;

std::string keyOf(int i) {
    char key[8];
    std::snprintf(key, sizeof key, "K%04d", i);
    return key;
}

class SearchHold : public KeyedTest {
protected:
    void SetUp() override {
        KeyedTest::SetUp();
        std::vector<std::string> all;
        for (int i = 0; i < kRecords; ++i) all.push_back(keyOf(i));
        makeFile("S.PEL", kElements, all);
        ASSERT_TRUE(fileSystem().open(at("S.PEL"), OpenMode{}, peer_).ok());
    }

    // The record of `key`, or 0; a failure is its error number, negated.
    int32_t search(const Opened& o, const std::string& key) {
        std::string k = key;
        int32_t position = 0;
        bool found = false;
        const int32_t e = raisedError([&] { DB_SearchKey(k, o.anz, kElements, o.kanal, position, found, false); });
        if (e != 0) return -e;
        return found ? position : 0;
    }

    static int64_t offsetOf(int32_t record) { return int64_t(record - 1) * 128; }

    std::unique_ptr<File> peer_;  // another user's open of the file
};

TEST_F(SearchHold, AnotherUsersRecordLockFailsOnlyTheSearchThatReadsIt) {
    const ShortHoldWait refusedSoon;
    Opened o = open("S.PEL", access::kRecordsReadOnly);
    ASSERT_GT(o.kanal.nr, 0);
    const int32_t lastRecord = 10 + kRecords;
    // Without another user's lock the whole search runs under one hold.
    EXPECT_EQ(search(o, keyOf(1)), 12);
    EXPECT_EQ(search(o, keyOf(kRecords - 1)), lastRecord);
    EXPECT_EQ(search(o, "K0500A"), 0);

    // The last record locked: a search that never probes it finds its key,
    // one that must read it fails as a read of a locked record does.
    ASSERT_TRUE(peer_->lock(offsetOf(lastRecord), 128, LockKind::exclusive).ok());
    EXPECT_EQ(search(o, keyOf(1)), 12);
    EXPECT_EQ(search(o, keyOf(700)), 711);
    EXPECT_EQ(search(o, keyOf(kRecords - 1)), -err::kPermissionDenied);
    ASSERT_TRUE(peer_->unlock(offsetOf(lastRecord), 128).ok());

    // A reader's shared lock does not stand in the way of the hold.
    ASSERT_TRUE(peer_->lock(offsetOf(500), 128, LockKind::shared).ok());
    EXPECT_EQ(search(o, keyOf(489)), 500);
    ASSERT_TRUE(peer_->unlock(offsetOf(500), 128).ok());

    // A lock in the header keeps the search from holding the header with
    // its records, not from holding its records and running.
    ASSERT_TRUE(peer_->lock(0, 64, LockKind::exclusive).ok());
    EXPECT_EQ(search(o, keyOf(700)), 711);
    EXPECT_EQ(search(o, "K0500A"), 0);
    ASSERT_TRUE(peer_->unlock(0, 64).ok());

    // Each search let go of its hold: the other user may lock everything.
    EXPECT_TRUE(peer_->lock(0, kWholeFile, LockKind::exclusive).ok());
    EXPECT_TRUE(peer_->unlock(0, kWholeFile).ok());
    DB_Close(o.kanal, o.wasOpen);
}

// Another user rewrites every record while the count stays as it was: the
// keys the earlier lookups met on their way down are no longer where they
// were, and the next lookup (the first after the rewrite included) finds
// each key at its new place, and a key that is gone nowhere.
TEST_F(SearchHold, LookupsAfterAnotherUsersRewriteWithTheSameCountFindTheNewPlaces) {
    Opened o = open("S.PEL", access::kRecordsReadOnly);
    ASSERT_GT(o.kanal.nr, 0);
    for (int i = 0; i < kRecords; i += 7) ASSERT_EQ(search(o, keyOf(i)), 11 + i);
    const int firstProbe = (11 + 10 + kRecords) / 2 - 11;  // the key index the first probe met
    struct Round {
        const char* what;
        int shift;  // record 11 + i holds key shift + i
        int firstKey;
        int32_t expected;
    };
    const Round rounds[] = {
        {"the first probe's key, gone", kRecords / 2, firstProbe, 0},
        {"a key back at a place the lookups met another at", 0, 700, 11 + 700},
    };
    for (const Round& round : rounds) {
        std::string all;
        for (int i = 0; i < kRecords; ++i) {
            std::string r = keyOf(i + round.shift);
            r.resize(14, ' ');
            r.resize(128, '.');
            all += r;
        }
        ASSERT_TRUE(peer_->writeAt(offsetOf(11), all).ok());
        EXPECT_EQ(search(o, keyOf(round.firstKey)), round.expected) << round.what;
        for (int i = 0; i < kRecords; i += 7) EXPECT_EQ(search(o, keyOf(round.shift + i)), 11 + i) << round.what;
        EXPECT_EQ(search(o, keyOf(round.shift + kRecords)), 0) << round.what;
    }
    DB_Close(o.kanal, o.wasOpen);
}

// The unsorted position scan, the same way: a number before the locked
// record is found, one behind it meets the lock.
TEST_F(SearchHold, UnsortedPositionScanMeetsALockOnlyWhenItGetsThere) {
    const ShortHoldWait refusedSoon;
    const int n = 3000;  // more than one piece of the scan
    {
        Opened o = open("LV.PLV", access::kRecordsShared);
        std::string all(std::size_t(n) * 384, ' ');
        for (int i = 0; i < n; ++i) {
            const std::string number = (i % 2 ? "  " : "") + std::to_string(100000 + i) + "a";
            all.replace(std::size_t(i) * 384 + 6, number.size(), number);
        }
        ASSERT_TRUE(writeRecord(o.kanal, 2, std::string(384, '\0')).ok());  // not sorted
        ASSERT_TRUE(writeBytes(o.kanal, 40 * 384 + 1, all).ok());
        DB_PutAnz(40 + n, o.kanal);
        DB_Close(o.kanal, o.wasOpen);
    }
    auto find = [&](int i) {
        std::string number = std::to_string(100000 + i) + "A";
        int32_t anz = 0;
        int32_t record = 0;
        const int32_t e = raisedError([&] { record = DB_FindPosNr(number, at("LV"), -1, anz); });
        return e != 0 ? -e : record;
    };
    EXPECT_EQ(find(0), 41);
    EXPECT_EQ(find(2999), 41 + 2999);
    EXPECT_EQ(find(3000), 0);

    std::unique_ptr<File> peer;
    ASSERT_TRUE(fileSystem().open(at("LV.PLV"), OpenMode{}, peer).ok());
    ASSERT_TRUE(peer->lock(int64_t(40 + 2500) * 384, 384, LockKind::exclusive).ok());  // record 2541
    EXPECT_EQ(find(1), 42);
    EXPECT_EQ(find(2499), 41 + 2499);
    EXPECT_EQ(find(2999), -err::kPermissionDenied);
    ASSERT_TRUE(peer->unlock(int64_t(40 + 2500) * 384, 384).ok());
    EXPECT_EQ(find(2999), 41 + 2999);
}

}  // namespace
}  // namespace bau::test
