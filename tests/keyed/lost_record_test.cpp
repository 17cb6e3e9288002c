// A keyed file whose sort died half way and whose note then lost one entry:
// after the repair every record that survived is found by its key, an
// existing key is never inserted a second time, and new keys land in order.
// A record nowhere whole costs that record alone and leaves no slot behind;
// a record whose bytes in its damaged entry are whole is put back.

#include "platform/dialog/scripted_dialog_host.h"
#include "records/keyed_file.h"
#include "records/shift_journal.h"
#include "records/shift_note_bytes.h"
#include "records/sort_note.h"
#include "tests/keyed/keyed_fixture.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <numeric>

namespace bau::test {
namespace {

constexpr int16_t kAddresses = 51;  // "STAMM___.ADR": 896 bytes, data from record 3, key 1-10
constexpr int32_t kLength = 896, kFirst = 3, kCount = 300;
const std::string kName = "STAMM___.ADR";

class LostRecord : public KeyedTest {
protected:
    void SetUp() override {
        KeyedTest::SetUp();
        host_ = std::make_shared<ScriptedDialogHost>();
        setDialogHost(host_);
    }

    static std::string keyOf(int32_t slot) { return "K" + std::to_string(100000 + 10 * slot); }

    // The file in key order, and the note a descending sort of it leaves
    // when it dies after its first write: slot `slot` holds the record the
    // sort sends there, and the record it held is in the note alone (its
    // new slot was not written yet). Then byte `byte` of that record's
    // entry is flipped.
    void leaveNote(int32_t slot, std::size_t byte) {
        DB_CloseAll();
        std::filesystem::remove(dir_.path() / kName);
        std::vector<std::string> keys;
        for (int32_t s = 0; s < kCount; ++s) keys.push_back(keyOf(s));
        makeFile(kName, kAddresses, keys, 'x');
        std::unique_ptr<File> file;
        ASSERT_TRUE(fileSystem().open(at(kName), OpenMode{}, file).ok());
        ASSERT_TRUE(file->lock(0, kWholeFile, LockKind::exclusive, {}).ok());
        std::vector<int32_t> want(kCount);
        std::iota(want.rbegin(), want.rend(), 0);
        int64_t size = 0;
        ASSERT_TRUE(file->size(size).ok());
        {
            SortNote note(*file, kLength, kFirst, kCount);
            ASSERT_TRUE(note.begin(want, {}, size).ok());
            const std::string all = get(kName);
            const std::string incoming = all.substr(std::size_t(kFirst - 1 + want[std::size_t(slot)]) * kLength, kLength);
            ASSERT_TRUE(file->writeAt(int64_t(kFirst - 1 + slot) * kLength, incoming).ok());
        }
        (void)file->unlock(0, kWholeFile);
        (void)file->close();
        std::string note = get(kName + ".shift");
        note[128 + std::size_t(slot) * (kLength + 20) + byte] ^= 0x20;
        put(kName + ".shift", note);
    }

    // The repair of the next holder of the whole-file lock.
    Status repair() {
        std::unique_ptr<File> file;
        EXPECT_TRUE(fileSystem().open(at(kName), OpenMode{}, file).ok());
        EXPECT_TRUE(file->lock(0, kWholeFile, LockKind::exclusive, {}).ok());
        const Status s = repairNotedShift(*file);
        (void)file->unlock(0, kWholeFile);
        (void)file->close();
        return s;
    }

    // Keys of `expected` that DB_SearchKey does not find at a record that
    // holds them, and those DB_NewKey inserts a second time.
    std::pair<int, int> misled(const std::vector<std::string>& expected) {
        int notFound = 0, insertedAgain = 0;
        Opened o = open(kName, access::kRecordsShared);
        EXPECT_GT(o.kanal.nr, 0);
        const std::vector<std::string> recs = records(kName, kAddresses);
        for (const std::string& k : expected) {
            std::string key = k;
            int32_t position = 0;
            bool found = false;
            DB_SearchKey(key, lastRecord(kName), kAddresses, o.kanal, position, found, false);
            const int32_t i = position - kFirst;
            if (!found || i < 0 || i >= int32_t(recs.size()) || recs[std::size_t(i)].compare(0, k.size(), k) != 0)
                ++notFound;
        }
        for (const std::string& k : expected) {
            std::string key = k;
            int32_t anz = 0, position = 0;
            bool ok = false;
            DB_NewKey(at(kName), key, kAddresses, o.kanal, anz, position, ok);
            insertedAgain += ok;
        }
        DB_Close(o.kanal, o.wasOpen);
        return {notFound, insertedAgain};
    }

