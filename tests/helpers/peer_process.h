/*
 * Starts a program with its stdin and stdout tied to two pipes and talks to it line by line. The
 * constructor spawns the child and keeps the parent's pipe ends, ask() writes a command and
 * collects bytes up to a newline, and the destructor closes the child's input and waits for it to
 * end. Answers carry no mark of their command, so calls to ask() must follow one another.
 */
#pragma once
// Drives a helper program of tests/helpers as a second process: one command
// line in, one answer line out, every wait bounded. The helper is found next
// to the running test program.

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace bau::test {

class PeerProcess {
public:
    explicit PeerProcess(const std::string& helperName) {
        std::string program = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / helperName).string();
        int toChild[2], fromChild[2];
        // O_CLOEXEC keeps these ends out of other programs the test starts; a stray copy of the
        // write end would hide the end of input from the helper.
        if (::pipe2(toChild, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        if (::pipe2(fromChild, O_CLOEXEC) != 0) {
            closeBoth(toChild);
            throw std::runtime_error("pipe");
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The duplicates on 0 and 1 lose the close-on-exec flag, so they stay open in the helper.
        posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
        char* argv[] = {program.data(), nullptr};
        int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(toChild[0]);
        ::close(fromChild[1]);
        in_ = toChild[1];
        out_ = fromChild[0];
        if (rc != 0) {
            pid_ = -1;
            throw std::runtime_error("cannot start " + program);
        }
    }

    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    ~PeerProcess() {
        if (in_ >= 0) ::close(in_);  // end of input: the helper quits
        if (pid_ > 0) {
            auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            int status = 0;
            while (::waitpid(pid_, &status, WNOHANG) == 0) {
                if (std::chrono::steady_clock::now() > deadline) {
                    ::kill(pid_, SIGKILL);
                    ::waitpid(pid_, &status, 0);
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }
        // Closed only after the wait, so a helper still writing its last answer finds a reader and
        // gets no SIGPIPE.
        if (out_ >= 0) ::close(out_);
    }

    // Sends one command and returns the answer line, or "timeout".
    std::string ask(const std::string& command, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        std::string line = command + "\n";
        if (::write(in_, line.data(), line.size()) != ssize_t(line.size())) return "write failed";
        std::string answer;
        auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return "timeout";
            pollfd p{out_, POLLIN, 0};
            // Both 0 (time is up) and -1 (such as a signal) go back to the deadline check above.
            if (::poll(&p, 1, int(left.count())) <= 0) continue;
            char c;
            // Reading single bytes leaves whatever follows the newline in the pipe for the next
            // call; 0 bytes mean the helper closed its output.
            if (::read(out_, &c, 1) != 1) return "closed";
            if (c == '\n') return answer;
            answer += c;
        }
    }

private:
    static void closeBoth(int fds[2]) {
        ::close(fds[0]);
        ::close(fds[1]);
    }

    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
};

}  // namespace bau::test
