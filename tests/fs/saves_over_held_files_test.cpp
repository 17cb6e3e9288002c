// A file written whole beside its target never replaces a file another
// user writes: a save over a file another user holds open for writing is
// refused and that user's writes land in the file; and from the start of
// a save until its rename nobody else may open its target for writing or
// against writing (readers may), whether the save writes beside the target
// or, in a folder that takes no new file, in place.

#include "base/file_text.h"
#include "core/apartment.h"
#include "platform/dialog/scripted_dialog_host.h"
#include "platform/fs/forwarding.h"
#include "platform/fs/written_beside.h"
#include "records/channels.h"
#include "tests/support/child_process.h"
#include "tests/fs/prr_file.h"
#include "tests/support/file_bytes.h"
#include "tests/support/hold_wait.h"
#include "tests/support/test_support.h"

#include <atomic>
#include <filesystem>
#include <iterator>

namespace bau::test {
namespace {

namespace stdfs = std::filesystem;

using prr::kRecord;
using prr::recordFile;

// The steps two users tell each other, in memory shared with the child.
struct Board {
    std::atomic<int> child{0};   // how far the other user got
    std::atomic<int> parent{0};  // how far the test's user got
};

// Waits (bounded) until the parent reaches `step`.
bool parentAt(Board& b, int step) { return within([&] { return b.parent.load() >= step; }); }

// How the other user holds the file open for writing: on a channel
// (DB_Open 100) or through the file layer.
struct Holder {
    const char* name;
    bool byChannel;
};

// The file held open as the holder holds it, and written record by record.
struct Held {
    Kanal kanal;
    bool wasOpen = false;
    std::unique_ptr<File> file;

