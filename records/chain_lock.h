#pragma once
// The chain lock of a side file: a read of a chain and a write of chains in
// the same side file exclude each other, so that a reader gets every chain
// as one version whole, the one before a rewrite or the one after it, and
// never the blocks of two.
//
// In five lines:
// - Readers hold `kChainShared` shared while they walk; a turn holds it alone.
// - A writer first announces its turn (`kChainPending`): readers that come
//   after it wait.
// - Readers that met a turn mark their wait; every 300 µs of turns the
//   writer lets them in before its next, waiting briefly for each.
// - Writers take turns by turns: one waiting shows it, and the writer at
//   work lets it go first (what a waiting writer is promised: below).
// - A turn's waits share one bound, drawn from the call's one allowance;
//   then the dialog (70).
//
// Invariants
// - Its bytes lie far beyond any block, where no data byte lies, so a
//   program that reads or locks the side file's blocks never meets them:
//   `kChainShared` (2^61) and `kChainPending` (2^61 + 1), the turn's own;
//   beside them `kChainWaitBelow` (2^61 - 1) and `kChainWaitAbove`
//   (2^61 + 2), where readers that wait out a writer's turn show it: right
//   beside the turn's two, so that a turn and either wait byte are one
//   range, taken in one call; `kChainHandOver` (2^61 + 3), held by a
//   writer while it hands over to those readers; and `kChainQueue`
//   (2^61 + 4), held shared by writers waiting for their turn. The file's
//   format is unchanged.
// - A reader holds [0, kChainPending) shared for its whole walk: the blocks,
//   so that its reads take no short locks of their own, and `kChainShared`.
//   Before it takes that hold it tests `kChainPending`: a writer holding it
//   has announced its turn, and the reader waits. Where another user's
//   lock lies among the blocks (a record of theirs, the header while
//   another program numbers blocks), the reader holds `kChainShared` alone
//   and reads the blocks with short locks.
// - A writer holds `kChainPending` exclusive from the moment it wants its
//   turn to its end, so readers that come meanwhile wait, a stream of
//   readers never starves it, and writers take their turns one by one; and
//   `kChainShared` exclusive while it numbers and writes blocks, which it
//   gets once the readers inside have left. Nobody in the way: one call
//   takes the turn, three bytes, and one gives it back.
// - Writers take their turns by turns. One that waits behind another holds
//   `kChainQueue` and marks its wait on a wait byte as a reader does (but
//   not while a hand-over is open, which is for the readers), so the writer
//   at work meets the mark at its next quick turn. That one, finding a
//   writer queued, lets it announce first and then waits behind it. It
//   waits for it at most 20 ms (`kComeWithin`); one that did not come (a
//   program stopped) is not let first again for 300 ms (`kLateLook`), so
//   it costs the writer at work a short wait now and then and the readers
//   nothing.
// - What a waiting writer is promised, counted in turns, not in time (a
//   turn lasts as long as its writer makes it): from its ask to its own
//   turn, at most four turns of the other begin. The one the other is
//   taking when it asks; one begun before its mark lies on the wait byte
//   the other's next quick turn takes (a turn taken the slow way lets it
//   go first); and, where the other hands over to the readers meanwhile
//   (a waiting writer marks nothing while a hand-over is open), the turn
//   of that hand-over and one begun before its mark is back. Two
//   exceptions, in either of which the other may take every turn: while
//   the waiting writer is off the processor (taken off, or kept waiting
//   for one), it neither marks nor announces; and from a look of the
//   writer at work that waited `kComeWithin` in vain for the one it let
//   first, for `kLateLook`, it lets nobody first. So on a busy machine a
//   writer that was late once may wait for every turn of the other for
//   300 ms, and that is the order, not a fault.
// - The hand-over is phase-fair: a writer's turns, then every reader that
//   waited for them, then the writer's next turn, before the readers that
//   came after it. A reader that finds a turn announced or taken marks its
//   wait shared on a wait byte, the upper one where a turn does not hold
//   it, and goes in only once that writer hands over (or nobody has
//   announced). A writer whose turns, one after the other, have gone on for
//   300 µs since the first turn such readers met announces, then holds
//   `kChainHandOver` and waits until the marked readers have been in and
//   left (at most 20 ms), and no longer: readers that come during the
//   hand-over do not mark and wait for its turn. Behind another writer it
//   waits for the announcement holding nothing but its place: readers that
//   meet the writer at work go on marking, and that writer hands over to
//   them (one stopped in that wait holds nobody up). So the hand-over's
//   cost (the readers' wake and walk) is not paid after every turn of a
//   writer in a tight loop; a writer with work between its turns lets the
//   readers in meanwhile, and one whose turns last `kBatch` or longer hands
//   over after each. A writer whose last turn ended `kGap` or more before
//   and finds no reader marked above any more (they went in during its
//   gap) counts its turns anew without a hand-over; but not for longer
//   than `kGapAtMost` after its last hand-over, since a reader marked below
//   that slept through the gaps cannot be told from one inside.
// - What a waiting reader is promised, counted in turns where each lasts
//   `kBatch` or longer to its writer's next ask (of shorter ones, those
//   begun within `kBatch` of the first it met go by as well): from its ask
//   to its read at most two turns begin, the one under way when it asks
//   (or the turn of a hand-over open then: it marks only after it) and one
//   begun before its mark lies where the next quick turn looks; the next
//   turn, whichever writer takes it, hands over to it. Two exceptions, in
//   which more turns may go by: while the reader is off the processor
//   (taken off, or kept waiting for one), it may sleep through a
//   hand-over; and within `kGapAtMost` of a writer's last hand-over, that
//   writer back from a gap of `kGap` or more passes a reader marked below
//   once. A hand-over that waited 20 ms in vain is none: the later ones
//   wait `kBatch`, and a reader on the processor looks at least every
//   250 µs. So no stream of turns keeps a reader out for longer than a few
//   milliseconds.
// - A quick turn holds one wait byte, the lower and the upper by turns in
//   each apartment and channel, and the readers that meet it mark the
//   other; a turn taken otherwise holds neither, and they mark the upper.
//   So the next quick call meets their marks and leaves the quick way, and
//   its writer's hand-over is not missed. A turn that met marks and did
//   not hand over leaves them on either byte: the next turn goes the slow
//   way, which meets both.
// - A reader marked on the lower byte, which the walk's hold would overlap,
//   goes in with `kChainShared` alone and reads the blocks with short locks.
// - Nobody waits without bound: a waiter polls, after pauses that grow with
//   the time waited, so it gets in soon after the holder is done (a reader
//   first yields the processor once, to a writer that may share it); after
//   `kChainWait` the error dialog asks (70). A turn's waits (the writer
//   before, the hand-over, the readers inside) share that one bound, and
//   a chain call's waits (the turn, the numbering lock) one allowance.
//   Marked readers that do not come in within 20 ms (a program stopped)
//   are not waited for: the turn goes on without them, the readers that
//   came during that hand-over wait for one turn, and until a hand-over is
//   complete again the next ones wait for them no longer than `kBatch`. A
//   reader's mark goes with its wait, whatever way it ends.
// - A read lets its hold go before any message or dialog of its own. A
//   writer keeps its bytes across its dialogs: a rewrite half done keeps
//   readers out until it is finished or undone.
// - A reader whose own channel already holds the bytes (its apartment's
//   writer is waiting on a dialog) reads without the hold, as every read
//   did before there was a chain lock.
//
// Besides the chain writes, two more writers of a side file take a
// writer's turn: `newSideFileRecord` (records/follow_chain.h), whose header
// lock would otherwise wait on a stream of readers, and the billing run's
// rows, written in place together per sheet after its messages
// (quantities/billing_rows.cpp). Tests: tests/chains/chain_versions_test.cpp
// (a writer and three readers in processes, and in threads of one process),
// tests/chains/chain_turns_test.cpp,
// tests/chains/reader_between_turns_test.cpp (a reader between a writer's
// back-to-back turns), tests/chains/turn_hand_over_test.cpp (the
// hand-over, and the readers that come during it),
// tests/chains/stopped_waiter_test.cpp (a writer stopped behind another,
// a reader stopped while it waits), tests/chains/two_writers_test.cpp
// (writers by turns) and tests/chains/one_bound_test.cpp (a chain call's
// one bound).

