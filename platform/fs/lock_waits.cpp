#include "platform/fs/lock_waits.h"

#include "platform/fs/posix_calls.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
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
    int fd = -1;            // the helper's own open while it waits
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
        // The grant goes with the open, whether anybody still waits or not.
        closeQuietly(h->fd);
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
        if (h.busy) continue;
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

}  // namespace

Status waitForRelease(int fd, bool writable, short type, int64_t offset, int64_t length, Clock::time_point until,
                      bool& free) {
    free = false;
    Pool& p = pool();
    std::unique_lock lock(p.m);
    Helper* h = freeHelper(p);
    int second = -1;
    if (h == nullptr || !reopenFd(fd, writable, second).ok()) {
        lock.unlock();
        return poll(fd, type, offset, length, until, free);
    }
    h->fd = second;
    h->type = type;
    h->offset = offset;
    h->length = length;
    h->busy = true;
    h->finished = false;
    h->posted.notify_one();
    if (!h->done.wait_until(lock, until, [h] { return h->finished; })) return Status::Ok();
    // Past the bound the helper goes on alone and lets its grant go.
    h->finished = false;
    if (!h->answer.ok()) return h->answer;
    free = true;
    return Status::Ok();
}

}  // namespace bau::sys
