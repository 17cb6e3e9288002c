// A file torn by a killed save in place, with a second name in its folder,
// is never served torn by either name wherever it went: in a copy of its
// folder (`cp -a`, which keeps the names one file) and where the file got
// a new file number (as a remount that numbers files anew). The note pairs
// with the file by the name it stands beside, not by the number in its
// head.

#include "base/file_text.h"
#include "platform/dialog/scripted_dialog_host.h"
#include "platform/fs/in_place_note.h"
#include "records/channels.h"
#include "tests/fs/channel_opens.h"
#include "tests/fs/prr_file.h"
#include "tests/fs/rights_not_exact.h"
#include "tests/keyed/dies_at_write.h"
#include "tests/support/file_bytes.h"
#include "tests/support/forked.h"
#include "tests/support/test_support.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace bau::test {
namespace {

namespace stdfs = std::filesystem;

constexpr std::size_t kSector = 512, kPage = 4096;

stdfs::path noteOf(const stdfs::path& target) { return target.string() + std::string(kInPlaceNoteSuffix); }

// "old", "torn", or what else the server's reader of whole files gives.
std::string readThroughServer(const stdfs::path& file, const std::string& old, const std::string& torn) {
    std::string bytes;
    const Status s = readWholeFile(file.string(), bytes);
    if (!s.ok()) return "!" + std::to_string(s.code) + " " + s.detail;
    return bytes == old ? "old" : bytes == torn ? "torn" : std::to_string(bytes.size()) + " other bytes";
}

uint64_t numberOf(const stdfs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 ? uint64_t(st.st_ino) : 0;
}

class NotesByName : public ApartmentTest {
protected:
    void SetUp() override {
        ApartmentTest::SetUp();
        setDialogHost(std::make_shared<ScriptedDialogHost>());
        // Saves over existing files go in place.
        setFileSystem(std::make_shared<RightsNotExact>(currentFileSystem()));
        stdfs::create_directories(folder_);
    }

    // "STAND.PRR" in the folder holding `old`, a save of `fresh` over it
    // killed with its note whole, then torn as a share may leave it, and a
    // second name "ZWEIT.PRR" beside it: the torn bytes.
    std::string tornWithTwoNames(const std::string& old, const std::string& fresh) {
        const stdfs::path target = folder_ / "STAND.PRR";
        putBytes(target, old);
        const int died = runForked([&] {
            setFileSystem(std::make_shared<DiesAtWrite>(currentFileSystem(), 4, DiesAtWrite::When::before));
            return writeWholeFile(target.string(), fresh).ok() ? 0 : 1;
        });
        EXPECT_EQ(died, 9);
        EXPECT_TRUE(stdfs::exists(noteOf(target)));
        std::string torn = fresh;
        torn.replace(2 * kPage, 3 * kSector, old.substr(2 * kPage, 3 * kSector));
        putBytes(target, torn);
        EXPECT_EQ(::link(target.c_str(), (folder_ / "ZWEIT.PRR").c_str()), 0);
        return torn;
    }

    TempDir dir_;
    const stdfs::path folder_ = dir_.path() / "ordner";
};

// Where the folder went (a copy by `cp -a`, or its file numbered anew in
// place, both names kept one file): through either name the reader gets the
// old content and leaves the note; the opener, through the second name,
// puts the old content back for both names and retires the note.
TEST_F(NotesByName, ATornFileIsServedWholeByEveryNameWhereverItWent) {
    const std::string old = prr::recordFile(320, 'o'), fresh = prr::recordFile(448, 'n');
    const std::string count = std::to_string(old.size() / prr::kRecord);
    struct Case {
        const char* row;
        // Moves the folder's files where they are read: that folder.
        std::function<stdfs::path()> move;
    } cases[] = {
        {"a copy of the folder by cp -a",
         [&] {
             const stdfs::path copied = dir_.path() / "kopie";
             stdfs::remove_all(copied);
             const std::string cp = "cp -a '" + folder_.string() + "' '" + copied.string() + "'";
             EXPECT_EQ(std::system(cp.c_str()), 0);
             return copied;
         }},
        {"the file numbered anew in its folder",
         [&] {
             const stdfs::path target = folder_ / "STAND.PRR", second = folder_ / "ZWEIT.PRR";
             stdfs::copy_file(target, folder_ / "neu");
             stdfs::rename(folder_ / "neu", target);
             stdfs::remove(second);
             EXPECT_EQ(::link(target.c_str(), second.c_str()), 0);
             return folder_;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        stdfs::remove_all(folder_);
        stdfs::create_directories(folder_);
        const std::string torn = tornWithTwoNames(old, fresh);
        const uint64_t before = numberOf(folder_ / "STAND.PRR");
        const stdfs::path at = c.move();
        const stdfs::path target = at / "STAND.PRR", second = at / "ZWEIT.PRR";
        ASSERT_NE(numberOf(target), before) << "the file has a new number";
        ASSERT_EQ(numberOf(target), numberOf(second)) << "its two names are one file";
        ASSERT_TRUE(bytesOf(target) == torn);

        for (const stdfs::path& name : {second, target})
            EXPECT_EQ(readThroughServer(name, old, torn), "old") << name.filename();
        EXPECT_TRUE(bytesOf(target) == torn) << "a reader puts nothing back";
        EXPECT_TRUE(stdfs::exists(noteOf(target)));

        EXPECT_EQ(openedHere(second, access::kBytesShared), count);
        EXPECT_TRUE(bytesOf(second) == old) << "the opener puts the old content back";
        EXPECT_EQ(numberOf(target), numberOf(second));
        EXPECT_FALSE(stdfs::exists(noteOf(target)));
        for (const stdfs::path& name : {second, target})
            EXPECT_EQ(readThroughServer(name, old, torn), "old") << name.filename();
    }
}

}  // namespace
}  // namespace bau::test
