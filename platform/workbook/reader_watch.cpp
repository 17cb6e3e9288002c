#include "platform/workbook/reader_watch.h"

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

namespace bau {

namespace {

using Clock = std::chrono::steady_clock;

// The text of a file of the reader's in /proc ("" where it shows none: gone,
// or hidden from this client).
std::string procFile(pid_t pid, const char* name) {
    const std::string path = "/proc/" + std::to_string(pid) + "/" + name;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    std::string text;
    char buf[2048];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buf, std::size_t(n));
    }
    ::close(fd);
    return text;
}

std::chrono::milliseconds sliceOf(const ReaderLimits& limits) {
    return std::clamp(limits.silence / 5, std::chrono::milliseconds(10), std::chrono::milliseconds(1000));
}

}  // namespace

ReaderWatch::ReaderWatch(pid_t pid, int handle, const ReaderLimits& limits, int64_t bookBytes)
    : pid_(pid), handle_(handle), limits_(limits), bookBytes_(bookBytes) {
    hasClock_ = limits.times == ReaderTimes::clock && ::clock_getcpuclockid(pid, &clock_) == 0;
    // (Where the clock is had, its first reading is all a start needs.)
    lastTime_ = hasClock_ ? clockTime() : see().time;
    lastSign_ = Clock::now();
    nextLook_ = lastSign_ + sliceOf(limits_);
}

int ReaderWatch::untilLook() const {
    const auto left = nextLook_ - Clock::now();
    if (left <= Clock::duration::zero()) return 0;
    // Rounded up: a wait of 0 for what is left of a millisecond would spin.
    return int(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

void ReaderWatch::heard() { lastSign_ = Clock::now(); }

ReaderWatch::Verdict ReaderWatch::look() {
    const Clock::time_point now = Clock::now();
    nextLook_ = now + sliceOf(limits_);
    if (gone()) return Verdict::gone;
    const Seen seen = see();
    noteHeld();
    // Worked since the last look, or waits for the processor only (a busy
    // machine may hold a working reader off for a while): that counts only
    // where a bound on its time can end a reader that works without end.
    if (seen.time >= 0 && (seen.time != lastTime_ || seen.runnable)) lastSign_ = now;
    lastTime_ = seen.time;
    const bool over = seen.time > std::chrono::nanoseconds(limits_.work).count() && seen.time > bound();
    if (!over && now - lastSign_ < limits_.silence) return Verdict::working;
    // Exited since the first look: its exit and its stream judge it.
    return gone() ? Verdict::gone : Verdict::givenUp;
}

int64_t ReaderWatch::clockTime() const {
    timespec t{};
    if (!hasClock_ || ::clock_gettime(clock_, &t) != 0) return -1;
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

ReaderWatch::Seen ReaderWatch::see() const {
    Seen seen{clockTime(), false};
    const std::string stat = limits_.times == ReaderTimes::none ? std::string() : procFile(pid_, "stat");
    // The fields after the name, which may hold anything: the state first,
    // the times in user and system mode (in ticks) the 12th and 13th.
    const std::size_t name = stat.rfind(')');
    std::vector<std::string_view> fields;
    if (name != std::string::npos)
        for (std::size_t at = name + 1; fields.size() < 13;) {
            at = stat.find_first_not_of(' ', at);
            if (at == std::string::npos) break;
            const std::size_t end = std::min(stat.find(' ', at), stat.size());
            fields.emplace_back(stat.data() + at, end - at);
            at = end;
        }
    if (!fields.empty()) seen.runnable = fields[0] == "R";
    const long perSecond = ::sysconf(_SC_CLK_TCK);
    if (seen.time < 0 && fields.size() == 13 && perSecond > 0) {
        int64_t user = 0, system = 0;
        const auto number = [](std::string_view f, int64_t& v) {
            return std::from_chars(f.data(), f.data() + f.size(), v).ec == std::errc();
        };
        if (number(fields[11], user) && number(fields[12], system))
            seen.time = (user + system) * (1000000000 / perSecond);
    }
    return seen;
}

bool ReaderWatch::gone() const {
    siginfo_t info{};
    const int flags = WEXITED | WNOHANG | WNOWAIT;
    const int r = handle_ >= 0 ? ::waitid(P_PIDFD, id_t(handle_), &info, flags) : ::waitid(P_PID, id_t(pid_), &info, flags);
    // ECHILD: a client that reaps every child itself took it.
    return r < 0 ? errno == ECHILD : info.si_pid != 0;
}

// VmHWM, the most the reader held so far; gone from an exiting reader, so
// the largest seen is kept.
void ReaderWatch::noteHeld() {
    const std::string status = procFile(pid_, "status");
    if (const std::size_t at = status.find("\nVmHWM:"); at != std::string::npos)
        held_ = std::max<int64_t>(held_, std::atoll(status.c_str() + at + 7) * 1024);
}

int64_t ReaderWatch::bound() const {
    const double seconds = double(bookBytes_ + held_) / double(std::max<int64_t>(limits_.workPerSecond, 1));
    return std::chrono::nanoseconds(limits_.work).count() + int64_t(seconds * 1e9);
}

}  // namespace bau
