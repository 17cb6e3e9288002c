#include "records/chain_lock.h"

#include "core/apartment.h"
#include "platform/fs/file_system.h"
#include "platform/fs/share_modes.h"

#include <sched.h>

#include <algorithm>
#include <array>
#include <thread>

namespace bau::chain {

namespace {

using Clock = std::chrono::steady_clock;

Status turnRefused() { return Status::Error(err::kPermissionDenied, errorText(err::kPermissionDenied)); }

// The longest pause of a waiter; of a reader that has marked its wait (a
// writer waits for it to come in); and how long after its last turn a
// writer waits for the readers marked during it before it goes on without
// them: a few of their pauses with the system's lateness in waking them,
// enough on a quiet machine. A writer whose work between turns took that
// long does not wait at all, and a reader put off by a busy machine does
// not hold up every turn (waiting for it cost a billing run, turns of a
// quarter of a millisecond a third of a millisecond apart, up to twice its
// time under a reader on a loaded machine).
inline constexpr Clock::duration kLongestPause = std::chrono::milliseconds(1);
inline constexpr Clock::duration kMarkedPause = std::chrono::microseconds(25);
inline constexpr Clock::duration kMarkedGrace = 10 * kMarkedPause;

// Tries `attempt` until it is done, fails, or `deadline` has passed (70).
// A turn in the side file is as a rule a few system calls long, so the
// waiter first only yields the processor; after that it pauses a tenth of
// the time waited so far (20 µs to `longest`), so it comes in at most about
// a tenth later than the holder left, and polls no more than it must.
// The clock is read only once the first attempt failed: a turn nobody is in
// the way of costs no more than the attempt. `deadline`, when set, is shared
// by the waits of one turn.
template <class Attempt>
Status waitTurn(Attempt attempt, Clock::time_point& deadline, const Clock::duration& longest = kLongestPause) {
    bool done = false;
    if (Status s = attempt(done); !s.ok() || done) return s;
    const Clock::time_point start = Clock::now();
    // As far as the apartment allows (share_modes.h: a test's bound).
    if (deadline == Clock::time_point{}) deadline = start + share::allowedWait(kChainWait);
    for (;;) {
        if (Status s = attempt(done); !s.ok() || done) return s;
        const Clock::time_point now = Clock::now();
        if (now >= deadline) return turnRefused();
        const auto waited = now - start;
        if (waited < std::chrono::microseconds(50)) {
            sched_yield();
            continue;
        }
        const auto pause = std::clamp<Clock::duration>(waited / 10, std::chrono::microseconds(20), longest);
        std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
    }
}

// What a writer's turns in a channel of the apartment leave for the next:
// which wait byte the next quick turn takes (the one the turn before did
// not hold, where the readers that waited it out left their marks), and
// when the last turn ended. Only a hint: a channel opened again, or a turn
// of another writer between, at worst lets one turn go before them.
struct TurnSide {
    uint64_t serial = 0;  // of the channel on that number
    bool upperNext = false;
    Clock::time_point ended{};
};
PerApartment<std::array<TurnSide, 64>> gSides;

TurnSide* turnSide(const Kanal& kanal) {
    if (kanal.nr < 1 || std::size_t(kanal.nr) >= gSides->size()) return nullptr;
    TurnSide& side = (*gSides)[std::size_t(kanal.nr)];
    if (side.serial != kanal.serial) side = TurnSide{kanal.serial};
    return &side;
}

// Whether a writer has its turn: `kChainShared` held against readers.
bool turnTaken(File& file) {
    bool free = true;
    return file.lockIsFree(kChainShared, 1, LockKind::shared, free).ok() && !free;
}

}  // namespace

Status ReadHold::take(const Kanal& kanal) {
    range_.release();
    File* file = channelFile(kanal);
    if (file == nullptr) return Status::Ok();  // the reads report the dead channel
    // The marks of this wait, given back with it however it ends.
    RangeHold above, below;
    enum class Waits { unmarked, forAnnounced, outTurn } waits = Waits::unmarked;
    Clock::duration longest = kLongestPause;
    const auto mark = [&](Waits what) {
        bool got = false;
        if (!(above.attempt(kanal, kChainWaitAbove, 1, got).ok() && got) && what == Waits::outTurn)
            (void)below.attempt(kanal, kChainWaitBelow, 1, got);
        if (got) {
            waits = what;
            longest = kMarkedPause;
        }
    };
    Clock::time_point deadline{};
    return waitTurn(
        [&](bool& done) {
            if (waits != Waits::outTurn) {
                // A writer that announced its turn goes first.
                bool free = false;
                if (!file->lockIsFree(kChainPending, 1, LockKind::shared, free).ok()) {
                    done = true;  // no lock to be had here: the walk reads as it can
                    return Status::Ok();
                }
                if (!free) {
                    // Its turn, met or seen begin, is waited out marked; an
                    // announcement is waited for marked on the upper byte.
                    if (turnTaken(*file)) {
                        if (waits == Waits::forAnnounced) waits = Waits::outTurn;
                        else mark(Waits::outTurn);
                    } else if (waits == Waits::unmarked) {
                        mark(Waits::forAnnounced);
                    }
                    return Status::Ok();
                }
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
        deadline, longest);
}

Status WriteHold::take() {
    release();
    File* file = channelFile(kanal_);
    if (file == nullptr) return Status::Error(err::kBadFileNumber, errorText(err::kBadFileNumber));
    TurnSide* side = turnSide(kanal_);
    const bool upper = side != nullptr && side->upperNext;
    const int64_t from = upper ? kChainShared : kChainWaitBelow;
    bool acquired = false;
    if (Status s = file->tryLock(from, 3, LockKind::exclusive, acquired); !s.ok()) return s;
    file_ = file;
    if (acquired) {
        turn_ = from;
        if (side != nullptr) side->upperNext = !upper;
        return Status::Ok();
    }
    // Readers inside or marked, or another writer. The readers marked on the
    // upper byte go in first (that byte is free once they are in, and no
    // reader marks while nobody announces), then the turn is announced
    // (after the writer before), and once the readers inside have left,
    // those marked on the lower byte among them, it is taken. It holds the
    // lower byte, so readers that come meanwhile mark the upper one, which
    // the next turn takes. Marked readers that do not come in within
    // `kMarkedGrace` of the last turn's end are not waited for, and the
    // turn then holds `kChainShared` alone.
    const Clock::time_point grace =
        (side != nullptr && side->ended != Clock::time_point{} ? side->ended : Clock::now()) + kMarkedGrace;
    for (bool free = false; Clock::now() < grace; sched_yield())
        if (Status t = file->lockIsFree(kChainWaitAbove, 1, LockKind::exclusive, free); !t.ok() || free) break;
    Clock::time_point deadline{};
    Status s = waitTurn([&](bool& done) { return file->tryLock(kChainPending, 1, LockKind::exclusive, done); }, deadline);
    pending_ = s.ok();
    if (s.ok())
        s = waitTurn(
            [&](bool& done) {
                inside_ = Clock::now() < grace ? kChainWaitBelow : kChainShared;
                return file->tryLock(inside_, kChainPending - inside_, LockKind::exclusive, done);
            },
            deadline);
    if (s.ok() && side != nullptr) side->upperNext = true;
    if (!s.ok()) {
        inside_ = 0;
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
