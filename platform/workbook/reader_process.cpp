// The reader program as a child of the client's process (reader_process.h):
// started, heard and ended here, and nowhere else. A reader still there
// when its call ends is killed and reaped on the way out.

#include "platform/workbook/reader_process.h"

#include "platform/workbook/reader_watch.h"

#include <algorithm>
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

    pid_t id() const { return pid_; }
    // Its process descriptor, or -1 where the system has none.
    int handle() const { return handle_.get(); }

    // Whether the reader, gone now, exited with 0. Where the client reaps
    // every child itself there is no status to see; the complete stream
    // then says enough.
    bool exited(bool& exitedWell) { return reap(WNOHANG, exitedWell); }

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

// The reader's output as the stream reads it: what the pipe holds, in
// pieces as large as it gives them, waited for while the reader works.
class PipeSource {
public:
    PipeSource(int fd, Child& child, ReaderWatch& watch) : fd_(fd), child_(child), watch_(watch) {}

    bool fill(std::string& to) {
        // Looked at once a slice even while it speaks, for its bound; what
        // it said before is the stream's already.
        if (watch_.due() && watch_.look() == ReaderWatch::Verdict::givenUp) return false;
        for (;;) {
            pollfd p[2] = {{fd_, POLLIN, 0}, {child_.handle(), POLLIN, 0}};
            const int ready = ::poll(p, child_.handle() >= 0 ? 2 : 1, watch_.untilLook());
            if (ready < 0 && errno != EINTR) return false;
            if (ready > 0 && p[0].revents != 0) {
                const std::size_t had = to.size();
                to.resize(had + kPiece);
                const ssize_t n = ::read(fd_, to.data() + had, kPiece);
                to.resize(had + std::size_t(std::max<ssize_t>(n, 0)));
                if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
                if (n <= 0) return false;
                watch_.heard();
                return true;
            }
            // Gone with nothing more in the pipe: the stream ends here, even
            // where a program the client forked meanwhile holds the pipe.
            // The pipe is asked once more: the reader may have written its
            // last bytes and ended between the two looks of one poll.
            if (ready > 0 && p[1].revents != 0) {
                if (holdsMore()) continue;
                return false;
            }
            // The wait brought nothing: its slice ended, or a signal of the
            // client's cut it short (Linux never restarts a poll).
            if (!watch_.due()) continue;
            switch (watch_.look()) {
                case ReaderWatch::Verdict::givenUp: return false;
                case ReaderWatch::Verdict::gone:
                    if (!holdsMore()) return false;
                    break;
                case ReaderWatch::Verdict::working: break;
            }
        }
    }

    // Whether the reader, its stream complete, ends with 0 and says no more.
    // The pipe's end is not waited for: a program the client forked
    // meanwhile may hold the pipe's writing end too.
    bool endedWell() {
        for (;;) {
            bool exitedWell = false;
            if (child_.exited(exitedWell)) return exitedWell && saidNoMore();
            if (child_.handle() >= 0) {
                pollfd p{child_.handle(), POLLIN, 0};
                (void)::poll(&p, 1, watch_.untilLook());
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            if (watch_.due() && watch_.look() == ReaderWatch::Verdict::givenUp) return false;
        }
    }

private:
    bool holdsMore() {
        pollfd p{fd_, POLLIN, 0};
        return ::poll(&p, 1, 0) > 0;
    }

    bool saidNoMore() {
        if (!holdsMore()) return true;
        char more = 0;
        return ::read(fd_, &more, 1) <= 0;
    }

    static constexpr std::size_t kPiece = 1 << 18;
    int fd_;
    Child& child_;
    ReaderWatch& watch_;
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

}  // namespace

Status runWorkbookReader(const std::string& program, int bookFd, const ReaderLimits& limits,
                         std::vector<std::string>& names, std::vector<ReadSheet>& sheets) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return Status::Error(err::kTooManyFiles, "workbook reader: pipe");
    Fd in(ends[0]), out(ends[1]);
    struct stat book {};
    (void)::fstat(bookFd, &book);
    Child child;
    if (int rc = spawnReader(program, bookFd, out.get(), child.pid()); rc != 0)
        return Status::Error(err::kFileNotFound, program + ": " + std::strerror(rc));
    child.hold();
    out.reset();

    ReaderWatch watch(child.id(), child.handle(), limits, int64_t(book.st_size));
    PipeSource pipe(in.get(), child, watch);
    const reader_stream::Source source = [&pipe](std::string& to) { return pipe.fill(to); };
    Status s = reader_stream::readReaderStream(source, names, sheets);
    if (s && !pipe.endedWell()) s = Status::Error(kBadWorkbook, "workbook reader: no clean end");
    return s;
}

}  // namespace bau
