#include "records/chain_lock.h"

#include "platform/fs/file_system.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace bau::chain {

namespace {

using Clock = std::chrono::steady_clock;

Status turnRefused() { return Status::Error(err::kPermissionDenied, errorText(err::kPermissionDenied)); }

// Tries `attempt` until it is done, fails, or `deadline` has passed (70).
// A turn in the side file is as a rule a few system calls long, so the
// waiter first only yields the processor; after that it pauses a tenth of
// the time waited so far (20 µs to 1 ms), so it comes in at most about a
// tenth later than the holder left, and polls no more than it must.
// The clock is read only once the first attempt failed: a turn nobody is in
// the way of costs no more than the attempt. `deadline`, when set, is shared
// by the waits of one turn.
template <class Attempt>
Status waitTurn(Attempt attempt, Clock::time_point& deadline) {
    bool done = false;
    if (Status s = attempt(done); !s.ok() || done) return s;
    const Clock::time_point start = Clock::now();
    if (deadline == Clock::time_point{}) deadline = start + kChainWait;
    for (;;) {
        if (Status s = attempt(done); !s.ok() || done) return s;
        const Clock::time_point now = Clock::now();
        if (now >= deadline) return turnRefused();
        const auto waited = now - start;
        if (waited < std::chrono::microseconds(50)) {
            sched_yield();
            continue;
        }
        const auto pause = std::clamp<Clock::duration>(waited / 10, std::chrono::microseconds(20),
                                                       std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
    }
}

}  // namespace

Status ReadHold::take(const Kanal& kanal) {
    range_.release();
    File* file = channelFile(kanal);
    if (file == nullptr) return Status::Ok();  // the reads report the dead channel
    Clock::time_point deadline{};
    return waitTurn(
        [&](bool& done) {
            // A writer that announced its turn goes first.
            bool free = false;
            if (!file->lockIsFree(kChainPending, 1, LockKind::shared, free).ok()) {
                done = true;  // no lock to be had here: the walk reads as it can
                return Status::Ok();
            }
            if (!free) return Status::Ok();
            // An own lock in the way (the apartment's writer on a dialog) or
            // a failed call: the walk reads without the hold.
            bool acquired = false;
            done = !range_.attempt(kanal, 0, kChainPending, acquired).ok() || acquired;
            if (done) return Status::Ok();
            // Another user's lock among the blocks (a record of theirs, the
            // header while they number blocks) keeps only the blocks' hold
            // from the walk, which then reads them with short locks; a
            // writer of chains holds the chain byte itself.
            done = !range_.attempt(kanal, kChainShared, 1, acquired).ok() || acquired;
            return Status::Ok();
        },
        deadline);
}

Status WriteHold::take() {
    release();
    File* file = channelFile(kanal_);
    if (file == nullptr) return Status::Error(err::kBadFileNumber, errorText(err::kBadFileNumber));
    bool acquired = false;
    if (Status s = file->tryLock(kChainShared, 2, LockKind::exclusive, acquired); !s.ok()) return s;
    file_ = file;
    if (acquired) {
        both_ = true;
        return Status::Ok();
    }
    // Readers inside, or another writer: announce the turn (after the
    // writer before), then wait for the readers to leave.
    Clock::time_point deadline{};
    Status s = waitTurn([&](bool& done) { return file->tryLock(kChainPending, 1, LockKind::exclusive, done); },
                        deadline);
    pending_ = s.ok();
    if (s.ok())
        s = waitTurn([&](bool& done) { return file->tryLock(kChainShared, 1, LockKind::exclusive, done); }, deadline);
    shared_ = s.ok();
    if (!s.ok()) release();
    return s;
}

void WriteHold::release() noexcept {
    if (both_) releaseLock(kanal_, file_, kChainShared, 2);
    if (shared_) releaseLock(kanal_, file_, kChainShared, 1);
    if (pending_) releaseLock(kanal_, file_, kChainPending, 1);
    both_ = shared_ = pending_ = false;
    file_ = nullptr;
}

}  // namespace bau::chain
