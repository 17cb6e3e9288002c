// A file with further names is read and opened without a listing of its
// folder each time, and never misses the note of a save in place beside
// another of its names, however the folder changed since it was listed; a
// channel's open of it takes no lock for its second name alone.

#include "base/file_text.h"
#include "platform/dialog/scripted_dialog_host.h"
#include "platform/fs/in_place_note.h"
#include "platform/fs/note_other_names.h"
#include "platform/fs/temporary_names.h"
#include "records/channels.h"
#include "tests/fs/channel_opens.h"
#include "tests/fs/prr_file.h"
#include "tests/fs/rights_not_exact.h"
#include "tests/keyed/dies_at_write.h"
#include "tests/support/file_bytes.h"
#include "tests/support/forked.h"
#include "tests/support/hold_wait.h"
#include "tests/support/test_support.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace bau::test {
namespace {

namespace stdfs = std::filesystem;
using std::chrono::milliseconds;

stdfs::path noteOf(const stdfs::path& target) { return derivedPath(target.string(), kInPlaceNoteSuffix); }

// What the server's reader of whole files gives, by name: "old", "torn",
// or a refusal.
std::string readThroughServer(const stdfs::path& file, const std::string& old, const std::string& torn) {
    std::string bytes;
    const Status s = readWholeFile(file.string(), bytes);
    if (!s.ok()) return "!" + std::to_string(s.code) + " " + s.detail;
    return bytes == old ? "old" : bytes == torn ? "torn" : std::to_string(bytes.size()) + " other bytes";
}

class NotesOfOtherNames : public ApartmentTest {
protected:
    void SetUp() override {
        ApartmentTest::SetUp();
        setDialogHost(std::make_shared<ScriptedDialogHost>());  // every dialog closed: Abbrechen
        stdfs::create_directories(folder_);
        for (int i = 0; i < 100; ++i) std::ofstream(folder_ / ("F" + std::to_string(i) + ".PLV")) << "x";
    }

    // `target` holding `old` torn by a save of `fresh` in place killed
    // half-way through its writes over it, its note beside it: true once
    // it lies so.
    static bool tornWithNote(const stdfs::path& target, const std::string& old, const std::string& fresh) {
        for (int n = 1; n < 40; ++n) {
            stdfs::remove(noteOf(target));
            putBytes(target, old);
            const int died = runForked([&] {
                setFileSystem(std::make_shared<RightsNotExact>(currentFileSystem()));
                setFileSystem(std::make_shared<DiesAtWrite>(currentFileSystem(), n, DiesAtWrite::When::half));
                return writeWholeFile(target.string(), fresh).ok() ? 0 : 1;
            });
            if (died != 9) return false;
            const std::string now = bytesOf(target);
            if (now != old && now != fresh) return stdfs::exists(noteOf(target));
        }
        return false;
    }

