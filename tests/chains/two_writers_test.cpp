// Two writers take 1-ms turns back to back in one side file while another
// user reads a chain of 40 rows over and over: no read is refused, every
// read waits through a few turns at most, and the writers take their turns
// by turns, as the chain lock's order promises (records/chain_lock.h).
// Turns and reads are counted on the board the users share, not timed; the
// reads and waits for a turn that the machine drew out (the user taken off
// the processor, or kept waiting for one) are left out of the turns
// counted: on a busy machine the others go on meanwhile. So are the reads
// during which a writer came back from a gap between its turns.

#include "tests/chains/turn_users.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace bau::test {
namespace {

using namespace std::chrono_literals;

// What the order promises a reader whose writers' turns last `kBatch` or
// longer (the users' do): at most two turns begin before it goes in (the
// one under way when it asks, or that of a hand-over open then, and one
// begun before its mark lies); the next hands over to it, and that turn
// may begin before its read is seen done.
constexpr int kMostTurnsPerRead = 3;
// What the order promises a writer that waits behind the other: at most
// four of the other's turns begin meanwhile (the one it is taking, one
// begun before the waiting writer's mark lies where its next quick turn
// looks, and the turn of a hand-over to the readers and one begun before
// the mark is back). On eight idle processors about one run in 30 met
// four.
constexpr int kMostTurnsWhileOneWaits = 4;

class TwoWriters : public TurnUsers {
protected:
    struct Waits {
        int counted = 0;  // waits where the promise holds
        int most = 0;     // the most turns begun in one of them
    };
    // The turns both writers began while reader `nr` read, in the reads the
    // order makes its promise for: not one the machine drew out, nor one
    // during which a writer came back from a gap (it may pass a reader
    // marked below once).
    Waits turnsWhileAReaderWaited(int nr) const {
        const TurnBoard::Reader& reader = board_->readers[nr];
        Waits waits;
        for (int r = 0; r < reader.logged; ++r) {
            const TurnBoard::Reader::Read& read = reader.log[r];
            if (read.heldOff) continue;
            int n = 0;
            bool gap = false;
            for (const TurnBoard::Writer& w : board_->writers)
                for (int t = 0; t < w.logged; ++t)
                    if (w.log[t].got > read.asked && w.log[t].got < read.done) {
                        ++n;
                        gap = gap || w.log[t].afterGap;
                    }
            if (gap) continue;
            ++waits.counted;
            waits.most = std::max(waits.most, n);
        }
        return waits;
    }
    // The turns writer `nr` began while the other waited for one of its
    // own, in the waits the order makes its promise for: not one the
    // machine drew out (the other off the processor neither marks nor
    // announces), nor one that met the `kLateLook` after a look of `nr`
    // that waited `kComeWithin` in vain for the other (it lets nobody
    // first then). Such a look lies in an ask of `nr` that took
    // `kComeWithin` or longer, and every such ask is taken for one.
    Waits turnsWhileTheOtherWaited(int nr) const {
        const TurnBoard::Writer& me = board_->writers[nr];
        const TurnBoard::Writer& other = board_->writers[1 - nr];
        using Ticks = std::chrono::steady_clock::duration;
        const int64_t lookInVain = Ticks(chain::kComeWithin).count();
        const int64_t late = Ticks(chain::kLateLook).count();
        std::vector<std::pair<int64_t, int64_t>> nobodyFirst;
        for (int t = 0; t < me.logged; ++t)
            if (me.log[t].gotAt - me.log[t].askedAt >= lookInVain)
                nobodyFirst.emplace_back(me.log[t].askedAt, me.log[t].gotAt + late);
        Waits waits;
        for (int w = 0; w < other.logged; ++w) {
            const TurnBoard::Writer::Turn& wait = other.log[w];
            if (wait.heldOff || std::any_of(nobodyFirst.begin(), nobodyFirst.end(), [&](const auto& span) {
                    return wait.askedAt < span.second && wait.gotAt > span.first;
                }))
                continue;
            ++waits.counted;
            int n = 0;
            for (int t = 0; t < me.logged; ++t) n += me.log[t].got > wait.asked && me.log[t].got < wait.got;
            waits.most = std::max(waits.most, n);
        }
        return waits;
    }
};

TEST_F(TwoWriters, AReaderIsNeverRefusedAndTheWritersTakeTurnsByTurns) {
    Child first = writerAsUser(0);
    Child second = writerAsUser(1);
    ask(0, kTurns);
    ask(1, kTurns);
    Child reading = readerAsUser(0);
    // 1.5 s, and longer where a loaded machine gave the writers fewer than
    // 200 turns meanwhile, so that the bounds below are held over enough.
    const auto began = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - began < 1500ms ||
           (board_->turns < 200 && std::chrono::steady_clock::now() - began < 15s))
        std::this_thread::sleep_for(50ms);
    board_->stopReading = true;
    EXPECT_EQ(reading.end(), 0);
    ask(0, kEnd);
    ask(1, kEnd);
    EXPECT_EQ(first.end(), 0);
    EXPECT_EQ(second.end(), 0);

    const TurnBoard::Reader& r = board_->readers[0];
    const Waits reads = turnsWhileAReaderWaited(0);
    const Waits waits[2] = {turnsWhileTheOtherWaited(0), turnsWhileTheOtherWaited(1)};
    std::printf("%lld turns, %lld reads, at most %d turns begun during a read (over %d reads); writers' most turns "
                "while the other waited: %d, %d (over %d, %d of the other's waits)\n",
                static_cast<long long>(board_->turns.load()), static_cast<long long>(r.reads.load()), reads.most,
                reads.counted, waits[0].most, waits[1].most, waits[0].counted, waits[1].counted);
    EXPECT_EQ(r.refused, 0) << "reads refused";
    EXPECT_EQ(r.torn, 0) << "reads not one version whole";
    EXPECT_LE(reads.most, kMostTurnsPerRead) << "turns begun while a read waited";
    EXPECT_GE(board_->turns, 200) << "turns taken in 15 s";
    EXPECT_GE(r.reads, board_->turns / 10) << "reads done";
    for (int w = 0; w < 2; ++w) {
        SCOPED_TRACE("writer " + std::to_string(w));
        EXPECT_EQ(board_->writers[w].faults, 0) << "turns refused";
        EXPECT_LE(waits[w].most, kMostTurnsWhileOneWaits) << "turns in a row";
    }
}

}  // namespace
}  // namespace bau::test
