#pragma once
// What the scheduler did to the calling thread: the tests that count the
// order of users' steps leave out the steps a busy machine drew out.

#include <sys/resource.h>

#include <cstdint>
#include <fstream>

namespace bau::test {

// What the scheduler did to this thread so far.
struct Scheduled {
    int64_t preempted = 0;  // times it took the processor away
    int64_t yielded = 0;    // times the thread gave it up (a pause, a wait)
    int64_t ready = -1;     // ns it stood ready to run while others had the processor; -1: not known

    Scheduled since(const Scheduled& before) const {
        const bool known = ready >= 0 && before.ready >= 0;
        return {preempted - before.preempted, yielded - before.yielded, known ? ready - before.ready : -1};
    }
    void add(const Scheduled& other) {
        preempted += other.preempted;
        yielded += other.yielded;
        ready = ready >= 0 && other.ready >= 0 ? ready + other.ready : -1;
    }
};

inline Scheduled scheduled() {
    rusage u{};
    ::getrusage(RUSAGE_THREAD, &u);
    Scheduled now{u.ru_nivcsw, u.ru_nvcsw, -1};
    // Time on the processor, then time ready and waiting for it.
    std::ifstream stat("/proc/thread-self/schedstat");
    int64_t running = 0;
    if (!(stat >> running >> now.ready)) now.ready = -1;
    return now;
}

}  // namespace bau::test