    TempDir dir_;
    const stdfs::path folder_ = dir_.path() / "ordner";
};

// A torn file whose note is moved aside, read through a second name: the
// folder is listed once and then trusted while it stays as it was; the
// note put back is found at the next read, however the folder's times
// moved: well after the listing, within the tick of the change the listing
// followed (where a coarse clock stamps both alike), or set back by hand to
// what the listing saw.
TEST_F(NotesOfOtherNames, ANoteOfAnotherNameIsFoundAfterEveryChangeOfItsFolder) {
    struct statfs kind {};
    ASSERT_EQ(::statfs(dir_.path().c_str(), &kind), 0);
    if (kind.f_type != EXT4_SUPER_MAGIC && kind.f_type != TMPFS_MAGIC && kind.f_type != XFS_SUPER_MAGIC &&
        kind.f_type != BTRFS_SUPER_MAGIC && kind.f_type != OVERLAYFS_SUPER_MAGIC)
        GTEST_SKIP() << "the ticks counted on are those of a local file system";
    const stdfs::path target = folder_ / "stand.xml", second = folder_ / "zweitname.xml";
    const stdfs::path aside = dir_.path() / "beiseite";
    const std::string old(20000, 'o'), fresh(30000, 'n');
    ASSERT_TRUE(tornWithNote(target, old, fresh));
    const std::string torn = bytesOf(target);
    stdfs::rename(noteOf(target), aside);
    ASSERT_EQ(::link(target.c_str(), second.c_str()), 0);

    enum Way { afterTheListing, withinTheTick, timeSetBack };
    struct Case {
        const char* row;
        Way way;
    } cases[] = {
        {"after the listing", afterTheListing},
        {"within the tick", withinTheTick},
        {"time set back", timeSetBack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        std::this_thread::sleep_for(milliseconds(30));  // more than a tick since the folder changed
        ASSERT_EQ(readThroughServer(second, old, torn), "torn") << "no note in the folder";
        const uint64_t listed = in_place::noteListings();
        for (int i = 0; i < 20; ++i) ASSERT_EQ(readThroughServer(second, old, torn), "torn");
        EXPECT_EQ(in_place::noteListings(), listed) << "the folder as it was is not listed again";

        if (c.way == withinTheTick) {
            std::ofstream(folder_ / "neu.txt") << "x";
            ASSERT_EQ(readThroughServer(second, old, torn), "torn");
        }
        const auto seen = stdfs::last_write_time(folder_);
        stdfs::rename(aside, noteOf(target));
        if (c.way == timeSetBack) stdfs::last_write_time(folder_, seen);
        EXPECT_EQ(readThroughServer(second, old, torn), "old");
        EXPECT_TRUE(bytesOf(target) == torn) << "a reader puts nothing back";
        stdfs::rename(noteOf(target), aside);
        stdfs::remove(folder_ / "neu.txt");
    }
}

// A folder that another user changes between every two reads is not
// listed again for a file whose names stay as they were: its other names'
// notes are looked at directly. A note put at one of them is found at the
// next read; so is one beside a name the file was given since, by a rename
// that leaves its count of names as it was.
TEST_F(NotesOfOtherNames, AChangingFolderIsNotListedAgainWhileTheFilesNamesStay) {
    const stdfs::path target = folder_ / "stand.xml", second = folder_ / "zweitname.xml";
    const stdfs::path renamed = folder_ / "umbenannt.xml", aside = dir_.path() / "beiseite";
    const std::string old(20000, 'o'), fresh(30000, 'n');
    ASSERT_TRUE(tornWithNote(target, old, fresh));
    const std::string torn = bytesOf(target);
    stdfs::rename(noteOf(target), aside);
    ASSERT_EQ(::link(target.c_str(), second.c_str()), 0);
    std::this_thread::sleep_for(milliseconds(30));  // more than a tick since the file's names changed

    ASSERT_EQ(readThroughServer(second, old, torn), "torn") << "no note in the folder";
    const uint64_t listed = in_place::noteListings();
    for (int i = 0; i < 20; ++i) {
        std::ofstream(folder_ / ("neu" + std::to_string(i) + ".txt")) << "x";
        ASSERT_EQ(readThroughServer(second, old, torn), "torn");
    }
    EXPECT_EQ(in_place::noteListings(), listed) << "listed again for changes that bring no name of the file";

    stdfs::rename(aside, noteOf(target));
    EXPECT_EQ(readThroughServer(second, old, torn), "old") << "the note put at the first name";
    EXPECT_EQ(in_place::noteListings(), listed);

    stdfs::rename(target, renamed);
    stdfs::rename(noteOf(target), noteOf(renamed));
    EXPECT_EQ(readThroughServer(second, old, torn), "old") << "the note beside the renamed first name";
    EXPECT_TRUE(bytesOf(second) == torn) << "a reader puts nothing back";
}

// Another user reads a record file whole (a copy of it), holding it
// shared, while a channel opens it through either of its two names, one
// beside it and one in a backup's folder: no note lies beside either, so
// the open takes no lock and waits for nobody.
TEST_F(NotesOfOtherNames, AChannelOpensAFileWithASecondNameThatAReaderHolds) {
    const ShortHoldWait shortWait;
    const stdfs::path file = folder_ / "DATEN.PRR", backup = dir_.path() / "sicherung" / "DATEN.PRR";
    putBytes(file, prr::recordFile(400, 'o'));
    stdfs::create_directories(backup.parent_path());
    ASSERT_EQ(::link(file.c_str(), backup.c_str()), 0);
    std::unique_ptr<File> reader;
    ASSERT_TRUE(fileSystem().open(file.string(), OpenMode{Access::read, false, Share::denyNone}, reader).ok());
    ASSERT_TRUE(reader->lock(0, kWholeFile, LockKind::shared).ok());
    for (const stdfs::path& name : {file, backup}) EXPECT_EQ(openedHere(name, access::kRecordsShared), "400") << name;
    (void)reader->close();
}

}  // namespace
}  // namespace bau::test
