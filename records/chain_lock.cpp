#include "records/chain_lock.h"

#include "core/apartment.h"
#include "platform/fs/file_system.h"
#include "platform/fs/share_modes.h"

#include <sched.h>
#include <sys/prctl.h>

#include <algorithm>
#include <array>
#include <thread>

namespace bau::chain {

namespace {

using Clock = std::chrono::steady_clock;

Status turnRefused() { return Status::Error(err::kPermissionDenied, errorText(err::kPermissionDenied)); }

// How a waiter polls: how long it first only yields the processor (or
// whether it yields it once), then its shortest and longest pause (a tenth
// of the time waited between the two), and whether the system's lateness
// in waking it is cut meanwhile.
// - A writer waiting for the writer before it, or for the one it lets go
//   first, pauses at once (a thread that gives up the processor over and
//   over is put behind the busy ones for a whole slice of the scheduler),
//   up to a millisecond: that turn may be long, and on a network drive
//   each look is a round trip; a writer let go first is thus late by a
//   tenth of its wait at most.
// - A writer waiting for the readers of its hand-over, or for those inside,
//   waits for walks, as a rule tens of microseconds: where there is more
//   than one processor it yields for as long as one takes, and then pauses
//   briefly, woken on time.
// - A reader waits for a turn or for its writer's hand-over. It first
//   yields the processor once, so that a writer that shares it goes on with
//   its turn, and then pauses, woken with the system's lateness: a reader
//   that paused at once woke into the writer's work and kept the processor
//   for the system's whole share (a writer with work on one processor with
//   a reader kept a quarter of its speed), readers that woke every few
//   microseconds took the processor from the writer they waited for (a
//   writer among four readers on three processors kept a fifth of its
//   speed), and a hand-over waits for them only once per `kBatch`. Only
//   once: the system puts a thread that yields behind the others for a
//   while, each time. Its pauses end at 200 µs: with the system's lateness
//   (50 µs) it looks within every `kBatch`, the wait of a hand-over after
//   one that waited in vain, which it thus never sleeps through.
struct Pace {
    Clock::duration spin;
    Clock::duration shortest;
    Clock::duration longest;
    bool onTime;
    bool yieldOnce = false;
};
inline constexpr Pace kHandOverPace{std::chrono::microseconds(50), std::chrono::microseconds(5),
                                    std::chrono::milliseconds(1), true};
inline constexpr Pace kQueuedPace{Clock::duration::zero(), std::chrono::microseconds(20),
                                  std::chrono::milliseconds(1), false};
inline constexpr Pace kReaderPace{Clock::duration::zero(), std::chrono::microseconds(20),
                                  std::chrono::microseconds(200), false, true};

// The end of a wait of at most `most` within a turn's one deadline (or the
// call's allowance where the turn has not waited yet).
Clock::time_point cutWait(Clock::time_point deadline, Clock::duration most) {
    const Clock::time_point now = Clock::now();
    if (deadline != Clock::time_point{}) return std::min(deadline, now + most);
    return now + std::min<Clock::duration>(most, share::allowedWait(kChainWait));
}

// The system's lateness in waking a pausing thread (50 µs by default), cut
// to a microsecond while it waits, so that a pause of 5 µs is one. The
// thread's own setting comes back when the wait ends.
class OnTimePauses {
public:
    OnTimePauses() = default;
    OnTimePauses(const OnTimePauses&) = delete;
    OnTimePauses& operator=(const OnTimePauses&) = delete;
    ~OnTimePauses() {
        if (before_ > 0) (void)::prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(before_), 0, 0, 0);
    }
    void begin() {
        if (before_ != 0) return;
        before_ = ::prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
        if (before_ > 0) (void)::prctl(PR_SET_TIMERSLACK, 1000UL, 0, 0, 0);
        else before_ = -1;
    }

private:
    long before_ = 0;
};

// Whether this process may run on more than one processor. On one, a
// waiter that only yields keeps the holder it waits for off the processor
// and is put behind the busy threads for a whole slice of the scheduler
// (a writer with work among readers on one processor kept a quarter of its
// speed): it pauses at once.
bool onManyProcessors() {
    static const bool many = [] {
        cpu_set_t set;
        CPU_ZERO(&set);
        return ::sched_getaffinity(0, sizeof set, &set) != 0 || CPU_COUNT(&set) > 1;
    }();
    return many;
}

// Tries `attempt` until it is done, fails, or `deadline` has passed (70).
// The clock is read only once the first attempt failed: a turn nobody is in
// the way of costs no more than the attempt. `deadline`, when set, is shared
// by the waits of one turn.
template <class Attempt>
Status waitTurn(Attempt attempt, Clock::time_point& deadline, const Pace& pace) {
    bool done = false;
    if (Status s = attempt(done); !s.ok() || done) return s;
    OnTimePauses onTime;
    bool yielded = !pace.yieldOnce;
    const Clock::time_point start = Clock::now();
    // As far as the apartment and the call's allowance allow
    // (share_modes.h), and drawn from that allowance.
    if (deadline == Clock::time_point{}) deadline = start + share::allowedWait(kChainWait);
    for (;;) {
        if (Status s = attempt(done); !s.ok() || done) {
            share::spendWait(Clock::now() - start);
            return s;
        }
        const Clock::time_point now = Clock::now();
        if (now >= deadline) {
            share::spendWait(now - start);
            return turnRefused();
        }
        const auto waited = now - start;
        if ((waited < pace.spin && onManyProcessors()) || !yielded) {
            yielded = true;
            sched_yield();
            continue;
        }
        if (pace.onTime) onTime.begin();
        const auto pause = std::clamp<Clock::duration>(waited / 10, pace.shortest, pace.longest);
        std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
    }
}

// What a writer's turns in a channel of the apartment leave for the next:
// which wait byte the next quick turn takes (the one the turn before did
// not hold, where the readers that waited it out left their marks), and
// since when its turns have gone on without a hand-over. Only a hint: a
// channel opened again, or a turn of another writer between, at worst lets
// one turn go before the readers that met the one before.
struct TurnSide {
    uint64_t serial = 0;  // of the channel on that number
    bool upperNext = false;
    Clock::time_point began{};  // the last turn's
    Clock::time_point ended{};  // the last turn's
    Clock::time_point handedOverAt{};  // the last hand-over's
    Clock::time_point batch{};  // the first turn since the last hand-over that readers met
    bool handOverLate = false;  // a marked reader did not come in at the last hand-over
    // Readers met and not handed over to: their marks may lie on either
    // wait byte, so the next turn does not go the quick way, which meets
    // one of them only.
    bool slowNext = false;
    Clock::time_point yieldLate{};  // when a waiting writer last did not come when let first
};
PerApartment<std::array<TurnSide, 64>> gSides;

TurnSide* turnSide(const Kanal& kanal) {
    if (kanal.nr < 1 || std::size_t(kanal.nr) >= gSides->size()) return nullptr;
    TurnSide& side = (*gSides)[std::size_t(kanal.nr)];
    if (side.serial != kanal.serial) side = TurnSide{kanal.serial};
    return &side;
}

// Writers by turns: a writer that finds another waiting for its turn
// (`kChainQueue` held) lets that one announce first, and waits for it no
// longer than `kComeWithin`. One that did not come in time (a program
// stopped) is not waited for again within `kLateLook`: a stopped writer
// costs the one at work one short wait now and then, and one merely slow
// still gets its turn.
void letWaitingWriterFirst(File& file, TurnSide* side, Clock::time_point& deadline) {
    if (side != nullptr && side->yieldLate != Clock::time_point{} && Clock::now() - side->yieldLate < kLateLook)
        return;
    bool free = true;
    if (!file.lockIsFree(kChainQueue, 1, LockKind::exclusive, free).ok() || free) return;
    Clock::time_point end = cutWait(deadline, kComeWithin);
    const Status s = waitTurn(
        [&](bool& done) {
            // Gone from the queue, or the turn announced: that writer's or another's.
            bool queueFree = true, pendingFree = false;
            done = !file.lockIsFree(kChainQueue, 1, LockKind::exclusive, queueFree).ok() || queueFree ||
                   !file.lockIsFree(kChainPending, 1, LockKind::exclusive, pendingFree).ok() || !pendingFree;
            return Status::Ok();
        },
        end, kQueuedPace);
    if (side != nullptr) side->yieldLate = s.ok() ? Clock::time_point{} : Clock::now();
}

// Waits for `kChainPending`, behind the writer before. Meanwhile the writer
// holds its place in the queue (`kChainQueue`, shared) and marks its wait on
// a wait byte as a reader does, so that the writer at work meets the mark
// at its next quick turn and lets it go first; but not while a hand-over is
// open, which waits for the marked readers alone.
Status announce(const Kanal& kanal, File& file, Clock::time_point& deadline) {
    RangeHold queued, above, below;
    return waitTurn(
        [&](bool& done) {
            if (Status t = file.tryLock(kChainPending, 1, LockKind::exclusive, done); !t.ok() || done) return t;
            bool got = false;
            if (!queued.covers(kChainQueue, 1)) (void)queued.attempt(kanal, kChainQueue, 1, got);
            bool closed = true;
            if (!file.lockIsFree(kChainHandOver, 1, LockKind::shared, closed).ok()) closed = true;
            if (!closed) {
                above.release();
                below.release();
            } else if (!above.covers(kChainWaitAbove, 1) && !below.covers(kChainWaitBelow, 1) &&
                       !(above.attempt(kanal, kChainWaitAbove, 1, got).ok() && got)) {
                (void)below.attempt(kanal, kChainWaitBelow, 1, got);
            }
            return Status::Ok();
        },
        deadline, kQueuedPace);
}

}  // namespace

