#pragma once
// A child process of a multi-process test that the test may stop (SIGSTOP)
// and let go on, as a debugger or a suspended desktop would: let go on,
// killed and reaped on every way out; and a bounded wait for what the test
// looks for.

#include <sys/mman.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <new>
#include <thread>

namespace bau::test {

// Waits up to `limit` for `ready`.
template <class Ready>
bool within(Ready ready, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    for (const auto until = std::chrono::steady_clock::now() + limit; !ready();) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return true;
}

// A child process, let go on, killed and reaped on every way out.
struct Child {
    pid_t pid = -1;
    Child() = default;
    Child(Child&& o) noexcept : pid(o.pid) { o.pid = -1; }
    Child& operator=(Child&& o) noexcept {
        if (this != &o) {
            end();
            pid = o.pid;
            o.pid = -1;
        }
        return *this;
    }
    ~Child() { end(); }
    // Its exit code once it ended by itself (10 s at most), else -1.
    int end() {
        if (pid <= 0) return -1;
        ::kill(pid, SIGCONT);
        int status = 0;
        const bool ended = within([&] { return ::waitpid(pid, &status, WNOHANG) == pid; });
        if (!ended) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
        }
        pid = -1;
        return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Returns once every thread of it has stopped (a bounded wait): a stop
    // still on its way would let it take what it waited for first.
    void stop() const {
        ::kill(pid, SIGSTOP);
        (void)within([&] {
            siginfo_t info{};
            return ::waitid(P_PID, id_t(pid), &info, WSTOPPED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
        });
    }
    void goOn() const { ::kill(pid, SIGCONT); }
};

// A `Board` in memory shared with the children forked after it, made
// fresh; nullptr when there is no such memory. Given back with `unshare`.
template <class Board>
Board* sharedBoard() {
    void* room = ::mmap(nullptr, sizeof(Board), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    return room == MAP_FAILED ? nullptr : new (room) Board;
}
template <class Board>
void unshare(Board* board) {
    if (board != nullptr) ::munmap(board, sizeof(Board));
}

// Runs `work()` in a child process, which ends with its result as exit
// code (3 when it threw) and runs nothing of the test framework twice.
template <class Work>
Child forkChild(Work work) {
    Child c;
    c.pid = ::fork();
    if (c.pid == 0) {
        int code = 3;
        try {
            code = work();
        } catch (...) {
        }
        std::_Exit(code);
    }
    return c;
}

}  // namespace bau::test
