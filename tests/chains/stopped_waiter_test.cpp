// A writer stopped while it only waits for its turn behind another writer
// (a debugger, a suspended desktop, a paused virtual machine) holds up
// nobody else: the writer at work goes on, and the readers are refused
// nothing. The waiter is stopped (SIGSTOP) once it has asked and had time to be inside
// its wait; every user's waits are bounded by `kBound` for the test (the
// users' two seconds), and refusals and waits are counted, not timed.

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

}  // namespace
}  // namespace bau::test
