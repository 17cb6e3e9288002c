// The hand-over between a writer's turns and the readers that wait for
// them: a writer that takes turn after turn hands over to the reader that
// met one of them (it stops and waits for it), and a reader that comes
// during the hand-over waits for the writer's next turn.
//
// A reader that does not come in (stopped for good) holds up a hand-over
// briefly, never for the writer's bound of a wait.
//
// Each user is a process of its own with its apartment and channel. The
// writer takes its turns as the test tells it: one turn, or turn after
// turn back to back. The reader that met a turn is stopped (SIGSTOP) once
// its mark is seen, and the writer once it is seen handing over, and each
// is let go on later. Every step notes a number from one counter that all
// share, so the order of events is known without any clock.

#include "records/chain_lock.h"
#include "tests/chains/chain_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/hold_wait.h"

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <optional>
#include <thread>

namespace bau::test {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// What the writer is asked to do.
enum Ask : int { kHold = 1, kGiveBack = 2, kTurns = 3, kEnd = 4 };

// What the processes share.
struct Board {
    std::atomic<int64_t> counter{0};
    std::atomic<int> ask{0};
    std::atomic<int> asked{0};  // asks so far; the writer answers each in `done`
    std::atomic<int> done{0};
    std::atomic<int64_t> turns{0};  // begun, all asks together
    std::atomic<int> longWaits{0};  // turns taken after half the writer's bound or more
    std::atomic<int> faults{0};
    struct Reader {
        std::atomic<int64_t> in{0};     // the counter when it went in
        std::atomic<int64_t> turns{0};  // the writer's turns begun by then
    } readers[2];
};

class TurnHandOver : public ChainTest {
protected:
    static constexpr const char* kFile = "hand.PLT";

    void SetUp() override {
        ChainTest::SetUp();
        board_ = sharedBoard<Board>();
        ASSERT_NE(board_, nullptr);
        int32_t count = 0;
        openSide(kFile, count);
        ASSERT_TRUE(fileSystem().open(at(kFile), OpenMode{}, look_).ok());
    }
    void TearDown() override {
        look_.reset();
        unshare(board_);
        ChainTest::TearDown();
    }

    // Runs `work` in a child process as a user of its own.
    template <class Work>
    Child asUser(Work work) {
        const std::string project = projektBasis().AktPrjPfad;
        return forkChild([=, this] {
            ownApartment(project);
            int32_t count = 0;
            const int code = work(openSide(kFile, count));
            DB_CloseAll();
            return code;
        });
    }

    // The writer: holds a turn, gives it back, or takes turn after turn
    // until asked for something else; its waits bounded by `bound` where
    // that is set.
    int writer(const Kanal& kanal, std::chrono::milliseconds bound = {}) {
        std::optional<ShortHoldWait> shortWaits;
        if (bound.count() > 0) shortWaits.emplace(bound);
        chain::WriteHold turn(kanal);
        for (int n = 1;; ++n) {
            if (!within([&] { return board_->asked >= n; })) return 2;
            const int ask = board_->ask;
            if (ask == kEnd) return 0;
            if (ask == kHold) {
                if (!turn.take().ok()) ++board_->faults;
                ++board_->turns;
            } else if (ask == kGiveBack) {
                turn.release();
            }
            board_->done = n;
            while (ask == kTurns && board_->asked == n) {
                const auto asked = Clock::now();
                if (!turn.take().ok()) ++board_->faults;
                if (bound.count() > 0 && Clock::now() - asked >= bound / 2) ++board_->longWaits;
                ++board_->turns;
                turn.release();
            }
        }
    }
    int reader(const Kanal& kanal, int nr) {
        chain::ReadHold hold;
        if (!hold.take(kanal).ok() || !hold.held()) ++board_->faults;
        board_->readers[nr].turns = board_->turns.load();
        board_->readers[nr].in = ++board_->counter;
        hold.release();
        return 0;
    }

    // Asks the writer and, but for turn after turn, waits until it is done.
    void ask(Ask what) {
        board_->ask = what;
        const int n = ++board_->asked;
        if (what != kTurns && what != kEnd) {
            ASSERT_TRUE(within([&] { return board_->done >= n; })) << "the writer's ask " << n;
        }
    }
    // A reader meets the writer's turn and, once its mark is seen, is put
    // off (stopped); the writer gives its turn back and takes turn after
    // turn.
    void putOffAReaderThatMetATurn(Child& met) {
        ask(kHold);
        met = asUser([&](const Kanal& k) { return reader(k, 0); });
        ASSERT_TRUE(within([&] { return marked(chain::kChainWaitAbove) || marked(chain::kChainWaitBelow); }))
            << "the reader marks its wait";
        met.stop();
        ask(kGiveBack);
        ask(kTurns);
    }
    // Whether a writer holds its hand-over open.
    bool handingOver() {
        bool free = true;
        return look_->lockIsFree(chain::kChainHandOver, 1, LockKind::shared, free).ok() && !free;
    }
    // A reader's mark: held shared by another user, not a writer's hold.
    bool marked(int64_t byte) {
        bool free = true, freeToShare = false;
        return look_->lockIsFree(byte, 1, LockKind::exclusive, free).ok() && !free &&
               look_->lockIsFree(byte, 1, LockKind::shared, freeToShare).ok() && freeToShare;
    }