#include "core/status.h"
#include "records/channels.h"
#include "records/record_window.h"

#include <chrono>
#include <cstdint>

namespace bau::chain {

inline constexpr int64_t kChainShared = int64_t{1} << 61;
inline constexpr int64_t kChainPending = kChainShared + 1;
inline constexpr int64_t kChainWaitBelow = kChainShared - 1;
inline constexpr int64_t kChainWaitAbove = kChainPending + 1;
inline constexpr int64_t kChainHandOver = kChainPending + 2;
inline constexpr int64_t kChainQueue = kChainPending + 3;

// How long a reader waits out a writer, and a writer the readers inside
// and the writer before it, before the user is asked.
inline constexpr std::chrono::milliseconds kChainWait{2000};

// How long a hand-over waits for its marked readers to have been in, and a
// writer for the writer it lets go first: a wake and a walk, or a look,
// which on one processor shared with busy readers can take a few of the
// scheduler's slices. One that does not come within it (a program stopped)
// holds up no one for longer; a writer whose waiting writer did not come
// lets nobody first within `kLateLook`.
inline constexpr std::chrono::milliseconds kComeWithin{20};
inline constexpr std::chrono::milliseconds kLateLook{300};

// How long a writer's turns go on, one after the other, before it hands
// over to the readers that waited meanwhile, counted from the start of the
// first turn they met: it then waits until they have been in. A hand-over
// costs a writer its readers' wake and walk; one after every turn cost a
// writer in a tight loop among four readers most of its speed. A turn this
// long or longer hands over after each.
inline constexpr std::chrono::microseconds kBatch{300};

// A writer whose last turn ended this long before its next one has had a
// gap the readers that met it could use: where none of them is marked any
// more, they went in, and its turns count anew from the next one, without
// a hand-over. A writer with work between its turns then never waits for
// the readers (waiting for them each time cost a writer with 100 µs of work
// among four readers on three processors most of its speed); one that finds
// them still marked (asleep through the gap) hands over as before. Marks on
// the lower byte cannot be told from readers inside, so it still hands
// over once `kGapAtMost` after the last: a reader marked there that slept
// through the gaps waits no longer.
inline constexpr std::chrono::microseconds kGap{50};
inline constexpr std::chrono::milliseconds kGapAtMost{2};

// A reader's hold of the side file for one walk.
class ReadHold {
public:
    ReadHold() = default;
    ReadHold(const ReadHold&) = delete;
    ReadHold& operator=(const ReadHold&) = delete;

