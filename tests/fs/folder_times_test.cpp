#include "tests/fs/fs_fixture.h"

#include "platform/fs/case_variants.h"
#include "platform/fs/folder_stamps.h"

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
// a listing a tick after the first saw it unchanged, however often it was
// listed in between. A variant made afterwards and hidden by setting the
// folder's time back to what the listing saw is found at the next
// resolution.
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
    } cases[] = {
        {"past", pastByHand},
        {"ahead", aheadByHand},
        {"server", aheadByItsClock},
    };
    for (const Case& c : cases) {
        const stdfs::path folder = dir_.path() / c.row;
        stdfs::create_directories(folder / "proj");
        put(std::string(c.row) + "/proj/STAND.TXT", "proj");
        for (int i = 0; i < 200; ++i) put(std::string(c.row) + "/e" + std::to_string(i), "");
        const auto now = stdfs::file_time_type::clock::now();
        if (c.time != aheadByItsClock)
            stdfs::last_write_time(folder, c.time == pastByHand ? now - hours(1) : now + hours(1));
        judgeFolderTimesWithClockBehind(c.time == aheadByItsClock ? std::chrono::nanoseconds(seconds(10)).count() : 0);
        const auto listed = stdfs::last_write_time(folder);

        // Resolutions one after the other for longer than a tick, then some more.
        const std::string path = std::string(c.row) + "/PROJ/STAND.TXT";
        const std::string reached = at(std::string(c.row) + "/proj/STAND.TXT");
        const uint64_t before = caseListings();
        const auto start = std::chrono::steady_clock::now();
        do {
            ASSERT_EQ(mustOpen(path, Access::read)->path(), reached) << c.row;
        } while (std::chrono::steady_clock::now() - start < milliseconds(60));
        const uint64_t within = caseListings() - before;
        for (int i = 0; i < 20; ++i) ASSERT_EQ(mustOpen(path, Access::read)->path(), reached) << c.row;
        const uint64_t after = caseListings() - before - within;
        if (c.time == aheadByItsClock) {
            EXPECT_GE(within, 2u) << "a listing it cannot yet trust is repeated";
            EXPECT_LE(after, 1u);
        } else {
            EXPECT_EQ(within, 1u) << c.row;
            EXPECT_EQ(after, 0u) << c.row;
        }

        stdfs::create_directories(folder / "Proj");
        put(std::string(c.row) + "/Proj/STAND.TXT", "Proj");
        stdfs::last_write_time(folder, listed);
        EXPECT_EQ(mustOpen(path, Access::read)->path(), at(std::string(c.row) + "/Proj/STAND.TXT")) << c.row;
    }
}

}  // namespace
}  // namespace bau::test
