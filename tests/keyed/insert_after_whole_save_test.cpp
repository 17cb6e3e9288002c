// A keyed file another user holds and inserts into through its kept
// mapping: an attempt to save the file whole in between leaves every
// inserted record in the file.

#include "base/file_text.h"
#include "records/keyed_file.h"
#include "tests/keyed/keyed_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/hold_wait.h"

#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace bau::test {
namespace {

struct Board {
    std::atomic<int> child{0};
    std::atomic<int> parent{0};
};

class InsertAfterWholeSave : public KeyedTest {
protected:
    // A file of 256 KiB, whose inserts at the front take the kept mapping.
    std::vector<std::string> makeLarge(const std::string& name, int16_t code) {
        std::vector<std::string> keys;
        for (int i = 0; i < 2000; ++i) {
            char k[16];
            std::snprintf(k, sizeof k, "K%06d", 2 * i);
            keys.push_back(k);
        }
        makeFile(name, code, keys);
        return keys;
    }
};

// Whether this process maps the file at `path` (one removed or replaced:
// `gone`).
bool mapped(const std::string& path, bool gone) {
    std::ifstream maps("/proc/self/maps");
    const std::string wanted = " " + path + (gone ? " (deleted)" : "");
    for (std::string line; std::getline(maps, line);)
        if (line.size() >= wanted.size() && line.compare(line.size() - wanted.size(), wanted.size(), wanted) == 0)
            return true;
    return false;
}

// The other user inserts at the front of a file of 256 KiB (a move that
// takes the kept mapping), the test's user tries to save the file whole,
// and the other user inserts again: refused, and both records are in the
// file with all the old ones.
TEST_F(InsertAfterWholeSave, RecordsInsertedAroundARefusedSaveAreInTheFile) {
    constexpr int16_t kCode = 70;  // elements: 128-byte records
    const std::string name = "R.PEL", path = at(name);
    const std::vector<std::string> old = makeLarge(name, kCode);
    Board* board = sharedBoard<Board>();
    ASSERT_NE(board, nullptr);
    Child other = forkChild([&] {
        Apartment::reset();
        std::string p = path;
        Kanal kanal;
        int32_t anz = 0, position = 0;
        bool wasOpen = false, ok = false;
        DB_Open(p, access::kRecordsShared, kanal, anz, wasOpen);
        if (kanal.nr <= 0) return 10;
        std::string first = "A1", second = "A2";
        DB_NewKey(path, first, kCode, kanal, anz, position, ok);
        if (!ok) return 11;
        board->child = 1;
        if (!within([&] { return board->parent.load() >= 1; })) return 12;
        DB_NewKey(path, second, kCode, kanal, anz, position, ok);
        DB_Close(kanal, wasOpen);
        return ok ? 0 : 13;
    });
    ASSERT_TRUE(within([&] { return board->child.load() >= 1; })) << "the first insert never came";
    int32_t reported = 0;
    {
        const ShortHoldWait shortWait;
        reported = writeWholeFile(path, "neu").code;
    }
    board->parent = 1;
    EXPECT_EQ(other.end(), 0) << "10: not opened, 11/13: an insert failed, 12: never asked to go on";
    unshare(board);
    EXPECT_EQ(reported, err::kPermissionDenied);
    ASSERT_EQ(lastRecord(name), 10 + 2 + int32_t(old.size())) << "the file is not the keyed file";
    std::vector<std::string> expected = {"A1", "A2"};
    expected.insert(expected.end(), old.begin(), old.end());
    EXPECT_EQ(keys(name, kCode), expected);
}

// The apartment inserts into the file and closes it (its mapping kept for
// the next opener), then saves the file whole: no mapping of the replaced
// file is left, which would keep its space on the disk.
TEST_F(InsertAfterWholeSave, ASaveLeavesNoMappingOfTheFileItReplaced) {
    constexpr int16_t kCode = 70;
    const std::string name = "R.PEL", path = at(name);
    makeLarge(name, kCode);
    Opened o = open(name, access::kRecordsShared);
    int32_t anz = o.anz, position = 0;
    bool ok = false;
    std::string key = "A1";
    DB_NewKey(path, key, kCode, o.kanal, anz, position, ok);
    DB_Close(o.kanal, o.wasOpen);
    ASSERT_TRUE(ok);
    ASSERT_TRUE(mapped(path, false)) << "the insert took no mapping";
    ASSERT_TRUE(writeWholeFile(path, "neu").ok());
    EXPECT_FALSE(mapped(path, true));
}

}  // namespace
}  // namespace bau::test
