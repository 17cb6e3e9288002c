#pragma once
// The chain lock of a side file: a read of a chain and a write of chains in
// the same side file exclude each other, so that a reader gets every chain
// as one version whole, the one before a rewrite or the one after it, and
// never the blocks of two.
//
// Invariants
// - Its bytes lie far beyond any block, where no data byte lies, so a
//   program that reads or locks the side file's blocks never meets them:
//   `kChainShared` (2^61) and `kChainPending` (2^61 + 1), the turn's own;
//   beside them `kChainWaitBelow` (2^61 - 1) and `kChainWaitAbove`
//   (2^61 + 2), where readers that wait out a writer's turn show it: right
//   beside the turn's two, so that a turn and either wait byte are one
//   range, taken in one call. The file's format is unchanged.
// - A reader holds [0, kChainPending) shared for its whole walk: the blocks,
//   so that its reads take no short locks of their own, and `kChainShared`.
//   Before it takes that hold it tests `kChainPending`: a writer holding it
//   has announced its turn, and the reader holds back until it is done.
//   Where another user's lock lies among the blocks (a record of theirs,
//   the header while another program numbers blocks), the reader holds
//   `kChainShared` alone and reads the blocks with short locks.
// - A writer holds `kChainPending` exclusive from the moment it wants its
//   turn to its end, so readers that come meanwhile hold back, a stream of
//   readers never starves it, and writers take their turns one by one; and
//   `kChainShared` exclusive while it numbers and writes blocks, which it
//   gets once the readers inside have left. Nobody in the way: one call
//   takes the turn, three bytes, and one gives it back.
// - A reader that meets a writer's turn (`kChainShared` held against it)
//   waits it out marked: it holds shared whichever wait byte the turn does
//   not hold, and goes in as soon as the turn is over, announced writer or
//   not. A turn taken the quick way holds one wait byte, the lower and the
//   upper by turns in each apartment and channel, so the next turn's single
//   call meets the marks left during the one before and leaves the quick
//   way. So a reader waits for the turn it met, not for the writer's next
//   ones, and the turns that meet nobody cost no more than before.
// - A writer that leaves the quick way first lets the readers marked on
//   the upper byte come in, then announces, then takes the lower byte with
//   `kChainShared` once the readers inside, and those marked on the lower
//   byte, have left. A reader that comes during the announcement marks the
//   upper byte, but waits for that turn: a stream of readers never starves
//   a writer, and the turn after it meets the mark. Marked readers poll
//   often; those not in by 0.25 ms after the writer's last turn ended (a
//   busy machine put them off) are not waited for, and the turn then holds
//   `kChainShared` alone: a writer with work between its turns never waits
//   for them, and a slow reader never holds up every turn.
// - A reader marked on the lower byte, which the walk's hold would overlap,
//   goes in with `kChainShared` alone and reads the blocks with short locks.
// - Nobody waits without bound: a waiter tries again at once a few times,
//   then after pauses that grow with the time waited, so it gets in soon
//   after the holder is done; after `kChainWait` the error dialog asks (70).
//   A reader's marks go with its wait, whatever way it ends.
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
// tests/chains/chain_turns_test.cpp and
// tests/chains/reader_between_turns_test.cpp (a reader between a writer's
// back-to-back turns).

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
