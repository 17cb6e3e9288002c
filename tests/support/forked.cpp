/*
 * Runs work in forked children and brings back exit codes, a text, or whether a kill struck in
 * time. The `runForked` for several children holds them at a pipe until all are forked, then polls
 * them against one deadline; the single-child form and `toldByChild` rest on it. `killAtWork`
 * forks by itself, because there the kill is the result wanted.
 */
#include "tests/support/forked.h"

#include <cstdio>
#include <exception>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

namespace bau::test {

std::vector<int> runForked(int count, const std::function<int(int)>& work, std::chrono::seconds limit) {
    int gate[2];
    // -1 stands for every child that gave no result: not forked, killed at the limit, ended by a
    // signal, or exited with 255.
    std::vector<int> codes(static_cast<std::size_t>(count), -1);
    if (::pipe(gate) != 0) return codes;
    std::vector<pid_t> children(codes.size(), -1);
    for (int i = 0; i < count; ++i) {
        pid_t pid = ::fork();
        if (pid == 0) {
            ::close(gate[1]);
            // The read ends only when no write end is open any more, which is why the child closes
            // its own copy first.
            char c;
            (void)!::read(gate[0], &c, 1);  // returns once the parent closes the gate
            // A throw leaves -1, which leaves the child as 255 and is read back as -1. An exit
            // code keeps 8 bits, so only results from 0 to 254 come back unchanged.
            int code = -1;
            try {
                code = work(i);
            } catch (const std::exception& e) {
                // What a child threw is otherwise lost with it: said on
                // stderr, a rare failure under load can be told.
                std::fprintf(stderr, "child %d threw: %s\n", i, e.what());
            } catch (...) {
                std::fprintf(stderr, "child %d threw\n", i);
            }
            ::_exit(code < 0 ? 255 : code);
        }
        children[static_cast<std::size_t>(i)] = pid;
    }
    ::close(gate[0]);
    ::close(gate[1]);
    // One deadline for all children together, not `limit` for each.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (std::size_t i = 0; i < children.size(); ++i) {
        // A failed fork left -1 here, which waitpid would take as any child.
        if (children[i] <= 0) continue;
        int status = 0;
        bool killed = false;
        while (::waitpid(children[i], &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(children[i], SIGKILL);
                ::waitpid(children[i], &status, 0);
                killed = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (!killed && WIFEXITED(status) && WEXITSTATUS(status) != 255) codes[i] = WEXITSTATUS(status);
    }
    return codes;
}

int runForked(const std::function<int()>& work, std::chrono::seconds limit) {
    return runForked(1, [&](int) { return work(); }, limit).front();
}

std::string toldByChild(const std::function<int(std::string& told)>& work, std::chrono::seconds limit) {
    // The child inherits this memory file. A pipe could fill up and block the child, since the
    // parent reads only after it ended.
    const int fd = ::memfd_create("told", 0);
    if (fd < 0) return "exit -1";
    const int code = runForked(
        [&] {
            std::string told;
            const int c = work(told);
            for (std::size_t done = 0; done < told.size();) {
                const ssize_t n = ::pwrite(fd, told.data() + done, told.size() - done, off_t(done));
                if (n <= 0) return 101;
                done += std::size_t(n);
            }
            return c;
        },
        limit);
    std::string told;
    char piece[4096];
    // Each read starts where the text so far ends: 5000 bytes come as 4096, then 904, then 0.
    for (ssize_t n; (n = ::pread(fd, piece, sizeof piece, off_t(told.size()))) > 0;) told.append(piece, std::size_t(n));
    ::close(fd);
    // Any text told wins over the exit code.
    if (!told.empty()) return told;
    return code == 0 ? std::string() : "exit " + std::to_string(code);
}

bool killAtWork(const std::function<void(int started)>& work, std::chrono::microseconds after,
                std::chrono::seconds limit) {
    int started[2];
    if (::pipe(started) != 0) return false;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(started[0]);
        ::close(started[1]);
        return false;
    }
    if (pid == 0) {
        ::close(started[0]);
        try {
            work(started[1]);
        } catch (...) {
        }
        ::_exit(3);  // work that returns stopped by itself
    }
    ::close(started[1]);
    pollfd wait{started[0], POLLIN, 0};
    // poll also returns 1 when the child ends without writing, as the pipe then hangs up. The
    // status below tells the two apart: such a child exited with 3 and was not killed.
    const bool began = ::poll(&wait, 1, int(std::chrono::milliseconds(limit).count())) == 1;
    ::close(started[0]);
    // The delay counts from the sign of life, not from the fork.
    if (began) std::this_thread::sleep_for(after);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return began && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

}  // namespace bau::test