    std::shared_ptr<ScriptedDialogHost> host_;
};

// A record nowhere whole (its bytes in its entry hit) at the first probe of
// the search, in either half, and at both ends: its slot goes, the records
// behind it move up, the count is one less, and it alone is reported.
// Then keys inserted around its place land in order.
TEST_F(LostRecord, ARecordNowhereWholeLeavesNoSlotASearchTripsOn) {
    const int32_t slots[] = {149, 74, 227, 0, kCount - 1};
    for (int32_t slot : slots) {
        SCOPED_TRACE("record " + std::to_string(kFirst + slot));
        leaveNote(slot, 12 + 3);
        const Status s = repair();
        EXPECT_EQ(s.code, err::kInputPastEnd);
        EXPECT_NE(s.detail.find("Satz " + std::to_string(kFirst + slot) + " "), std::string::npos) << s.detail;
        EXPECT_FALSE(exists(kName + ".shift"));
        EXPECT_EQ(get(kName).substr(60, 4), std::string(4, '\0')) << "the header's word back";

        std::vector<std::string> expected;
        for (int32_t k = 0; k < kCount; ++k)
            if (k != slot) expected.push_back(keyOf(k));
        EXPECT_TRUE(keys(kName, kAddresses) == expected) << "every other record once, in order, no slot left";
        EXPECT_EQ(get(kName).size(), std::size_t(kFirst - 1 + kCount - 1) * kLength);
        const auto [notFound, again] = misled(expected);
        EXPECT_EQ(notFound, 0) << "keys not found";
        EXPECT_EQ(again, 0) << "existing keys inserted a second time";

        // Keys around the lost one's place, and the lost key itself.
        const std::string lost = keyOf(slot);
        const std::string around[] = {lost, lost + "A", keyOf(slot - 1) + "A", keyOf(slot + 1) + "A",
                                      keyOf(slot) + "0", keyOf(slot + 1) + "0"};
        Opened o = open(kName, access::kRecordsShared);
        for (const std::string& k : around) {
            std::string key = k;
            int32_t anz = 0, position = 0;
            bool ok = false;
            DB_NewKey(at(kName), key, kAddresses, o.kanal, anz, position, ok);
            EXPECT_TRUE(ok) << k;
            expected.push_back(k);
        }
        DB_Close(o.kanal, o.wasOpen);
        std::sort(expected.begin(), expected.end());
        EXPECT_TRUE(keys(kName, kAddresses) == expected) << "the inserts in order";
        EXPECT_EQ(misled(expected).first, 0) << "keys not found after the inserts";
    }
}

// Only the entry's checksum hit, or its order: the record's bytes in the
// entry match the fingerprint the entry of its new slot keeps, and it is
// put back -- the file as before the sort, nothing reported.
TEST_F(LostRecord, ARecordWholeInItsDamagedEntryIsPutBack) {
    struct Harm {
        const char* what;
        std::size_t byte;
    };
    const Harm harms[] = {
        {"the entry's checksum", 12 + kLength + 2},
        {"the entry's order", 1},
        {"the entry's fingerprint", 6},
    };
    for (const Harm& h : harms) {
        SCOPED_TRACE(h.what);
        leaveNote(149, h.byte);
        std::vector<std::string> expected;
        for (int32_t k = 0; k < kCount; ++k) expected.push_back(keyOf(k));
        const Status s = repair();
        EXPECT_TRUE(s.ok()) << s.detail;
        EXPECT_TRUE(keys(kName, kAddresses) == expected);
        EXPECT_FALSE(exists(kName + ".shift"));
    }
}

}  // namespace
}  // namespace bau::test
