#include "platform/fs/share_modes.h"

#include "core/apartment.h"
#include "platform/fs/posix_calls.h"

#include <fcntl.h>

#include <algorithm>
#include <functional>
#include <thread>

namespace bau::share {

namespace {

using Clock = std::chrono::steady_clock;

// The apartment's waits: a test's bound, and the allowance of the call
// under way.
struct WaitState {
    std::chrono::milliseconds bound = kHoldWait;
    bool shortened = false;
    int calls = 0;  // OneWaitPerCall alive
    Clock::duration left{};
};
PerApartment<WaitState> gWaits;

}  // namespace

std::chrono::milliseconds holdWait() { return gWaits->bound; }

void setHoldWait(std::chrono::milliseconds bound) {
    WaitState& w = *gWaits;
    w.shortened = bound.count() > 0;
    w.bound = w.shortened ? std::min(bound, kHoldWait) : kHoldWait;
    if (w.calls > 0) w.left = w.bound;
}

OneWaitPerCall::OneWaitPerCall() {
    WaitState& w = *gWaits;
    if (w.calls++ == 0) w.left = w.bound;
}

OneWaitPerCall::~OneWaitPerCall() {
    // The apartment may have been reset inside the call.
    WaitState& w = *gWaits;
    if (w.calls > 0) --w.calls;
}

std::chrono::milliseconds allowedWait(std::chrono::milliseconds wait) {
    const WaitState& w = *gWaits;
    if (w.shortened) wait = std::min(wait, w.bound);
    if (w.calls > 0)
        wait = std::min(wait, std::chrono::ceil<std::chrono::milliseconds>(std::max(w.left, Clock::duration{})));
    return std::max(wait, std::chrono::milliseconds{0});
}

void renewWait() {
    WaitState& w = *gWaits;
    if (w.calls > 0) w.left = w.bound;
}

void spendWait(Clock::duration waited) {
    WaitState& w = *gWaits;
    if (w.calls > 0) w.left -= std::min(waited, w.left);
}

namespace {

// The pause of a wait that has lasted `waited`: 1 ms while it is young
// (most holds are one access's short lock), then longer, so that a long
// wait does not flood a network drive with lock calls. A `slow` look (a
// whole open: a path walked, markers claimed and given back) costs more
// round trips and looks less often.
void pause(std::chrono::steady_clock::duration waited, bool slow) {
    constexpr auto kYoung = std::chrono::milliseconds(50);
    const bool young = waited < kYoung;
    std::this_thread::sleep_for(std::chrono::milliseconds(slow ? (young ? 2 : 10) : (young ? 1 : 4)));
}

// Runs `attempt(done)` until it is done or fails, or `budget` (as far as
// the apartment allows) has passed; the time waited counts against the
// call's allowance. The clock and the apartment's state are read only once
// the first attempt found something in the way.
template <class Attempt>
Status retryWithin(std::chrono::milliseconds budget, Attempt attempt, bool slow = false) {
    bool done = false;
    Status s = attempt(done);
    if (!s.ok() || done || budget.count() <= 0) return s;
    budget = allowedWait(budget);
    if (budget.count() <= 0) return s;
    const auto start = Clock::now();
    for (;;) {
        const auto waited = Clock::now() - start;
        if (waited >= budget) {
            spendWait(waited);
            return s;
        }
        pause(waited, slow);
        s = attempt(done);
        if (!s.ok() || done) {
            spendWait(Clock::now() - start);
            return s;
        }
    }
}

}  // namespace

Status lockWithin(int fd, short type, int64_t offset, int64_t length, std::chrono::milliseconds budget,
                  bool& acquired) {
    return retryWithin(budget, [&](bool& done) {
        Status s = sys::setLock(fd, type, offset, length, acquired);
        done = acquired;
        return s;
    });
}

Status retryWhileHeld(std::chrono::milliseconds budget, const std::function<Status()>& attempt) {
    Status last;
    const Status s = retryWithin(
        budget,
        [&](bool& done) {
            last = attempt();
            done = last.code != err::kPermissionDenied || isHeldByThisProgram(last);
            return done ? last : Status::Ok();
        },
        true);
    return s.ok() ? last : s;
}

Status waitUntilFree(int fd, short type, int64_t offset, int64_t length, std::chrono::milliseconds budget,
                     bool& free) {
    return retryWithin(budget, [&](bool& done) {
        Status s = sys::lockIsFree(fd, type, offset, length, free);
        done = free;
        return s;
    });
}

namespace {

// The markers as bits, bit i for the marker at kReader + i.
using MarkerSet = unsigned;
constexpr MarkerSet bit(int64_t marker) { return MarkerSet(1) << (marker - kReader); }

struct Markers {
    bool writes, deniesRead, deniesWrite;
    // What this opener announces: its access and its denials.
    MarkerSet own() const {
        return bit(kReader) | (writes ? bit(kWriter) : 0) | (deniesRead ? bit(kDenyRead) : 0) |
               (deniesWrite ? bit(kDenyWrite) : 0);
    }
    // What must be free of others: denials of its access (every opener
    // reads), accesses of its denials.
    MarkerSet opposite() const {
        return bit(kDenyRead) | (writes ? bit(kDenyWrite) : 0) | (deniesRead ? bit(kReader) : 0) |
               (deniesWrite ? bit(kWriter) : 0);
    }
};

// Runs `use(offset, length)` for each run of adjacent markers in `set`, so
// that markers side by side cost one call, until one fails.
template <class Use>
Status eachRun(MarkerSet set, Use use) {
    for (int64_t i = 0; i < 4;) {
        if ((set & (MarkerSet(1) << i)) == 0) {
            ++i;
            continue;
        }
        int64_t end = i;
        while (end < 4 && (set & (MarkerSet(1) << end)) != 0) ++end;
        if (Status s = use(kReader + i, end - i); !s.ok()) return s;
        i = end;
    }
    return Status::Ok();
}

Status announce(int fd, const Markers& m) {
    return eachRun(m.own(), [fd](int64_t offset, int64_t length) {
        bool acquired = false;
        Status s = sys::setLock(fd, F_RDLCK, offset, length, acquired);
        // Markers are only ever locked shared, so this cannot conflict.
        if (s.ok() && !acquired) return Status::Error(err::kPermissionDenied, "share marker taken");
        return s;
    });
}

// Which of the opposite markers is taken, tested one by one in the order
// of the messages; Ok when none is (any more).
Status whyTaken(int fd, const Markers& m) {
    struct Test {
        int64_t marker;
        const char* why;
    };
    const Test tests[] = {
        {kDenyRead, "another user holds the file exclusively"},
        {kDenyWrite, "another user keeps writers out"},
        {kReader, "another user has the file open"},
        {kWriter, "another user has the file open for writing"},
    };
    for (const Test& t : tests) {
        if ((m.opposite() & bit(t.marker)) == 0) continue;
        bool free = false;
        Status s = sys::lockIsFree(fd, F_WRLCK, t.marker, 1, free);
        if (!s.ok()) return s;
        if (!free) return Status::Error(err::kPermissionDenied, t.why);
    }
    return Status::Ok();
}

// Access meets another's denial, or denial meets another's access. Own
// markers among the tested ones do not count: an opener's own locks never
// conflict with its test.
Status test(int fd, const Markers& m) {
    bool taken = false;
    Status s = eachRun(m.opposite(), [fd, &taken](int64_t offset, int64_t length) {
        bool free = false;
        Status t = sys::lockIsFree(fd, F_WRLCK, offset, length, free);
        taken = t.ok() && !free;
        return taken ? Status::Error(err::kPermissionDenied, "") : t;
    });
    // A conflict is told apart marker by marker, for its message.
    return taken ? whyTaken(fd, m) : s;
}

Markers markersFor(const OpenMode& mode) {
    return Markers{mode.access == Access::readWrite, mode.share == Share::denyReadWrite, mode.share != Share::denyNone};
}

}  // namespace

unsigned markersOf(const OpenMode& mode) { return markersFor(mode).own(); }

unsigned opposedBy(const OpenMode& mode) { return markersFor(mode).opposite(); }

Status heldByThisProgram(const std::string& path) {
    return Status::Described(err::kPermissionDenied,
                             "Die Datei \"" + path +
                                 "\" ist in diesem Programm selbst noch geöffnet; schließen Sie sie dort und "
                                 "versuchen Sie es dann noch einmal.");
}

bool isHeldByThisProgram(const Status& s) {
    // The one refusal of an open that is described: the others name the
    // marker of another opener that was in the way, for the log.
    return s.code == err::kPermissionDenied && s.described;
}

Status claim(int fd, const OpenMode& mode) {
    const Markers m = markersFor(mode);
    // Two openers announcing at the same moment may both see the other and
    // step back; a short retry lets one of them through.
    constexpr int kAttempts = 3;
    Status s;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        s = announce(fd, m);
        if (s.ok()) s = test(fd, m);
        if (s.ok() || s.code != err::kPermissionDenied) return s;
        sys::unlockQuietly(fd, kReader, kDenyWrite - kReader + 1);
        if (attempt == kAttempts) break;
        // Step back for a moment that differs between the contenders.
        std::size_t jitter = (std::hash<std::thread::id>{}(std::this_thread::get_id()) + std::size_t(fd) * 37 +
                              std::size_t(attempt) * 101) % 700;
        std::this_thread::sleep_for(std::chrono::microseconds(500 * attempt + int64_t(jitter)));
    }
    return s;
}

}  // namespace bau::share
