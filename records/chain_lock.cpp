#include "records/chain_lock.h"

#include "core/apartment.h"
#include "platform/fs/file_system.h"
#include "platform/fs/share_modes.h"

#include <algorithm>
#include <array>

namespace bau::chain {

using Clock = std::chrono::steady_clock;

// What a writer's turns in a channel of the apartment leave for the next:
// which wait byte the next quick turn takes (the one the turn before did
// not hold, where the readers that waited it out left their marks), since
// when its turns have gone on without a hand-over, and whether it holds
// the batch byte. Only a hint: a channel opened again, or a turn of
// another writer between, at worst lets one turn go before the readers
// that met the one before.
struct TurnSide {
    uint64_t serial = 0;  // of the channel on that number
    bool upperNext = false;
    Clock::time_point began{};  // the last turn's
    Clock::time_point batch{};  // the first turn since the last hand-over that readers met
    bool handOverLate = false;  // a marked reader did not come in at the last hand-over
    Clock::time_point lateSince{};  // the last hand-over that waited for it in vain
    bool queueStale = false;    // a waiting writer's mark outlasted `kWriterYield`
    bool batchHeld = false;     // `kChainBatch`
};

namespace {

using namespace std::chrono_literals;

// How long a writer's turns go on, one after the other, before it hands
// over to the readers that waited meanwhile, counted from the start of the
// first turn they met. A hand-over costs a writer its readers' wake and
// walk; one after every turn cost a writer in a tight loop among four
// readers most of its speed. A turn this long or longer hands over before
// each.
inline constexpr Clock::duration kBatch = 300us;
// How long a hand-over waits for the marked readers to come in and leave:
// a walk and a wake on a busy machine. One that does not come in by then
// (a program stopped) goes in at a later hand-over.
inline constexpr Clock::duration kHandOverWait = 3ms;
// After a hand-over a marked reader missed, how long the next ones only
// look: a stopped reader then costs the writer one such wait in this time,
// and a reader the loaded machine woke late gets its wait again after it.
inline constexpr Clock::duration kLateLook = 50ms;
// How long a writer whose turn ended waits for a waiting writer to announce
// before it goes on itself (that one stopped).
inline constexpr Clock::duration kWriterYield = 50ms;
// How often a marked reader looks again while the batch byte is held: a
// writer between its turns holds it without an announcement.
inline constexpr Clock::duration kBatchRecheck = 1ms;

Status turnRefused() { return Status::Error(err::kPermissionDenied, errorText(err::kPermissionDenied)); }

// The one deadline of a turn's waits, set at the first wait as far as the
// call's allowance lasts; the time waited is drawn from it at the end.
class TurnWait {
public:
    TurnWait() = default;
    TurnWait(const TurnWait&) = delete;
    TurnWait& operator=(const TurnWait&) = delete;
    ~TurnWait() {
        if (start_ != Clock::time_point{}) share::spendWait(Clock::now() - start_);
    }
    Clock::time_point deadline() {
        if (start_ == Clock::time_point{}) {
            start_ = Clock::now();
            deadline_ = start_ + share::allowedWait(kChainWait);
        }
        return deadline_;
    }
    bool over() { return Clock::now() >= deadline(); }
    // Until the lock in the way goes, or `cap` from now, within the deadline.
    Status until(File& file, int64_t offset, int64_t length, LockKind kind, Clock::duration cap, bool& free) {
        const Clock::time_point end = std::min(deadline(), cap == Clock::duration::max() ? deadline() : Clock::now() + cap);
        return file.awaitFree(offset, length, kind, end, free);
    }
    Status until(File& file, int64_t offset, int64_t length, LockKind kind) {
        bool free = false;
        return until(file, offset, length, kind, Clock::duration::max(), free);
    }

private:
    Clock::time_point start_{};
    Clock::time_point deadline_{};
};

PerApartment<std::array<TurnSide, 64>> gSides;

TurnSide* turnSide(const Kanal& kanal) {
    if (kanal.nr < 1 || std::size_t(kanal.nr) >= gSides->size()) return nullptr;
    TurnSide& side = (*gSides)[std::size_t(kanal.nr)];
    if (side.serial != kanal.serial) side = TurnSide{kanal.serial};
    return &side;
}

bool isFree(File& file, int64_t offset, LockKind kind) {
    bool free = false;
    return file.lockIsFree(offset, 1, kind, free).ok() && free;
}

void letBatchGo(const Kanal& kanal, File* file, TurnSide& side) {
    if (side.batchHeld) releaseLock(kanal, file, kChainBatch, 1);
    side.batchHeld = false;
}

void takeBatch(File& file, TurnSide& side) {
    bool got = false;
    if (!side.batchHeld && file.tryLock(kChainBatch, 1, LockKind::exclusive, got).ok()) side.batchHeld = got;
}

// The batch byte for an announced turn: without it readers would walk in
// past the announcement. A reader's wait holds it for a moment when woken;
// one stopped just then leaves the turn without it.
void holdBatch(File& file, TurnSide& side, TurnWait& wait) {
    takeBatch(file, side);
    if (side.batchHeld) return;
    bool gone = false;
    (void)wait.until(file, kChainBatch, 1, LockKind::exclusive, kHandOverWait, gone);
    takeBatch(file, side);
}

}  // namespace

Status ReadHold::take(const Kanal& kanal) {
    range_.release();
    File* file = channelFile(kanal);
    if (file == nullptr) return Status::Ok();  // the reads report the dead channel
    // The mark of this wait, given back with it however it ends.
    RangeHold above, below;
    const auto marked = [&] { return above.covers(kChainWaitAbove, 1) || below.covers(kChainWaitBelow, 1); };
    TurnWait wait;
    for (bool first = true;; first = false) {
        if (!first && wait.over()) return turnRefused();
        bool free = false;
        if (!file->lockIsFree(kChainPending, 1, LockKind::shared, free).ok())
            return Status::Ok();  // no lock to be had here: the walk reads as it can
        if (!free) {
            // Announced or taken: an unmarked reader marks its wait, but not
            // during a hand-over, which is for the readers that came before.
            if (!marked()) {
                if (!isFree(*file, kChainHandOver, LockKind::shared)) {
                    if (Status s = wait.until(*file, kChainHandOver, 1, LockKind::shared); !s.ok()) return s;
                    continue;
                }
                bool got = false;
                if (!(above.attempt(kanal, kChainWaitAbove, 1, got).ok() && got))
                    (void)below.attempt(kanal, kChainWaitBelow, 1, got);
                if (!marked()) {
                    // Both held for a moment (a quick turn and a writer's
                    // look at the marks): once the announcement goes, or soon.
                    bool gone = false;
                    if (Status s = wait.until(*file, kChainPending, 1, LockKind::shared, kBatchRecheck, gone); !s.ok())
                        return s;
                }
                continue;
            }
            // Marked below (a quick turn held the upper byte): moved up once
            // it can, where a hand-over waits for it.
            if (!above.covers(kChainWaitAbove, 1)) {
                bool got = false;
                if (above.attempt(kanal, kChainWaitAbove, 1, got).ok() && got) below.release();
            }
            // Marked: in once the writer lets its batch byte go.
            if (!isFree(*file, kChainBatch, LockKind::shared)) {
                bool gone = false;
                if (Status s = wait.until(*file, kChainBatch, 1, LockKind::shared, kBatchRecheck, gone); !s.ok())
                    return s;
                continue;
            }
        }
        // An own lock in the way (the apartment's writer on a dialog) or a
        // failed call: the walk reads without the hold.
        bool acquired = false;
        if (!below.covers(kChainWaitBelow, 1)) {
            if (!range_.attempt(kanal, 0, kChainPending, acquired).ok() || acquired) return Status::Ok();
        }
        // Another user's lock among the blocks (a record of theirs, the
        // header while they number blocks) keeps only the blocks' hold from
        // the walk, which then reads them with short locks; a writer inside
        // holds the chain byte itself, and is waited out.
        if (!range_.attempt(kanal, kChainShared, 1, acquired).ok() || acquired) return Status::Ok();
        if (Status s = wait.until(*file, kChainShared, 1, LockKind::shared); !s.ok()) return s;
    }
}

Status WriteHold::take() {
    release();
    File* file = channelFile(kanal_);
    if (file == nullptr) return Status::Error(err::kBadFileNumber, errorText(err::kBadFileNumber));
    TurnSide* side = turnSide(kanal_);
    const bool upper = side != nullptr && side->upperNext;
    const int64_t from = upper ? kChainShared : kChainQueueBelow;
    bool acquired = false;
    if (Status s = file->tryLock(from, 4, LockKind::exclusive, acquired); !s.ok()) return s;
    file_ = file;
    if (!acquired) {
        TurnSide spare;
        TurnSide& own = side != nullptr ? *side : spare;
        Status s = takeSlowly(own);
        // A batch byte goes with a turn given up, and with one whose
        // channel keeps no side to remember it by.
        if (!s.ok() || side == nullptr) letBatchGo(kanal_, file, own);
        if (!s.ok()) release();
        return s;
    }
    turn_ = from;
    if (side != nullptr) {
        side->upperNext = !upper;
        side->began = Clock::now();
        side->queueStale = false;
        // Nobody marked on the byte this turn holds: a batch kept is over.
        letBatchGo(kanal_, file, *side);
    }
    return Status::Ok();
}

Status WriteHold::takeSlowly(TurnSide& side) {
    File& file = *file_;
    TurnWait wait;
    bool got = false;
    // 1. A writer that waits for the announcement goes first: this one
    // waits until its mark goes (it has announced), unless that mark
    // outlasted the wait before (a program stopped while it waited).
    if (isFree(file, kChainQueueAbove, LockKind::exclusive)) {
        side.queueStale = false;
    } else if (!side.queueStale && isFree(file, kChainQueueAbove, LockKind::shared)) {
        // The batch byte goes to the writer that goes first.
        letBatchGo(kanal_, file_, side);
        bool gone = false;
        if (Status s = wait.until(file, kChainQueueAbove, 1, LockKind::exclusive, kWriterYield, gone); !s.ok())
            return s;
        side.queueStale = !gone;
    }
    // 2. The announcement, behind the writer before: waiting for it, this
    // one holds nothing readers need, only its place in the queue. Granted
    // after a wait, it is kept on the wait's own open: the writer that let
    // go cannot take it again first.
    RangeHold above, below;
    std::unique_ptr<KeptLock> keptAbove, keptBelow;
    const auto marked = [&](const RangeHold& own, const std::unique_ptr<KeptLock>& kept, int64_t byte) {
        return own.covers(byte, 1) || kept != nullptr;
    };
    for (;;) {
        if (Status s = file.tryLock(kChainPending, 1, LockKind::exclusive, got); !s.ok()) return s;
        pending_ = got;
        if (got) break;
        // The writer waited for is alive: it announced.
        side.queueStale = false;
        letBatchGo(kanal_, file_, side);
        if (wait.over()) return turnRefused();
        // Both queue bytes, so that either quick turn meets one; a byte a
        // quick turn holds is marked once that turn lets it go.
        if (!marked(above, keptAbove, kChainQueueAbove) &&
            !(above.attempt(kanal_, kChainQueueAbove, 1, got).ok() && got)) {
            if (Status s = file.awaitLock(kChainQueueAbove, 1, LockKind::shared, wait.deadline(), keptAbove); !s.ok())
                return s;
            continue;
        }
        if (!marked(below, keptBelow, kChainQueueBelow) &&
            !(below.attempt(kanal_, kChainQueueBelow, 1, got).ok() && got)) {
            if (Status s = file.awaitLock(kChainQueueBelow, 1, LockKind::shared, wait.deadline(), keptBelow); !s.ok())
                return s;
            continue;
        }
        if (Status s = file.awaitLock(kChainPending, 1, LockKind::exclusive, wait.deadline(), announced_); !s.ok())
            return s;
        if (announced_) break;
    }
    above.release();
    below.release();
    keptAbove.reset();
    keptBelow.reset();
    // 3. Readers that meet the turn from now on wait for the batch byte.
    holdBatch(file, side, wait);
    // 4. The hand-over, once the turns have gone on for `kBatch` since they
    // first met readers.
    const Clock::time_point now = Clock::now();
    if (side.batch == Clock::time_point{}) side.batch = side.began != Clock::time_point{} ? side.began : now;
    bool open = false;
    if (now - side.batch >= kBatch && file.tryLock(kChainHandOver, 1, LockKind::exclusive, open).ok() && open) {
        letBatchGo(kanal_, file_, side);
        // The readers marked on the upper byte come in (those marked below,
        // after a quick turn, when they can; the readers inside leave at
        // the turn's own wait). After a hand-over one of them missed (a
        // program stopped, or one the loaded machine woke late), the writer
        // only looks for `kLateLook`: a stopped reader costs it one wait in
        // that time, not one at every hand-over, and a late one is waited
        // for again after it.
        bool aboveFree = false;
        const bool onlyLook = side.handOverLate && now - side.lateSince < kLateLook;
        Status s = onlyLook ? file.lockIsFree(kChainWaitAbove, 1, LockKind::exclusive, aboveFree)
                            : wait.until(file, kChainWaitAbove, 1, LockKind::exclusive, kHandOverWait, aboveFree);
        if (!aboveFree && !onlyLook) side.lateSince = Clock::now();
        side.handOverLate = !aboveFree;
        side.batch = {};
        holdBatch(file, side, wait);
        releaseLock(kanal_, file_, kChainHandOver, 1);
        if (!s.ok()) return s;
    }
    // 5. The readers inside leave.
    for (;;) {
        if (Status s = file.tryLock(kChainShared, 1, LockKind::exclusive, got); !s.ok()) return s;
        if (got) break;
        if (wait.over()) return turnRefused();
        if (Status s = wait.until(file, kChainShared, 1, LockKind::exclusive); !s.ok()) return s;
    }
    inside_ = true;
    side.upperNext = true;
    side.began = Clock::now();
    return Status::Ok();
}

void WriteHold::release() noexcept {
    if (turn_ != 0) releaseLock(kanal_, file_, turn_, 4);
    if (inside_) {
        releaseLock(kanal_, file_, kChainShared, 1);
        // A batch due for its hand-over lets the marked readers in now, while
        // the writer works between its turns; a next turn soon still hands
        // over, waiting for them.
        TurnSide* side = turnSide(kanal_);
        if (side != nullptr && side->batch != Clock::time_point{} && Clock::now() - side->batch >= kBatch)
            letBatchGo(kanal_, file_, *side);
    }
    if (pending_) releaseLock(kanal_, file_, kChainPending, 1);
    announced_.reset();
    turn_ = 0;
    inside_ = pending_ = false;
    file_ = nullptr;
}

}  // namespace bau::chain
