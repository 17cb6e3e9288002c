// A wait for another opener's lock to go (File::awaitFree): it ends once
// the holder lets go, well before its bound, and takes nothing; a wait that
// gave up leaves no lock behind when its request is granted later, not even
// in a child forked meanwhile; and more waits than helpers still end at
// their bound.

#include "platform/fs/lock_waits.h"
#include "tests/fs/fs_fixture.h"

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace bau::test {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int64_t kByte = int64_t{1} << 61;

class LockWait : public FsTest {
protected:
    void SetUp() override {
        FsTest::SetUp();
        put("wait.PLT", std::string(100, 'a'));
        holder_ = mustOpen("wait.PLT");
        waiter_ = mustOpen("wait.PLT");
        ASSERT_TRUE(holder_ && waiter_);
    }
    // Whether a third opener could take the byte exclusively now.
    bool freeForOthers() {
        std::unique_ptr<File> third = mustOpen("wait.PLT");
        bool free = false;
        EXPECT_TRUE(third->lockIsFree(kByte, 1, LockKind::exclusive, free).ok());
        return free;
    }
    std::unique_ptr<File> holder_, waiter_;
};

TEST_F(LockWait, EndsWhenTheHolderLetsGoAndTakesNothing) {
    // Both kinds, as the chain lock's readers and writers wait.
    for (const LockKind kind : {LockKind::shared, LockKind::exclusive}) {
        ASSERT_TRUE(holder_->lock(kByte, 1, LockKind::exclusive).ok());
        std::thread letGo([&] {
            std::this_thread::sleep_for(50ms);
            EXPECT_TRUE(holder_->unlock(kByte, 1).ok());
        });
        bool free = false;
        const auto start = Clock::now();
        EXPECT_TRUE(waiter_->awaitFree(kByte, 1, kind, start + 5s, free).ok());
        const auto took = Clock::now() - start;
        letGo.join();
        EXPECT_TRUE(free);
        EXPECT_GE(took, 40ms);
        EXPECT_LT(took, 2s) << "woken long after the holder let go";
        // The helper's grant went with its open: the waiter takes the byte
        // on its own open, and then gives it back.
        bool got = false;
        EXPECT_TRUE(waiter_->tryLock(kByte, 1, LockKind::exclusive, got).ok());
        EXPECT_TRUE(got);
        ASSERT_TRUE(waiter_->unlock(kByte, 1).ok());
    }
}

TEST_F(LockWait, AWaitThatGaveUpLeavesNoLockWhenGrantedLaterNorInAForkedChild) {
    ASSERT_TRUE(holder_->lock(kByte, 1, LockKind::exclusive).ok());
    bool free = true;
    const auto start = Clock::now();
    EXPECT_TRUE(waiter_->awaitFree(kByte, 1, LockKind::exclusive, start + 30ms, free).ok());
    EXPECT_FALSE(free);
    EXPECT_GE(Clock::now() - start, 30ms);
    // A child forked while the abandoned request still waits keeps living
    // after the grant; its copy of the helper's open must not keep it.
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        char c;
        (void)!::read(pipeFds[0], &c, 1);  // until the parent has looked
        std::_Exit(0);
    }
    ASSERT_GT(child, 0);
    ASSERT_TRUE(holder_->unlock(kByte, 1).ok());
    // The late grant is let go at once; give the helper a moment to run.
    bool gone = false;
    for (const auto until = Clock::now() + 2s; !(gone = freeForOthers()) && Clock::now() < until;)
        std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(gone) << "a grant after the wait gave up is still held";
    (void)!::write(pipeFds[1], "x", 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
}

TEST_F(LockWait, MoreWaitsThanHelpersEndAtTheirBound) {
    // A stopped program would hold the byte: every helper stays blocked.
    ASSERT_TRUE(holder_->lock(kByte, 1, LockKind::exclusive).ok());
    std::vector<std::unique_ptr<File>> waiters;
    for (int i = 0; i < sys::kLockHelpers + 4; ++i) waiters.push_back(mustOpen("wait.PLT"));
    for (auto& w : waiters) {
        bool free = true;
        const auto start = Clock::now();
        EXPECT_TRUE(w->awaitFree(kByte, 1, LockKind::shared, start + 5ms, free).ok());
        EXPECT_FALSE(free);
        EXPECT_LT(Clock::now() - start, 1s);
    }
    ASSERT_TRUE(holder_->unlock(kByte, 1).ok());
    // Once let go, the helpers come back and a wait is woken again.
    ASSERT_TRUE(holder_->lock(kByte, 1, LockKind::exclusive).ok());
    std::thread letGo([&] {
        std::this_thread::sleep_for(20ms);
        EXPECT_TRUE(holder_->unlock(kByte, 1).ok());
    });
    bool free = false;
    EXPECT_TRUE(waiters.front()->awaitFree(kByte, 1, LockKind::exclusive, Clock::now() + 5s, free).ok());
    letGo.join();
    EXPECT_TRUE(free);
}

TEST_F(LockWait, WaitsOfManyThreadsEachGetTheirOwnAnswer) {
    // Helpers are shared by the threads of a process: a helper done with
    // one thread's wait must not be taken by another before the first has
    // its answer (it would wait out its bound for nothing).
    constexpr int kThreads = 8;
    constexpr int kWaits = 300;
    std::vector<std::unique_ptr<File>> opens;
    for (int i = 0; i < kThreads; ++i) opens.push_back(mustOpen("wait.PLT"));
    std::atomic<int> missed{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            for (int n = 0; n < kWaits; ++n) {
                bool free = false;
                if (!opens[std::size_t(i)]->awaitFree(kByte, 1, LockKind::shared, Clock::now() + 2s, free).ok() || !free)
                    ++missed;
            }
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(missed, 0) << "waits for a free byte that ran out";
}

}  // namespace
}  // namespace bau::test
