// A process killed at a random moment while it inserts and deletes at the
// front of a large keyed file: no record is lost, at worst one is there
// twice, next to itself.

#include "core/apartment.h"
#include "platform/fs/file_system.h"
#include "records/keyed_file.h"
#include "records/shift_journal.h"
#include "tests/keyed/keyed_fixture.h"

#include <chrono>
#include <random>
#include <thread>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bau::test {
namespace {

constexpr int16_t kElements = 70;  // ".PEL": 128 bytes, data from record 11, key 1-14

// Inserts a key before every other one and deletes it again, for ever: each
// change moves the whole file by one record, up and then down.
[[noreturn]] void shiftForEver(const std::string& path, int started) {
    changeForEver(path, started, [&](Kanal& kanal, int32_t& anz, const std::string& k) {
        std::string key = k;
        int32_t position = 0;
        bool ok = false;
        DB_NewKey(path, key, kElements, kanal, anz, position, ok);
        if (!ok) ::_exit(3);
        DB_DeleteRec(path, position);
    });
}

TEST_F(KeyedTest, AProcessKilledMidShiftLosesNoRecord) {
    constexpr int kRecords = 40000;  // 5 MB
    std::vector<std::string> base;
    for (int i = 0; i < kRecords; ++i) base.push_back("K" + std::to_string(100000 + i));
    std::mt19937 random(99);
    int killedMidChange = 0;
    for (int round = 0; round < 30; ++round) {
        makeFile("GROSS.PEL", kElements, base);
        int started[2];
        ASSERT_EQ(::pipe(started), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) shiftForEver(at("GROSS.PEL"), started[1]);
        ::close(started[1]);
        pollfd wait{started[0], POLLIN, 0};
        const bool began = ::poll(&wait, 1, 60000) == 1;
        ::close(started[0]);
        if (began) std::this_thread::sleep_for(std::chrono::microseconds(random() % 60000));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(began) << "the changes never began";
        ASSERT_TRUE(WIFSIGNALED(status)) << "the changes stopped by themselves: " << WEXITSTATUS(status);

        // Every key of the file in order; one of the inserted keys may
        // remain, and one record may be there twice (or, caught in the
        // middle of its copy, as a spare slot of its two neighbours).
        const std::vector<std::string> stored = keys("GROSS.PEL", kElements);
        std::size_t at = 0, repeated = 0, spare = 0, inserted = 0;
        std::string previous;
        for (const std::string& k : stored) {
            const bool known = k.size() == 7 && (k[0] == 'K' || k[0] == 'A');
            if (!known) {
                ++spare;
                continue;
            }
            if (k == previous) {
                ++repeated;
                continue;
            }
            EXPECT_GT(k, previous) << "round " << round;
            previous = k;
            if (k[0] == 'A') {
                ++inserted;
            } else if (at < base.size() && k == base[at]) {
                ++at;
            }
        }
        EXPECT_EQ(at, base.size()) << "round " << round << ": every key there";
        EXPECT_LE(repeated + spare, 1u) << "round " << round;
        EXPECT_LE(inserted, 1u) << "round " << round;
        // A kill inside a change leaves its note (and perhaps moved records).
        if (headerNotesShift(get("GROSS.PEL")) || repeated + spare + inserted > 0 || stored.size() != base.size())
            ++killedMidChange;
    }
    // The kills met the changes, not only the moments between them.
    EXPECT_GE(killedMidChange, 3);
}

// The side file of the notes stays open with its data file from one shift
// to the next, the header's word NUL between shifts (the side file's last
// note then counts for nothing), and goes when the channel closes: the
// folder keeps the data file alone, which can then be removed.
TEST_F(KeyedTest, TheShiftNoteIsOverBetweenShiftsAndGoesWithTheChannel) {
    std::vector<std::string> base;
    for (int i = 0; i < 300; ++i) base.push_back("K" + std::to_string(100000 + i));
    makeFile("KLEIN.PEL", kElements, base);
    Opened o = open("KLEIN.PEL", access::kRecordsShared);
    ASSERT_GT(o.kanal.nr, 0);
    int32_t anz = 0;
    for (const char* k : {"A100150", "A100010", "A100299", "A100000"}) {
        std::string key = k;
        int32_t position = 0;
        bool ok = false;
        DB_NewKey(at("KLEIN.PEL"), key, kElements, o.kanal, anz, position, ok);
        ASSERT_TRUE(ok) << k;
        EXPECT_EQ(get("KLEIN.PEL").substr(60, 4), std::string(4, '\0')) << k;
    }
    EXPECT_EQ(keys("KLEIN.PEL", kElements).size(), base.size() + 4);
    EXPECT_TRUE(exists("KLEIN.PEL.shift"));
    DB_Close(o.kanal, o.wasOpen);
    EXPECT_FALSE(exists("KLEIN.PEL.shift"));
    EXPECT_EQ(fileSystem().remove(at("KLEIN.PEL")).code, 0);
}

}  // namespace
}  // namespace bau::test
