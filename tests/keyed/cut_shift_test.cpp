// A shift whose process dies after any one of its writes: the next holder of
// the lock finds every record whole, each once, and the change undone -- it
// is done only once its note is cleared, its last write.
// The moves here go in the system's writes, a piece at a time, so every
// write is a point where a process can stop.

#include "platform/fs/forwarding.h"
#include "records/channels.h"
#include "records/file_header.h"
#include "records/keyed_file.h"
#include "records/record_shift.h"
#include "records/shift_journal.h"
#include "tests/fs/fs_fixture.h"

#include <climits>

#include <sys/wait.h>
#include <unistd.h>

namespace bau::test {
namespace {

namespace K = layout::DateiKopf;

constexpr int32_t kLength = 256;
// Enough records that a move from the front is longer than one piece.
constexpr int32_t kLast = 4100;

std::string record(int32_t i) {
    std::string r = "R" + std::to_string(100000 + i);
    for (int32_t at = int32_t(r.size()); at < kLength; ++at) r += char('a' + (i + at) % 26);
    return r;
}

std::string headerRecord(int32_t last) {
    Record head(std::string(std::size_t(kLength), '\0'));
    head.setInt32(K::LetzterSatz.pos, last);
    head.setInt16(K::Satzlaenge.pos, kLength);
    return head.bytes();
}

std::string fileOf(const std::vector<std::string>& records) {
    std::string bytes = headerRecord(int32_t(records.size()) + 1);
    for (const std::string& r : records) bytes += r;
    return bytes;
}

// The file's moves go in the base version's writes, and the process ends
// before write number `cutAt` (counted from 0), as a kill would end it.
class CutShort final : public ForwardingFile {
public:
    CutShort(std::unique_ptr<File> target, int cutAt) : ForwardingFile(std::move(target)), left_(cutAt) {}
    using ForwardingFile::moveBytes;
    Status writeAt(int64_t offset, std::string_view data) override {
        step();
        return ForwardingFile::writeAt(offset, data);
    }
    Status truncate(int64_t bytes) override {
        step();
        return ForwardingFile::truncate(bytes);
    }
    Status moveBytes(int64_t from, int64_t to, int64_t length, int64_t& done, const MoveMarks& marks) override {
        return File::moveBytes(from, to, length, done, marks);
    }
    int used(int cutAt) const { return cutAt - left_; }

private:
    void step() {
        if (left_-- == 0) ::_exit(9);
    }
    int left_;
};

struct Change {
    const char* what;
    bool insert;
    int32_t position;  // the record slot (2 the first data record)
};

class CutShiftTest : public FsTest {
protected:
    std::string contents() {
        std::unique_ptr<File> file = mustOpen(name_, Access::read);
        int64_t size = 0;
        EXPECT_TRUE(file->size(size).ok());
        return read(*file, 0, std::size_t(size));
    }

    // Runs the change on the file, ending before write `cutAt`; returns the
    // writes it made when it ran to the end.
    int run(const Change& c, int cutAt) {
        std::unique_ptr<File> plain = mustOpen(name_);
        CutShort file(std::move(plain), cutAt);
        EXPECT_TRUE(file.lock(0, kWholeFile, LockKind::exclusive, {}).ok());
        if (c.insert) {
            RecordShift shift(file, kLength);
            const std::string incoming = record(-c.position);
            EXPECT_TRUE(shift.openSlot(c.position, kLast, incoming).ok());
            EXPECT_TRUE(file.writeAt(int64_t(c.position - 1) * kLength, incoming).ok());
            EXPECT_TRUE(shift.finish().ok());
        } else {
            (void)removeRecordHeld(file, kLength, c.position, kLast, "CutShiftTest");
        }
        (void)file.unlock(0, kWholeFile);
        (void)file.close();
        return file.used(cutAt);
    }

    std::string name_ = "CUT.DAT";
};

TEST_F(CutShiftTest, EveryWriteOfAShiftCutShortLeavesEveryRecordWholeAndOnce) {
    std::vector<std::string> before;
    for (int32_t i = 2; i <= kLast; ++i) before.push_back(record(i));
    const Change changes[] = {
        {"insert at the front", true, 2},
        {"insert in the middle", true, kLast / 2},
        {"insert before the last", true, kLast},
        {"delete at the front", false, 2},
        {"delete in the middle", false, kLast / 2},
        {"delete the last", false, kLast},
    };
    for (const Change& c : changes) {
        std::vector<std::string> after = before;
        if (c.insert)
            after.insert(after.begin() + (c.position - 2), record(-c.position));
        else
            after.erase(after.begin() + (c.position - 2));
        const std::string beforeBytes = fileOf(before), afterBytes = fileOf(after);
        put("CUT.DAT", beforeBytes);
        const int writes = run(c, INT_MAX);
        ASSERT_TRUE(contents() == afterBytes) << c.what;

        // Every write near either end of the change and of the pieces'
        // border, every fifth in between.
        for (int cutAt = 0; cutAt < writes; cutAt += (cutAt < 40 || writes - cutAt < 40 || std::abs(cutAt - writes / 2) < 20) ? 1 : 5) {
            put("CUT.DAT", beforeBytes);
            const pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                (void)run(c, cutAt);
                ::_exit(0);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9) << c.what << " cut at " << cutAt;

            std::unique_ptr<File> next = mustOpen("CUT.DAT");
            ASSERT_TRUE(next->lock(0, kWholeFile, LockKind::exclusive, {}).ok());
            repairInterruptedShift(*next, "CutShiftTest");
            ASSERT_TRUE(next->unlock(0, kWholeFile).ok());
            ASSERT_TRUE(next->close().ok());
            ASSERT_TRUE(contents() == beforeBytes) << c.what << " cut at " << cutAt << " of " << writes;
        }
    }
}

// A lookup through a channel that was open before the process died finds
// the note and has the shift put right before it reads a record.
TEST_F(CutShiftTest, ALookupPutsRightAShiftCutShortBeforeItReads) {
    constexpr int16_t kKind = 52;  // records of 256 bytes from record 2, key 1-68
    name_ = "STAMM___.ADB";
    std::vector<std::string> before;
    for (int32_t i = 2; i <= kLast; ++i) before.push_back(record(i));
    std::vector<std::string> after = before;
    after.insert(after.begin() + (kLast / 2 - 2), record(-kLast / 2));
    const Change insert{"insert in the middle", true, kLast / 2};
    put(name_, fileOf(before));
    const int writes = run(insert, INT_MAX);

    put(name_, fileOf(before));
    std::string name = at(name_);
    Kanal kanal;
    int32_t anz = 0;
    bool wasOpen = false;
    DB_Open(name, access::kRecordsReadOnly, kanal, anz, wasOpen);
    ASSERT_GT(kanal.nr, 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        (void)run(insert, writes / 2);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9);
    ASSERT_TRUE(headerNotesShift(contents()));

    std::string key = record(kLast / 3).substr(0, 68);
    int32_t position = 0;
    bool found = false;
    DB_SearchKey(key, kLast, kKind, kanal, position, found, false);
    EXPECT_TRUE(found);
    const std::string stored = contents();
    EXPECT_FALSE(headerNotesShift(stored));
    EXPECT_TRUE(stored == fileOf(before) || stored == fileOf(after));
    DB_Close(kanal, wasOpen);
}

}  // namespace
}  // namespace bau::test
