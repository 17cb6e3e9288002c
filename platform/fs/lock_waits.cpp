#include "platform/fs/lock_waits.h"

#include "platform/fs/posix_calls.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace bau::sys {

namespace {

using Clock = std::chrono::steady_clock;

// One helper thread and the request it works on.
struct Helper {
    std::condition_variable posted;  // the helper: a request came
    std::condition_variable done;    // the caller: it was granted or failed
    bool started = false;
    bool busy = false;      // a request is under way (perhaps abandoned)
    bool finished = false;  // the request's answer is in
    bool keep = false;      // the grant goes to the caller
    bool waiting = false;   // the caller still waits
    int fd = -1;            // the helper's own open while it waits
    int kept = -1;          // the open that holds the grant, for the caller
    short type = 0;
    int64_t offset = 0;
    int64_t length = 0;
    Status answer;
};

// The process's helpers. Never freed: a helper may still be blocked when
// the process ends.
struct Pool {
    std::mutex m;
    Helper helpers[kLockHelpers];
    std::array<int, kLockHelpers * 2> held{};  // opens that hold a grant kept (0: none; else fd + 1)
};

std::atomic<Pool*> gPool{nullptr};
std::once_flag gForkHandlers;

Pool& pool() {
    std::call_once(gForkHandlers, [] {
        gPool = new Pool;
        // Around a fork no helper stands between its open and its record,
        // so the child finds every open of theirs and closes its copy.
        (void)::pthread_atfork([] { gPool.load()->m.lock(); }, [] { gPool.load()->m.unlock(); },
                               [] {
                                   Pool* parent = gPool.load();
                                   for (Helper& h : parent->helpers) closeQuietly(h.fd);
                                   for (int fd : parent->held) closeQuietly(fd - 1);
                                   gPool = new Pool;  // the parent's stays locked, unused
                               });
    });
    return *gPool.load();
}

void serve(Pool* p, Helper* h) {
    // Signals to the process go to its own threads, never to a helper.
    sigset_t all;
    sigfillset(&all);
    (void)::pthread_sigmask(SIG_BLOCK, &all, nullptr);
    std::unique_lock lock(p->m);
    for (;;) {
        h->posted.wait(lock, [h] { return h->busy && !h->finished; });
        const int fd = h->fd;
        const short type = h->type;
        const int64_t offset = h->offset, length = h->length;
        lock.unlock();
        Status granted = setLockWaiting(fd, type, offset, length);
        lock.lock();
        // The grant goes with the open, unless the caller still waits for it
        // and keeps it (and there is room to remember the open for a fork).
        const auto room = std::find(p->held.begin(), p->held.end(), 0);
        if (granted.ok() && h->keep && h->waiting && room != p->held.end()) {
            *room = h->fd + 1;
            h->kept = h->fd;
        } else {
            closeQuietly(h->fd);
        }
        h->fd = -1;
        h->answer = granted;
        h->finished = true;
        h->busy = false;
        h->done.notify_all();
    }
}

// A free helper, started when needed; nullptr when all are busy.
Helper* freeHelper(Pool& p) {
    for (Helper& h : p.helpers) {
        // Free once its request is done and its caller has its answer.
        if (h.busy || h.waiting) continue;
        if (!h.started) {
            try {
                std::thread(serve, &p, &h).detach();
            } catch (...) {
                return nullptr;
            }
            h.started = true;
        }
        return &h;
    }
    return nullptr;
}

// Without a helper: attempts with pauses that grow with the time waited.
Status poll(int fd, short type, int64_t offset, int64_t length, Clock::time_point until, bool& free) {
    const Clock::time_point start = Clock::now();
    for (;;) {
        if (Status s = lockIsFree(fd, type, offset, length, free); !s.ok() || free) return s;
        const Clock::time_point now = Clock::now();
        if (now >= until) return Status::Ok();
        const auto pause = std::clamp<Clock::duration>((now - start) / 10, std::chrono::microseconds(50),
                                                       std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::min<Clock::duration>(pause, until - now));
    }
}

// Hands the request to a helper and waits for its answer until `until`.
// `h` nullptr: no helper to be had (the caller then polls).
Status ask(int fd, bool writable, short type, int64_t offset, int64_t length, Clock::time_point until, bool keep,
           bool& granted, int& kept, bool& asked) {
    granted = asked = false;
    kept = -1;
    Pool& p = pool();
    std::unique_lock lock(p.m);
    Helper* h = freeHelper(p);
    int second = -1;
    if (h == nullptr || !reopenFd(fd, writable, second).ok()) return Status::Ok();
    asked = true;
    h->fd = second;
    h->type = type;
    h->offset = offset;
    h->length = length;
    h->keep = keep;
    h->kept = -1;
    h->waiting = true;
    h->busy = true;
    h->finished = false;
    h->posted.notify_one();
    const bool answered = h->done.wait_until(lock, until, [h] { return h->finished; });
    // Past the bound the helper goes on alone and lets its grant go.
    h->waiting = false;
    if (!answered) return Status::Ok();
    h->finished = false;
    kept = h->kept;
    h->kept = -1;
    if (!h->answer.ok()) return h->answer;
    granted = true;
    return Status::Ok();
}

}  // namespace

Status waitForRelease(int fd, bool writable, short type, int64_t offset, int64_t length, Clock::time_point until,
                      bool& free) {
    int kept = -1;
    bool asked = false;
    Status s = ask(fd, writable, type, offset, length, until, false, free, kept, asked);
    return asked ? s : poll(fd, type, offset, length, until, free);
}

Status waitAndHold(int fd, bool writable, short type, int64_t offset, int64_t length, Clock::time_point until,
                   int& held) {
    held = -1;
    bool granted = false, asked = false;
    Status s = ask(fd, writable, type, offset, length, until, true, granted, held, asked);
    if (asked) return s;
    // No helper: a second open of its own, polled.
    int second = -1;
    if (Status r = reopenFd(fd, writable, second); !r.ok()) return r;
    const Clock::time_point start = Clock::now();
    for (;;) {
        bool got = false;
        if (Status r = setLock(second, type, offset, length, got); !r.ok() || got) {
            if (!r.ok() || !got) {
                closeQuietly(second);
                return r;
            }
            Pool& p = pool();
            std::lock_guard lock(p.m);
            const auto room = std::find(p.held.begin(), p.held.end(), 0);
            if (room == p.held.end()) {
                closeQuietly(second);
                return Status::Ok();
            }
            *room = second + 1;
            held = second;
            return Status::Ok();
        }
        const Clock::time_point now = Clock::now();
        if (now >= until) {
            closeQuietly(second);
            return Status::Ok();
        }
        std::this_thread::sleep_for(std::min<Clock::duration>(
            std::clamp<Clock::duration>((now - start) / 10, std::chrono::microseconds(50), std::chrono::milliseconds(1)),
            until - now));
    }
}

void releaseHeld(int held) noexcept {
    if (held < 0) return;
    Pool& p = pool();
    std::lock_guard lock(p.m);
    std::replace(p.held.begin(), p.held.end(), held + 1, 0);
    closeQuietly(held);
}

}  // namespace bau::sys
