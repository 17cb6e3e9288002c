#pragma once
// The chain lock of a side file: a read of a chain and a write of chains in
// the same side file exclude each other, so that a reader gets every chain
// as one version whole, the one before a rewrite or the one after it.
//
// In five lines:
// - Readers hold one byte shared while they read, a writer holds it alone.
// - A writer announces its turn on a second byte; readers that meet it mark
//   their wait and go in when the writer hands over, before its next turn.
// - Writers queue for the announcement, by turns, holding nothing readers need.
// - Every wait is one request the system wakes once the lock in the way goes.
// - One deadline per turn, drawn from the call's one allowance; then 70.
//
// The bytes lie far beyond any block, where no data byte lies, so a program
// that reads or locks the side file's blocks never meets them (the file's
// format is unchanged), in this order:
//   `kChainQueueBelow` (2^61 - 2) a writer's mark of its wait (shared)
//   `kChainWaitBelow` (2^61 - 1)  a reader's mark of its wait (shared)
//   `kChainShared`    (2^61)      readers inside (shared), a writer's turn
//   `kChainPending`   (2^61 + 1)  a writer's announced turn
//   `kChainWaitAbove` (2^61 + 2)  a reader's mark of its wait (shared)
//   `kChainQueueAbove` (2^61 + 3) a writer's mark of its wait (shared)
//   `kChainHandOver`  (2^61 + 4)  a writer's hand-over under way
//   `kChainBatch`     (2^61 + 5)  held by a writer across a batch of turns;
//                                 marked readers wait for it to go
//
// Invariants
// - A reader holds [0, kChainPending) shared for its whole walk: the blocks,
//   so that its reads take no short locks of their own, and `kChainShared`.
//   Before it takes that hold it tests `kChainPending`: a writer holding it
//   has announced its turn, and the reader waits. Where another user's lock
//   lies among the blocks, or the reader is marked on the lower wait byte
//   (which the walk's hold would overlap), it holds `kChainShared` alone and
//   reads the blocks with short locks.
// - Nobody in the way, a writer's turn is one call, four bytes: the lower
//   queue and wait bytes with `kChainShared` and `kChainPending`, or those
//   two with the upper wait and queue bytes (by turns, in each apartment
//   and channel); one call gives it back. Readers that meet it mark the
//   other wait byte, and a writer that waits marks both queue bytes (the
//   one a quick turn holds once it goes), so the next quick call meets
//   their marks.
// - Otherwise the writer takes the slow way, one deadline for all of it:
//   1. Writers by turns: where another writer waits (marked on the upper
//      queue byte), it lets its batch byte go and waits until that one has
//      announced (its mark goes), no
//      longer than `kWriterYield`; once it found a stale mark there (a
//      program stopped while it waited) it does not wait for it again.
//   2. It announces, `kChainPending`: behind another writer it lets its
//      batch byte go, marks the queue bytes and waits for the announcement
//      to go, holding nothing a reader needs; granted, the announcement
//      stays on the wait's own open, so the writer that let it go cannot
//      take it again first.
//   3. It holds `kChainBatch` from its announcement to the hand-over, also
//      across its turns: readers that meet them wait for the byte to go.
//      A turn that ends once the batch is due lets it go at once, so the
//      readers go in while the writer works between its turns.
//   4. The hand-over, once its turns have gone on for `kBatch` since the
//      first one readers met: holding `kChainHandOver` it lets the batch
//      byte go and waits until the readers marked on the upper byte have
//      come in, no longer than `kHandOverWait` (after one that did not
//      come in, it only looks for `kLateLook`, then waits once more), then
//      takes the batch byte again. Readers that come during a hand-over do
//      not mark: they wait until it is over, then for the next. A writer whose turns last `kBatch` or longer hands over before
//      each; one with work between its turns lets readers in meanwhile.
//   5. It takes `kChainShared` once the readers inside have left.
// - A reader that met a turn marks its wait (the upper byte, or the lower
//   where a quick turn holds the upper, until it can move up) and goes in once nobody has
//   announced, or the batch byte is free (the writer hands over, or holds
//   none) and the writer is not inside. A marked reader that does not come
//   in soon (a program stopped) holds up no other reader and costs the
//   writer one short wait; it goes in at a later hand-over. Its mark goes
//   with its wait, whatever way it ends.
// - A wait is for a release: of the announcement, the batch byte, the
//   hand-over, `kChainShared`, the marks or the queue byte
//   (platform/fs/lock_waits.h); a reader's wait for the batch byte is cut
//   to `kBatchRecheck`, since a writer between turns holds it without an
//   announcement. After the turn's deadline, as far as the call's allowance
//   lasts (`kChainWait`, share::OneWaitPerCall), the error dialog asks (70).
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
// hand-over, and a reader put off in it), tests/chains/two_writers_test.cpp,
// tests/chains/stopped_waiter_test.cpp and tests/chains/one_bound_test.cpp;
// the wait itself: tests/fs/lock_wait_test.cpp.

#include "core/status.h"
#include "records/channels.h"
#include "records/record_window.h"

#include <chrono>
#include <cstdint>
#include <memory>

namespace bau::chain {

inline constexpr int64_t kChainShared = int64_t{1} << 61;
inline constexpr int64_t kChainPending = kChainShared + 1;
inline constexpr int64_t kChainQueueBelow = kChainShared - 2;
inline constexpr int64_t kChainWaitBelow = kChainShared - 1;
inline constexpr int64_t kChainWaitAbove = kChainShared + 2;
inline constexpr int64_t kChainQueueAbove = kChainShared + 3;
inline constexpr int64_t kChainHandOver = kChainShared + 4;
inline constexpr int64_t kChainBatch = kChainShared + 5;

// How long a reader waits out a writer, and a writer the readers inside
// and the writer before it, before the user is asked.
inline constexpr std::chrono::milliseconds kChainWait{2000};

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

struct TurnSide;  // what a channel's turns leave for the next

// A writer's turn in the side file, released on every way out (the batch
// byte stays with the apartment's channel until its hand-over).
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
    Status takeSlowly(TurnSide& side);

    Kanal kanal_;
    File* file_ = nullptr;
    int64_t turn_ = 0;      // the four bytes taken in one call, from here
    bool pending_ = false;  // `kChainPending` alone
    std::unique_ptr<KeptLock> announced_;  // or that, granted after a wait
    bool inside_ = false;   // `kChainShared` alone
};

}  // namespace bau::chain
