#pragma once
// The forked reading processes of a benchmark that times a writer among
// readers, waited for with a bound: a reader that does not come up or does
// not end costs the run 10 s and an error, never a hang.

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>
#include <vector>

namespace bau::bench {

// Forks `count` processes, the i-th running `work(i)`, which never returns.
template <class Work>
std::vector<pid_t> forkEach(int count, Work work) {
    std::vector<pid_t> children;
    for (int i = 0; i < count; ++i) {
        const pid_t child = ::fork();
        if (child == 0) work(i);
        children.push_back(child);
    }
    return children;
}

// Until `count` readers have counted themselves in `ready`, 10 s at most;
// those not ready by then are not waited for.
inline void awaitReaders(const std::atomic<int>& ready, int count) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (ready < count && std::chrono::steady_clock::now() < until) std::this_thread::yield();
}

// Waits for each reader to end, 10 s at most each, and kills one that has
// not; true when every reader was forked and ended with 0.
inline bool readersEnded(const std::vector<pid_t>& readers) {
    bool good = true;
    for (pid_t reader : readers) {
        int status = 0;
        for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10); reader > 0;) {
            if (::waitpid(reader, &status, WNOHANG) == reader) break;
            if (std::chrono::steady_clock::now() >= end) {
                ::kill(reader, SIGKILL);
                ::waitpid(reader, &status, 0);
                status = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        good = good && reader > 0 && status == 0;
    }
    return good;
}

}  // namespace bau::bench
