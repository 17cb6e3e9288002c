// The reader program as a child of the client's process (reader_process.h):
// started, heard and ended here, and nowhere else. A reader still there
// when its call ends is killed and reaped on the way out.

#include "platform/workbook/reader_process.h"

#include "platform/codepage/codepage.h"
#include "platform/system/system_info.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace bau {

namespace {

using Clock = std::chrono::steady_clock;

// A descriptor closed when it goes.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    void reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

// A copy of `fd` numbered above the child's standard descriptors and fd 3,
// so that placing one of them there can never overwrite another that a
// client with closed standard descriptors had at a low number.
int above3(int fd) { return ::fcntl(fd, F_DUPFD_CLOEXEC, 10); }

// The running reader, held by a process descriptor where the system has
// them: a signal and a wait then reach this reader and no process that took
// its number after a client that reaps every child itself (SIGCHLD
// ignored) let it go. Killed and reaped if it is still there when this goes.
class Child {
public:
    Child() = default;
    ~Child() { end(); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t& pid() { return pid_; }
    // (By number: the C library's header of these calls lacks C linkage.)
    void hold() { handle_.reset(int(::syscall(SYS_pidfd_open, pid_, 0))); }

    // Kills the reader and waits for it.
    void end() {
        if (pid_ <= 0) return;
        if (handle_.get() >= 0)
            (void)::syscall(SYS_pidfd_send_signal, handle_.get(), SIGKILL, nullptr, 0);
        else
            ::kill(pid_, SIGKILL);
        bool exitedWell = false;
        (void)reap(0, exitedWell);
    }

    // Whether the reader, its stream complete, ends with 0 within `silence`.
    // Where the client reaps every child itself there is no status to see;
    // the complete stream then says enough.
    bool endedWell(std::chrono::milliseconds silence) {
        const Clock::time_point deadline = Clock::now() + silence;
        for (auto pause = std::chrono::microseconds(50);; pause = std::min(pause * 2, std::chrono::microseconds(5000))) {
            bool exitedWell = false;
            if (reap(WNOHANG, exitedWell)) return exitedWell;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() < 0) return false;
            if (handle_.get() >= 0) {
                pollfd p{handle_.get(), POLLIN, 0};
                (void)::poll(&p, 1, int(left.count()) + 1);
            } else {
                std::this_thread::sleep_for(pause);
            }
        }
    }

private:
    // True once the reader is gone (reaped here, or by the client), with
    // `exitedWell` for an exit with 0 or a status the client took.
    bool reap(int flags, bool& exitedWell) {
        for (;;) {
            siginfo_t info{};
            const int r = handle_.get() >= 0 ? ::waitid(P_PIDFD, id_t(handle_.get()), &info, WEXITED | flags)
                                             : ::waitid(P_PID, id_t(pid_), &info, WEXITED | flags);
            if (r < 0 && errno == EINTR) continue;
            if (r == 0 && info.si_pid == 0) return false;  // still running
            exitedWell = r < 0 ? errno == ECHILD : info.si_code == CLD_EXITED && info.si_status == 0;
            pid_ = -1;
            return true;
        }
    }

    pid_t pid_ = -1;
    Fd handle_;
};

// The reader's output as the stream reads it: whole pieces from the pipe,
// each wait for more bounded by the silence limit.
class PipeSource {
public:
    PipeSource(int fd, std::chrono::milliseconds silence) : fd_(fd), silence_(silence) {}

    bool take(char* to, std::size_t length) {
        while (length > 0) {
            if (at_ == buffer_.size() && !fill()) return false;
            const std::size_t n = std::min(length, buffer_.size() - at_);
            std::memcpy(to, buffer_.data() + at_, n);
            at_ += n;
            to += n;
            length -= n;
        }
        return true;
    }

    // Whether the reader, gone now, said no more than its stream. Its end is
    // not waited for: a program the client forked meanwhile may hold the
    // pipe's writing end too.
    bool saidNoMore() {
        if (at_ != buffer_.size()) return false;
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0) return true;
        char more = 0;
        return ::read(fd_, &more, 1) <= 0;
    }

private:
    bool fill() {
        buffer_.resize(1 << 16);
        at_ = 0;
        const Clock::time_point deadline = Clock::now() + silence_;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() < 0) break;
            pollfd p{fd_, POLLIN, 0};
            const int ready = ::poll(&p, 1, int(left.count()) + 1);
            if (ready < 0 && errno != EINTR) break;
            if (ready <= 0) continue;
            const ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (n > 0) {
                buffer_.resize(std::size_t(n));
                return true;
            }
            break;
        }
        buffer_.clear();
        return false;
    }

    int fd_;
    std::chrono::milliseconds silence_;
    std::string buffer_;
    std::size_t at_ = 0;
};

// Starts `program` with its output on `out`, the workbook on fd 3, nothing
// else of the client's; 0 or the spawn's error.
int spawnReader(const std::string& program, int bookFd, int out, pid_t& pid) {
    Fd devNull(::open("/dev/null", O_RDWR | O_CLOEXEC));
    Fd book(above3(bookFd)), output(above3(out)), nothing(devNull.get() < 0 ? -1 : above3(devNull.get()));
    if (book.get() < 0 || output.get() < 0 || nothing.get() < 0) return EMFILE;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, nothing.get(), 0);
    posix_spawn_file_actions_adddup2(&actions, output.get(), 1);
    posix_spawn_file_actions_adddup2(&actions, nothing.get(), 2);
    posix_spawn_file_actions_adddup2(&actions, book.get(), 3);
    // Descriptors the client opened without close-on-exec stay with it: a
    // reader holding one would keep the client's file and its locks alive.
    posix_spawn_file_actions_addclosefrom_np(&actions, 4);

    // The client's handlers go with the exec and its mask is cleared; a
    // signal it ignores stays ignored, which the reader, using none, does
    // not notice (a write to a closed pipe then fails instead of ending it).
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);

    std::string path = program;
    std::string client = std::to_string(::getpid());
    char* argv[] = {path.data(), client.data(), nullptr};
    char* envp[] = {nullptr};
    const int rc = ::posix_spawn(&pid, path.c_str(), &actions, &attr, argv, envp);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) pid = -1;
    return rc;
}

bool isProgram(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string findWorkbookReader() {
    // Beside the server's real file, whatever the apartment's stand-in of
    // the machine reports.
    const std::string own = cp1252ToUtf8(makeMachineSystemInfo()->serverFolder());
    if (own.empty()) return {};
    for (const char* place : {"", "../libexec/bauserver/"}) {
        const std::string path = own + place + kWorkbookReaderName;
        if (isProgram(path)) return path;
    }
    return {};
}

Status runWorkbookReader(const std::string& program, int bookFd, std::chrono::milliseconds silence,
                         std::vector<std::string>& names, std::vector<ReadSheet>& sheets) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return Status::Error(err::kTooManyFiles, "workbook reader: pipe");
    Fd in(ends[0]), out(ends[1]);
    Child child;
    if (int rc = spawnReader(program, bookFd, out.get(), child.pid()); rc != 0)
        return Status::Error(err::kFileNotFound, program + ": " + std::strerror(rc));
    child.hold();
    out.reset();

    PipeSource pipe(in.get(), silence);
    const reader_stream::Source source = [&pipe](char* to, std::size_t n) { return pipe.take(to, n); };
    Status s = reader_stream::readReaderStream(source, names, sheets);
    if (s && !(child.endedWell(silence) && pipe.saidNoMore()))
        s = Status::Error(kBadWorkbook, "workbook reader: no clean end");
    return s;
}

}  // namespace bau
