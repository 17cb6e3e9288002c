#include "tests/fs/fs_fixture.h"

#include "platform/fs/case_variants.h"

#include <chrono>
#include <filesystem>
#include <thread>

#include <linux/magic.h>
#include <sys/vfs.h>

namespace bau::test {
namespace {

namespace stdfs = std::filesystem;
using std::chrono::hours;
using std::chrono::milliseconds;
using std::chrono::seconds;

class FolderTimes : public FsTest {};

// A folder holding a case variant is listed once and then trusted while it
// stays as it was, whichever way its time lies from ours: set an hour back
// or an hour ahead by hand (an archive unpacked with its times), or stamped
// by a clock running ahead of ours (a file server's), which is trusted once
// a second listing, a tick after the first, saw it unchanged. A variant
// made afterwards and hidden by setting the folder's time back to what the
// listing saw is found at the next resolution.
TEST_F(FolderTimes, AFolderIsListedAgainOnlyWhenItChanged) {
    struct statfs kind {};
    ASSERT_EQ(::statfs(dir_.path().c_str(), &kind), 0);
    if (kind.f_type != EXT4_SUPER_MAGIC && kind.f_type != TMPFS_MAGIC && kind.f_type != XFS_SUPER_MAGIC &&
        kind.f_type != BTRFS_SUPER_MAGIC && kind.f_type != OVERLAYFS_SUPER_MAGIC)
        GTEST_SKIP() << "the ticks counted on are those of a local file system";

    enum Time { pastByHand, aheadByHand, aheadByItsClock };
    struct Case {
        const char* row;
        Time time;
        int listings;  // in twenty resolutions, the second after a tick
    } cases[] = {
        {"past", pastByHand, 1},
        {"ahead", aheadByHand, 1},
        {"server", aheadByItsClock, 2},
    };
    for (const Case& c : cases) {
        const stdfs::path folder = dir_.path() / c.row;
        stdfs::create_directories(folder / "proj");
        put(std::string(c.row) + "/proj/STAND.TXT", "proj");
        for (int i = 0; i < 200; ++i) put(std::string(c.row) + "/e" + std::to_string(i), "");
        const auto now = stdfs::file_time_type::clock::now();
        if (c.time != aheadByItsClock) stdfs::last_write_time(folder, c.time == pastByHand ? now - hours(1) : now + hours(1));
        judgeFolderTimesWithClockBehind(c.time == aheadByItsClock ? std::chrono::nanoseconds(seconds(10)).count() : 0);
        const auto listed = stdfs::last_write_time(folder);

        const std::string path = std::string(c.row) + "/PROJ/STAND.TXT";
        const uint64_t before = caseListings();
        for (int i = 0; i < 20; ++i) {
            EXPECT_EQ(mustOpen(path, Access::read)->path(), at(std::string(c.row) + "/proj/STAND.TXT")) << c.row;
            if (i == 0) std::this_thread::sleep_for(milliseconds(30));
        }
        EXPECT_EQ(caseListings() - before, uint64_t(c.listings)) << c.row;

        stdfs::create_directories(folder / "Proj");
        put(std::string(c.row) + "/Proj/STAND.TXT", "Proj");
        stdfs::last_write_time(folder, listed);
        EXPECT_EQ(mustOpen(path, Access::read)->path(), at(std::string(c.row) + "/Proj/STAND.TXT")) << c.row;
    }
}

}  // namespace
}  // namespace bau::test
