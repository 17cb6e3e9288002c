// A program stopped while it only waits for its turn (a debugger, a
// suspended desktop, a paused virtual machine) holds up nobody else: a
// writer stopped behind another writer at work costs the readers no
// refusal, and a reader stopped while it waits for a writer's turn costs
// the other readers none and the writer at most one wait a stop. The
// waiter is stopped (SIGSTOP) once it has asked and had time to be inside
// its wait; every user's waits are bounded by `kBound` for the test (the
// users' two seconds), and refusals and waits are counted, not timed (of
// the reads, those the machine left on the processor).

#include "tests/chains/turn_users.h"

namespace bau::test {
namespace {

using namespace std::chrono_literals;

constexpr auto kBound = 300ms;

class StoppedWaiter : public TurnUsers {};

TEST_F(StoppedWaiter, AWriterStoppedBehindAnotherCostsTheReadersNoRefusal) {
    Child working = writerAsUser(0, kBound);
    Child waiting = writerAsUser(1, kBound);
    // The second writer has had turns before; then it asks for one while
    // the first holds its own, and is stopped in its wait.
    ask(1, kOneTurn);
    ASSERT_TRUE(within([&] { return board_->writers[1].done >= 1; }));
    ask(0, kHold);
    ask(1, kOneTurn);
    ASSERT_NO_FATAL_FAILURE(stopWhileWaiting(waiting, board_->writers[1].asking));
    // The first goes on with turn after turn while a reader reads.
    Child reading = readerAsUser(0, kBound);
    ask(0, kGiveBack);
    ask(0, kTurns);
    std::this_thread::sleep_for(3 * kBound);
    board_->stopReading = true;
    EXPECT_EQ(reading.end(), 0);
    const TurnBoard::Reader& r = board_->readers[0];
    EXPECT_EQ(r.refused, 0) << "reads refused while the waiting writer was stopped";
    EXPECT_GE(r.reads, 20) << "reads done in three bounds";
    EXPECT_EQ(r.torn, 0) << "reads not one version whole";

    waiting.goOn();
    ask(0, kHold);
    ask(0, kGiveBack);
    EXPECT_TRUE(within([&] { return board_->writers[1].done >= 2; })) << "the stopped writer's turn once let go on";
    ask(0, kEnd);
    ask(1, kEnd);
    EXPECT_EQ(working.end(), 0);
    EXPECT_EQ(waiting.end(), 0);
    EXPECT_EQ(board_->writers[0].faults, 0) << "turns of the working writer refused";
}

TEST_F(StoppedWaiter, AReaderStoppedWhileItWaitsCostsNoOtherReaderARefusal) {
    constexpr int kStops = 2;
    Child writing = writerAsUser(0, kBound);
    Child others[] = {readerAsUser(1, kBound), readerAsUser(2, kBound)};
    for (int stop = 0; stop < kStops; ++stop) {
        SCOPED_TRACE("stop " + std::to_string(stop));
        // A reader meets the writer's turn and is stopped while it waits;
        // the writer gives the turn back and takes turn after turn.
        ASSERT_NO_FATAL_FAILURE(pauseReaders({1, 2}));
        ask(0, kHold);
        Child stopped = readerAsUser(0, kBound, true);
        ASSERT_NO_FATAL_FAILURE(stopWhileWaiting(stopped, board_->readers[0].asking));
        ask(0, kGiveBack);
        ask(0, kTurns);
        resumeReaders();
        std::this_thread::sleep_for(3 * kBound);
        ASSERT_NO_FATAL_FAILURE(pauseReaders({1, 2}));
        ask(0, kHold);
        stopped.goOn();
        ask(0, kGiveBack);
        EXPECT_EQ(stopped.end(), 0);
    }
    resumeReaders();
    board_->stopReading = true;
    for (Child& c : others) EXPECT_EQ(c.end(), 0);
    ask(0, kEnd);
    EXPECT_EQ(writing.end(), 0);

    for (int nr = 1; nr <= 2; ++nr) {
        SCOPED_TRACE("reader " + std::to_string(nr));
        const TurnBoard::Reader& r = board_->readers[nr];
        EXPECT_EQ(r.refused, 0) << "reads refused";
        EXPECT_EQ(r.heldUp, 0) << "reads that waited half a bound or more";
        EXPECT_EQ(r.torn, 0) << "reads not one version whole";
        EXPECT_GE(r.reads, 20) << "reads done";
    }
    EXPECT_LE(board_->writers[0].longWaits, kStops) << "the writer's waits for half a bound or more";
    EXPECT_EQ(board_->writers[0].faults, 0) << "the writer's turns refused";
}

}  // namespace
}  // namespace bau::test
