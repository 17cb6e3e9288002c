// Two writers take 1-ms turns back to back in one side file while another
// user reads a chain of 40 rows over and over: no read is refused, every
// read waits through a few turns at most, and the writers take their turns
// by turns. Turns and reads are counted on the board the users share, not
// timed; the reads and waits for a turn that the machine drew out (the
// user taken off the processor, or kept waiting for one) are left out of
// the turns counted: on a busy machine the others go on meanwhile.

#include "tests/chains/turn_users.h"

namespace bau::test {
namespace {

using namespace std::chrono_literals;

// A reader waits for the turn under way and at most one turn of the writer
// that was waiting before it, as a rule; the limit leaves a loaded machine
// room (the longest read on two busy processors waited through 7) and is
// still far below a wait for most of the users' bound.
constexpr int64_t kMostTurnsPerRead = 12;
// A writer that asks waits for the turn under way and perhaps one more the
// other had asked for at the same moment, and one more still where the
// other hands over to the readers meanwhile: a waiting writer does not
// mark its wait during a hand-over, and can miss the next quick turn (on
// eight idle processors about one run in 30 met that).
constexpr int kMostTurnsWhileOneWaits = 4;

class TwoWriters : public TurnUsers {
protected:
    // The most turns writer `nr` took while the other waited for one of its
    // own, on the processor.
    int mostTurnsWhileTheOtherWaited(int nr) const {
        const TurnBoard::Writer& me = board_->writers[nr];
        const TurnBoard::Writer& other = board_->writers[1 - nr];
        int most = 0;
        for (int w = 0; w < other.logged; ++w) {
            if (other.log[w].heldOff) continue;
            int n = 0;
            for (int t = 0; t < me.logged; ++t)
                n += me.log[t].got > other.log[w].asked && me.log[t].got < other.log[w].got;
            most = std::max(most, n);
        }
        return most;
    }
};

TEST_F(TwoWriters, AReaderIsNeverRefusedAndTheWritersTakeTurnsByTurns) {
    Child first = writerAsUser(0);
    Child second = writerAsUser(1);
    ask(0, kTurns);
    ask(1, kTurns);
    Child reading = readerAsUser(0);
    std::this_thread::sleep_for(1500ms);
    board_->stopReading = true;
    EXPECT_EQ(reading.end(), 0);
    ask(0, kEnd);
    ask(1, kEnd);
    EXPECT_EQ(first.end(), 0);
    EXPECT_EQ(second.end(), 0);

    const TurnBoard::Reader& r = board_->readers[0];
    std::printf("%lld turns, %lld reads, at most %lld turns begun during a read; writers' most turns while the other "
                "waited: %d, %d\n",
                static_cast<long long>(board_->turns.load()), static_cast<long long>(r.reads.load()),
                static_cast<long long>(r.mostTurns.load()), mostTurnsWhileTheOtherWaited(0),
                mostTurnsWhileTheOtherWaited(1));
    EXPECT_EQ(r.refused, 0) << "reads refused";
    EXPECT_EQ(r.torn, 0) << "reads not one version whole";
    EXPECT_LE(r.mostTurns, kMostTurnsPerRead) << "turns begun while a read waited";
    EXPECT_GE(board_->turns, 200) << "turns taken in 1.5 s";
    EXPECT_GE(r.reads, board_->turns / 10) << "reads done";
    for (int w = 0; w < 2; ++w) {
        SCOPED_TRACE("writer " + std::to_string(w));
        EXPECT_EQ(board_->writers[w].faults, 0) << "turns refused";
        EXPECT_LE(mostTurnsWhileTheOtherWaited(w), kMostTurnsWhileOneWaits) << "turns in a row";
    }
}

}  // namespace
}  // namespace bau::test