Status ReadHold::take(const Kanal& kanal) {
    range_.release();
    File* file = channelFile(kanal);
    if (file == nullptr) return Status::Ok();  // the reads report the dead channel
    // The mark of this wait, given back with it however it ends.
    RangeHold above, below;
    const auto marked = [&] { return above.covers(kChainWaitAbove, 1) || below.covers(kChainWaitBelow, 1); };
    Clock::time_point deadline{};
    return waitTurn(
        [&](bool& done) {
            // A writer that announced its turn goes first; a reader that
            // waited out a turn goes in before it once that writer hands
            // over to them.
            bool free = false;
            if (!file->lockIsFree(kChainPending, 1, LockKind::shared, free).ok()) {
                done = true;  // no lock to be had here: the walk reads as it can
                return Status::Ok();
            }
            if (!free) {
                // Announced or taken: a reader marked goes in once its writer
                // hands over, an unmarked one marks its wait, on the wait
                // byte a quick turn does not hold; but not during a hand-over,
                // which is for the readers that came before it.
                bool closed = true;
                if (!file->lockIsFree(kChainHandOver, 1, LockKind::shared, closed).ok()) closed = true;
                if (!marked()) {
                    bool got = false;
                    if (closed && !(above.attempt(kanal, kChainWaitAbove, 1, got).ok() && got))
                        (void)below.attempt(kanal, kChainWaitBelow, 1, got);
                    return Status::Ok();
                }
                if (closed) return Status::Ok();
            }
            // An own lock in the way (the apartment's writer on a dialog) or
            // a failed call: the walk reads without the hold.
            bool acquired = false;
            if (!below.covers(kChainWaitBelow, 1)) {
                done = !range_.attempt(kanal, 0, kChainPending, acquired).ok() || acquired;
                if (done) return Status::Ok();
            }
            // Another user's lock among the blocks (a record of theirs, the
            // header while they number blocks) keeps only the blocks' hold
            // from the walk, which then reads them with short locks; a
            // writer of chains holds the chain byte itself.
            done = !range_.attempt(kanal, kChainShared, 1, acquired).ok() || acquired;
            return Status::Ok();
        },
        deadline, kReaderPace);
}