    // Waits for its turn and holds the file. Ok when held, and also when the
    // channel holds the bytes itself or cannot lock at all (the walk reads
    // without the hold); 70 when a writer kept its turn past `kChainWait`.
    Status take(const Kanal& kanal);
    void release() noexcept { range_.release(); }
    // Whether writers are kept out (the blocks may be held too, or not).
    bool held() const { return range_.covers(kChainShared, 1); }
    const RangeHold& range() const { return range_; }

private:
    RangeHold range_;
};

// A writer's turn in the side file, released on every way out.
class WriteHold {
public:
    explicit WriteHold(const Kanal& kanal) : kanal_(kanal) {}
    WriteHold(const WriteHold&) = delete;
    WriteHold& operator=(const WriteHold&) = delete;
    ~WriteHold() { release(); }

    // Announces the turn, then waits until no reader is inside. 70 when
    // another writer or the readers inside kept it past `kChainWait` (the
    // turn is then given up); the file's own failures as they come.
    Status take();
    void release() noexcept;

private:
    Kanal kanal_;
    File* file_ = nullptr;
    int64_t turn_ = 0;      // the three bytes taken in one call, from here
    bool pending_ = false;  // `kChainPending` alone
    int64_t inside_ = 0;    // from here to `kChainPending`, under it
};

}  // namespace bau::chain