    bool open(const Holder& h, std::string path) {
        if (h.byChannel) {
            int32_t anz = 0;
            DB_Open(path, access::kRecordsShared, kanal, anz, wasOpen);
            return kanal.nr > 0;
        }
        return fileSystem().open(path, OpenMode{Access::readWrite, false, Share::denyNone}, file).ok();
    }
    bool write(int32_t record, char fill) {
        const std::string bytes(kRecord, fill);
        if (file) return file->writeAt(int64_t(record - 1) * kRecord, bytes).ok();
        return writeRecord(kanal, record, bytes).ok();
    }
    void close() {
        if (file) (void)file->close();
        if (kanal.nr > 0) DB_Close(kanal, wasOpen);
    }
};

// A save written beside its target; the error it reports, 0 when saved.
struct Save {
    const char* name;
    std::function<int32_t(const std::string& target, const std::string& bytes)> run;
};

int32_t besideSave(const std::string& target, const std::string& bytes, bool replacesAnything) {
    WrittenBeside beside;
    Status s = beside.open(target, replacesAnything);
    if (s.ok()) s = beside.file().writeAt(0, bytes);
    if (s.ok()) s = beside.putInPlace();
    return s.code;
}

const Save kSaves[] = {
    {"writeWholeFile", [](const std::string& t, const std::string& b) { return writeWholeFile(t, b).code; }},
    {"WrittenBeside", [](const std::string& t, const std::string& b) { return besideSave(t, b, false); }},
    {"WrittenBeside replacing anything",
     [](const std::string& t, const std::string& b) { return besideSave(t, b, true); }},
};

const Holder kHolders[] = {{"DB_Open 100", true}, {"an open for writing", false}};

class SavesOverHeldFiles : public ApartmentTest {
protected:
    void SetUp() override {
        ApartmentTest::SetUp();
        setDialogHost(std::make_shared<ScriptedDialogHost>());  // every dialog closed: Abbrechen
        board_ = sharedBoard<Board>();
        ASSERT_NE(board_, nullptr);
    }
    void TearDown() override {
        DB_CloseAll();
        unshare(board_);
        ApartmentTest::TearDown();
    }
    TempDir dir_;
    Board* board_ = nullptr;
};

// The other user holds the file open for writing and writes a record before
// and one after the save: the save is refused (70) and both records are in
// the file, around the old content.
TEST_F(SavesOverHeldFiles, ASaveOverAFileAnotherUserWritesIsRefusedAndTheWritesLand) {
    const std::string target = dir_.folder() + "ZIEL.PRR";
    const std::string old = recordFile(4, 'o');
    std::string expected = old;
    expected.replace(kRecord, kRecord, std::string(kRecord, 'b'));
    expected.replace(2 * kRecord, kRecord, std::string(kRecord, 'c'));
    for (const Holder& holder : kHolders) {
        for (const Save& save : kSaves) {
            SCOPED_TRACE(std::string(holder.name) + ", " + save.name);
            putBytes(target, old);
            board_->child = 0;
            board_->parent = 0;
            Child other = forkChild([&] {
                Apartment::reset();
                Held held;
                if (!held.open(holder, target) || !held.write(2, 'b')) return 10;
                board_->child = 1;
                if (!parentAt(*board_, 1)) return 11;
                const bool written = held.write(3, 'c');
                held.close();
                return written ? 0 : 12;
            });
            ASSERT_TRUE(within([&] { return board_->child.load() >= 1; })) << "the other user never held the file";
            int32_t reported = 0;
            {
                const ShortHoldWait shortWait;
                reported = save.run(target, "neu");
            }
            board_->parent = 1;
            EXPECT_EQ(other.end(), 0) << "10: not opened, 11: never asked to write on, 12: the write failed";
            EXPECT_EQ(reported, err::kPermissionDenied);
            EXPECT_EQ(bytesOf(target), expected);
            EXPECT_EQ(std::distance(stdfs::directory_iterator(dir_.path()), stdfs::directory_iterator()), 1)
                << "something left beside the file";
        }
    }
}

// A folder that takes no new file (the make of the file beside the target
// is refused with 75): the save writes the target in place.
class NoNewFiles final : public ForwardingFileSystem {
public:
    using ForwardingFileSystem::ForwardingFileSystem;
    Status open(const std::string& path, const OpenMode& mode, std::unique_ptr<File>& file) override {
        if (mode.create && mode.exclusive) return Status::Error(err::kPathFileAccess, path + ": no new files here");
        return ForwardingFileSystem::open(path, mode, file);
    }
};

// Which opens another user is granted.
enum Granted : int {
    kDenyingWriters = 1,  // DB_Open 103
    kWriter = 2,          // an open for writing
    kReaderDenyingWriters = 4,
    kReader = 8,
};

// While a save is under way (opened, written, not yet in place) another user
// tries to open its target: only a reader is let in. Once the save is in
// place the other user opens the file denying writers and writes a record,
// which is in the file.
TEST_F(SavesOverHeldFiles, ASaveUnderWayKeepsEveryOtherWriterOffItsTarget) {
    const std::string target = dir_.folder() + "ZIEL.PRR";
    const std::string old = recordFile(4, 'o'), fresh = recordFile(3, 'n');
    std::string expected = fresh;
    expected.replace(kRecord, kRecord, std::string(kRecord, 'b'));
    struct Way {
        const char* name;
        bool replacesAnything;
        bool inPlace;
    } const ways[] = {
        {"beside", false, false},
        {"beside, replacing anything", true, false},
        {"in place", false, true},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        putBytes(target, old);
        board_->child = 0;
        board_->parent = 0;
        Child other = forkChild([&] {
            Apartment::reset();
            if (!parentAt(*board_, 1)) return 100;
            int granted = 0;
            const auto tryOpen = [&](Access access, Share share, int bit) {
                std::unique_ptr<File> f;
                if (fileSystem().open(target, OpenMode{access, false, share}, f).ok()) granted |= bit;
                if (f) (void)f->close();
            };
            {
                std::string path = target;
                Kanal kanal;
                int32_t anz = 0;
                bool wasOpen = false;
                DB_Open(path, access::kRecordsDenyWrite, kanal, anz, wasOpen);
                if (kanal.nr > 0) granted |= kDenyingWriters;
                DB_CloseAll();
            }
            tryOpen(Access::readWrite, Share::denyNone, kWriter);
            tryOpen(Access::read, Share::denyWrite, kReaderDenyingWriters);
            tryOpen(Access::read, Share::denyNone, kReader);
            board_->child = 1;
            if (!parentAt(*board_, 2)) return 101;
            std::string path = target;
            Kanal kanal;
            int32_t anz = 0;
            bool wasOpen = false;
            DB_Open(path, access::kRecordsDenyWrite, kanal, anz, wasOpen);
            if (kanal.nr <= 0) return 102;
            const bool written = writeRecord(kanal, 2, std::string(kRecord, 'b')).ok();
            DB_Close(kanal, wasOpen);
            return granted | (written ? 0 : 64);
        });
        if (way.inPlace) setFileSystem(std::make_shared<NoNewFiles>(currentFileSystem()));
        WrittenBeside beside;
        ASSERT_TRUE(beside.open(target, way.replacesAnything).ok());
        ASSERT_TRUE(beside.file().writeAt(0, fresh).ok());
        board_->parent = 1;
        ASSERT_TRUE(within([&] { return board_->child.load() >= 1; })) << "the other user never tried";
        EXPECT_TRUE(beside.putInPlace().ok());
        setFileSystem(nullptr);
        board_->parent = 2;
        EXPECT_EQ(other.end(), kReader) << "1: DB_Open 103, 2: a writer, 4: a reader denying writers, 8: a reader "
                                           "let in; 64: the write after the save failed; 100+: lost";
        EXPECT_EQ(bytesOf(target), expected);
    }
}

}  // namespace
}  // namespace bau::test