Status WriteHold::take() {
    release();
    File* file = channelFile(kanal_);
    if (file == nullptr) return Status::Error(err::kBadFileNumber, errorText(err::kBadFileNumber));
    TurnSide* side = turnSide(kanal_);
    const bool upper = side != nullptr && side->upperNext;
    const int64_t from = upper ? kChainShared : kChainWaitBelow;
    bool acquired = false;
    if (side == nullptr || !side->slowNext)
        if (Status s = file->tryLock(from, 3, LockKind::exclusive, acquired); !s.ok()) return s;
    file_ = file;
    if (acquired) {
        turn_ = from;
        if (side != nullptr) {
            side->upperNext = !upper;
            side->began = Clock::now();
        }
        return Status::Ok();
    }
    // Readers inside or marked, or another writer. A writer that waits for
    // its turn goes first. Then the turn is announced (after the writer
    // before), so readers that come now wait for it, marked. Once the
    // writer's turns have gone on for `kBatch` since they first met
    // readers, it hands over first: it waits until the readers marked on
    // either byte have been in and left, while readers that come meanwhile
    // wait unmarked. Then it takes `kChainShared` once the readers inside
    // have left; those that meet the turn mark the upper byte, which the
    // next quick turn takes.
    const Clock::time_point now = Clock::now();
    if (side != nullptr && side->ended != Clock::time_point{} && now - side->ended >= kGap &&
        now - side->handedOverAt < kGapAtMost) {
        // Only the upper wait byte tells a mark from a reader inside.
        bool unmarked = false;
        if (file->lockIsFree(kChainWaitAbove, 1, LockKind::exclusive, unmarked).ok() && unmarked) side->batch = now;
    }
    if (side != nullptr && side->batch == Clock::time_point{})
        side->batch = side->began != Clock::time_point{} ? side->began : now;
    const bool handOver = side == nullptr || now - side->batch >= kBatch;
    Clock::time_point deadline{};
    letWaitingWriterFirst(*file, side, deadline);
    Status s = announce(kanal_, *file, deadline);
    pending_ = s.ok();
    // The hand-over opens once the turn is announced: a writer that waits
    // behind another holds nothing that keeps readers from marking their
    // wait, so the writer at work meets their marks and hands over to them
    // (and one stopped in that wait holds nobody up). Readers that marked
    // between the announcement and the hand-over are let in with the rest.
    // Another writer's hand-over open: this one's waits.
    bool open = false, handedOver = false;
    if (s.ok() && handOver && !file->tryLock(kChainHandOver, 1, LockKind::exclusive, open).ok()) open = false;
    if (s.ok() && open) {
        // The readers marked above hold the upper wait byte; those marked
        // below, and those inside, the lower one with `kChainShared`.
        // Marked readers come in within a walk's wake as a rule; those that
        // do not within `kComeWithin` (a program stopped) are not in the
        // writer's way: the turn goes on without them, readers that came
        // during the hand-over wait for one turn only, and until a
        // hand-over is complete again each waits for them no longer than
        // `kBatch`. The wait draws on the turn's one deadline.
        const bool late = side != nullptr && side->handOverLate;
        Clock::time_point handOverEnd = cutWait(deadline, late ? kBatch : kComeWithin);
        handedOver = waitTurn(
            [&](bool& done) {
                bool below = false, above = false;
                Status t = file->lockIsFree(kChainWaitBelow, 2, LockKind::exclusive, below);
                if (t.ok() && below) t = file->lockIsFree(kChainWaitAbove, 1, LockKind::exclusive, above);
                done = !t.ok() || (below && above);
                return Status::Ok();
            },
            handOverEnd, kHandOverPace).ok();
        if (side != nullptr) {
            side->batch = {};
            side->handOverLate = !handedOver;
            side->handedOverAt = Clock::now();
        }
    }
    if (open) releaseLock(kanal_, file, kChainHandOver, 1);
    if (s.ok())
        s = waitTurn([&](bool& done) { return file->tryLock(kChainShared, 1, LockKind::exclusive, done); },
                     deadline, kHandOverPace);
    if (s.ok()) {
        inside_ = kChainShared;
        if (side != nullptr) {
            side->upperNext = true;
            side->slowNext = !handedOver;
            side->began = Clock::now();
        }
    } else {
        release();
    }
    return s;
}

void WriteHold::release() noexcept {
    if (turn_ != 0 || inside_ != 0) try {
            if (TurnSide* side = turnSide(kanal_)) side->ended = Clock::now();
        } catch (...) {  // only a hint
        }
    if (turn_ != 0) releaseLock(kanal_, file_, turn_, 3);
    if (inside_ != 0) releaseLock(kanal_, file_, inside_, kChainPending - inside_);
    if (pending_) releaseLock(kanal_, file_, kChainPending, 1);
    turn_ = inside_ = 0;
    pending_ = false;
    file_ = nullptr;
}

}  // namespace bau::chain