    Board* board_ = nullptr;
    std::unique_ptr<File> look_;  // the test's own look at the lock bytes
};

TEST_F(TurnHandOver, AWriterHandsOverToTheReaderThatMetItsTurnAndThoseThatCameMeanwhileWaitForItsNext) {
    Child writing = asUser([&](const Kanal& k) { return writer(k); });
    // The turn met is taken the quick way with either wait byte (the reader
    // marks the other), or after turns that met readers. A round whose
    // writer had given up on the stopped reader before it was seen handing
    // over (a busy machine) is taken again.
    int rounds = 0;
    for (int round = 0; round < 3 && rounds < 12; ++rounds) {
        SCOPED_TRACE("round " + std::to_string(round));
        board_->readers[0].in = board_->readers[1].in = 0;
        if (round == 1) {
            ask(kHold);
            ask(kGiveBack);
        }
        // Turn after turn while the reader is put off: the writer stops to
        // hand over to it, and is stopped there.
        Child met;
        ASSERT_NO_FATAL_FAILURE(putOffAReaderThatMetATurn(met));
        ASSERT_TRUE(within([&] { return handingOver(); })) << "the writer hands over";
        writing.stop();
        const bool caught = handingOver();
        const int64_t stopped = board_->turns;
        // A reader that comes now waits for the writer's next turn; the one
        // that met the turn goes in.
        Child late = asUser([&](const Kanal& k) { return reader(k, 1); });
        met.goOn();
        EXPECT_EQ(met.end(), 0);
        if (caught) {
            std::this_thread::sleep_for(20ms);
            EXPECT_EQ(board_->readers[1].in, 0) << "the reader that came during the hand-over went in before the turn";
            EXPECT_EQ(board_->readers[0].turns, stopped) << "the writer went on before the reader that met its turn";
        }
        writing.goOn();
        EXPECT_EQ(late.end(), 0);
        if (caught) {
            EXPECT_GT(board_->readers[1].turns, board_->readers[0].turns)
                << "the reader that came during the hand-over went in before the writer's next turn";
            ++round;
        }
        ask(kHold);  // the turns stop
        ask(kGiveBack);
    }
    EXPECT_LT(rounds, 12) << "the writer was never seen handing over";
    ask(kEnd);
    EXPECT_EQ(writing.end(), 0);
    EXPECT_EQ(board_->faults, 0) << "turns or holds not had";
}

TEST_F(TurnHandOver, AReaderThatNeverComesInCostsTheWriterOneShortWaitNotOneAtEveryHandOver) {
    // The writer's waits end after 200 ms, as a user's after two seconds.
    constexpr auto kBound = 200ms;
    Child writing = asUser([&](const Kanal& k) { return writer(k, kBound); });
    Child met;
    ASSERT_NO_FATAL_FAILURE(putOffAReaderThatMetATurn(met));
    // The hand-overs give up on the stopped reader soon, and the writer
    // goes on taking its turns.
    ASSERT_TRUE(within([&] { return board_->turns > 2; })) << "turns while the stopped reader stays marked";
    const int64_t before = board_->turns;
    std::this_thread::sleep_for(2 * kBound);
    EXPECT_EQ(board_->longWaits, 0) << "hand-overs that waited half the bound for the stopped reader";
    EXPECT_GT(board_->turns, before) << "turns while the stopped reader stayed marked";
    met.goOn();
    EXPECT_EQ(met.end(), 0);
    ask(kHold);
    ask(kGiveBack);
    ask(kEnd);
    EXPECT_EQ(writing.end(), 0);
    EXPECT_EQ(board_->faults, 0) << "turns or holds not had";
}

TEST_F(TurnHandOver, ATurnThatPassedAMarkedReaderLeavesItToAHandOverNotToAQuickTurn) {
    int32_t count = 0;
    const Kanal kanal = openSide(kFile, count);
    chain::WriteHold turn(kanal);
    // Two quick turns, on the lower wait byte and then the upper; a reader
    // meets the second and marks the lower one.
    for (int quick = 0; quick < 2; ++quick) {
        ASSERT_TRUE(turn.take().ok());
        if (quick == 0) turn.release();
    }
    bool got = false;
    ASSERT_TRUE(look_->tryLock(chain::kChainWaitBelow, 1, LockKind::shared, got).ok() && got);
    turn.release();
    // The next turn meets the mark within the writer's 300 µs and goes on;
    // the one after them hands over, however it was taken before.
    ASSERT_TRUE(turn.take().ok());
    turn.release();
    std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(turn.take().ok());
    bool upperFree = false;
    EXPECT_TRUE(look_->lockIsFree(chain::kChainWaitAbove, 1, LockKind::shared, upperFree).ok() && upperFree)
        << "a quick turn went past the marked reader";
    turn.release();
    ASSERT_TRUE(look_->unlock(chain::kChainWaitBelow, 1).ok());
}

}  // namespace
}  // namespace bau::test
