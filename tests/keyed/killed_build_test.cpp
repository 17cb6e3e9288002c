// A process killed at a random moment while it inserts keys in random order
// into a large keyed file, each insert moving the records above its place:
// no record is lost, every insert that returned is there, and at worst one
// record is there twice, next to itself.

#include "core/apartment.h"
#include "records/keyed_file.h"
#include "tests/keyed/keyed_fixture.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <set>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bau::test {
namespace {

constexpr int16_t kElements = 70;  // ".PEL": 128 bytes, data from record 11, key 1-14
constexpr int kRecords = 40000;    // 5 MB

std::string baseKey(int i) { return "K" + std::to_string(100000 + i); }

// The n-th key inserted: between two stored keys, chosen at random.
std::string insertedKey(uint32_t n) {
    std::mt19937 random(n);
    return baseKey(int(random() % kRecords)) + "-" + std::to_string(10000 + n);
}

// Inserts the keys one after another, for ever, and tells the parent on
// `progress` each time one returned, so the parent knows which must be there.
[[noreturn]] void buildForEver(const std::string& path, Opened file, int progress) {
    try {
        for (uint32_t n = 0;; ++n) {
            if (n > 0 && ::write(progress, &n, sizeof n) != sizeof n) ::_exit(5);
            std::string key = insertedKey(n);
            int32_t position = 0;
            bool ok = false;
            DB_NewKey(path, key, kElements, file.kanal, file.anz, position, ok);
            if (!ok) ::_exit(3);
        }
    } catch (...) {
        ::_exit(4);
    }
}

TEST_F(KeyedTest, AProcessKilledWhileItBuildsInRandomOrderLosesNoRecord) {
    std::vector<std::string> base;
    for (int i = 0; i < kRecords; ++i) base.push_back(baseKey(i));
    const std::set<std::string> baseSet(base.begin(), base.end());
    std::mt19937 random(7);
    int killedMidInsert = 0;
    for (int round = 0; round < 20; ++round) {
        makeFile("BUILD.PEL", kElements, base);
        int progress[2];
        ASSERT_EQ(::pipe2(progress, O_CLOEXEC), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            Apartment::reset();
            buildForEver(at("BUILD.PEL"), open("BUILD.PEL", access::kRecordsShared), progress[1]);
        }
        ::close(progress[1]);
        // The kill is timed from the first insert that returned, however
        // slowly the process came up.
        uint32_t returned = 0;
        pollfd wait{progress[0], POLLIN, 0};
        const bool began = ::poll(&wait, 1, 60000) == 1;
        if (began) std::this_thread::sleep_for(std::chrono::microseconds(random() % 40000));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        for (uint32_t n = 0; ::read(progress[0], &n, sizeof n) == sizeof n;) returned = n;
        ::close(progress[0]);
        ASSERT_TRUE(began) << "the inserts never began";
        ASSERT_TRUE(WIFSIGNALED(status)) << "the inserts stopped by themselves: " << WEXITSTATUS(status);

        // Every key in order: all stored ones, all inserted ones that
        // returned, perhaps the one under way; one record perhaps twice (or,
        // caught in the middle of its copy, a spare slot of its neighbours).
        std::set<std::string> expected = baseSet;
        for (uint32_t n = 0; n < returned; ++n) expected.insert(insertedKey(n));
        const std::string underWay = insertedKey(returned);
        std::size_t repeated = 0, spare = 0;
        bool underWayThere = false;
        std::string previous;
        std::set<std::string> seen;
        for (const std::string& k : keys("BUILD.PEL", kElements)) {
            if (k == previous) {
                ++repeated;
                continue;
            }
            if (k == underWay) {
                underWayThere = true;
            } else if (expected.count(k) == 0) {
                ++spare;
                continue;
            }
            EXPECT_GT(k, previous) << "round " << round;
            previous = k;
            seen.insert(k);
        }
        seen.erase(underWay);
        EXPECT_TRUE(seen == expected) << "round " << round << ": " << expected.size() - seen.size() << " keys missing";
        EXPECT_LE(repeated + spare, 1u) << "round " << round;
        if (repeated + spare > 0 || underWayThere) ++killedMidInsert;

        // The next opener takes the spare slot out: every key once, in order.
        Opened next = open("BUILD.PEL", access::kRecordsShared);
        ASSERT_GT(next.kanal.nr, 0);
        std::vector<std::string> after = keys("BUILD.PEL", kElements);
        EXPECT_TRUE(std::is_sorted(after.begin(), after.end()) &&
                    std::adjacent_find(after.begin(), after.end()) == after.end())
            << "round " << round;
        std::set<std::string> kept(after.begin(), after.end());
        kept.erase(underWay);
        EXPECT_TRUE(kept == expected) << "round " << round << " after the next open";
        DB_Close(next.kanal, next.wasOpen);
    }
    // The kills met the inserts, not only the moments between them.
    EXPECT_GE(killedMidInsert, 3);
}

}  // namespace
}  // namespace bau::test
