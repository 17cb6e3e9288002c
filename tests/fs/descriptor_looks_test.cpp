// What an open, a whole read and a channel's open ask of the system: a
// descriptor is not asked again for what its open answered, and a look at
// a note's name where nothing lies builds no text of a failure nobody
// reads. A file's kept answers never hide a change another user made once
// a file was used since, or a moment passed.

#include "base/file_text.h"
#include "records/channels.h"
#include "tests/fs/fs_fixture.h"
#include "tests/fs/interposed_looks.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include <unistd.h>

namespace bau::test {
namespace {

using interposed::looks;
using interposed::Looks;

class DescriptorLooks : public FsTest {
protected:
    // The fewest looks of `work` over 20 runs: a run the machine stops
    // for a while between two questions asks again, as it must.
    Looks fewest(const std::function<void()>& work) {
        Looks least{1000, 1000};
        for (int run = 0; run < 20; ++run) {
            looks() = {};
            work();
            least.descriptorLooks = std::min(least.descriptorLooks, looks().descriptorLooks);
            least.failureTexts = std::min(least.failureTexts, looks().failureTexts);
        }
        return least;
    }
};

TEST_F(DescriptorLooks, OpensAndReadsAskNoMoreThanTheyMust) {
    put("text.ini", std::string(2048, 'x'));
    struct Case {
        const char* what;
        std::function<void()> work;
        long descriptorLooks;
    };
    const Case cases[] = {
        // The open's, and one under the read's lock for the length and
        // the count of names together.
        {"a whole read",
         [&] {
             std::string bytes;
             ASSERT_TRUE(readWholeFile(at("text.ini"), bytes).ok());
             ASSERT_EQ(bytes.size(), 2048u);
         },
         2},
        // Its device and file number, its length and names: as its open saw them.
        {"an open's questions",
         [&] {
             std::unique_ptr<File> file = mustOpen("text.ini", Access::read);
             uint64_t device = 0, inode = 0;
             int64_t links = 0, length = 0;
             ASSERT_TRUE(file->identity(device, inode).ok());
             ASSERT_TRUE(file->links(links).ok());
             ASSERT_TRUE(file->size(length).ok());
             ASSERT_EQ(links, 1);
             ASSERT_EQ(length, 2048);
             ASSERT_TRUE(file->close().ok());
         },
         1},
        {"a channel's open and close",
         [&] {
             std::string name = at("DATEN.PLV");
             Kanal kanal;
             int32_t anz = 0;
             bool offen = false;
             DB_Open(name, access::kRecordsShared, kanal, anz, offen);
             ASSERT_NE(kanal.nr, 0);
             DB_Close(kanal, offen);
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.work();  // a channel's first open makes its file
        const Looks least = fewest(c.work);
        EXPECT_LE(least.descriptorLooks, c.descriptorLooks);
        EXPECT_EQ(least.failureTexts, 0);
    }
}

TEST_F(DescriptorLooks, AnotherUsersChangeIsSeenOnceAFileWasUsedOrAMomentPassed) {
    put("daten.dat", std::string(100, 'x'));
    put("anderes.dat", "y");
    std::unique_ptr<File> file = mustOpen("daten.dat", Access::read);
    std::unique_ptr<File> other = mustOpen("anderes.dat", Access::read);
    int64_t links = 0, length = 0;
    ASSERT_TRUE(file->links(links).ok());
    ASSERT_EQ(links, 1);
    // Another user's new name and longer file, learnt of through a file of
    // this process, or after a while.
    ASSERT_EQ(::link((dir_.path() / "daten.dat").c_str(), (dir_.path() / "zweiter.dat").c_str()), 0);
    put("daten.dat", std::string(200, 'x'));
    (void)read(*other, 0, 1);
    ASSERT_TRUE(file->links(links).ok());
    ASSERT_TRUE(file->size(length).ok());
    EXPECT_EQ(links, 2);
    EXPECT_EQ(length, 200);
    ASSERT_EQ(::link((dir_.path() / "daten.dat").c_str(), (dir_.path() / "dritter.dat").c_str()), 0);
    put("daten.dat", std::string(300, 'x'));
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(file->size(length).ok());
    ASSERT_TRUE(file->links(links).ok());
    EXPECT_EQ(length, 300);
    EXPECT_EQ(links, 3);
}

}  // namespace
}  // namespace bau::test
