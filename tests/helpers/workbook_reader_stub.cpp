// A stand-in for the workbook reader program that misbehaves on request:
// the "workbook" on fd 3 is one line naming what to do, then the bytes to
// write to standard output first.
//   exit0 / exit3   write them and exit with 0 / 3
//   segv            write them and die by SIGSEGV
//   hang            write them and stay silent, never exiting
//   linger          write them, close the output and stay, never exiting
//   shared          write them and exit with 0, leaving a forked process
//                   that holds the output for 3 s more (as a client's
//                   program forked meanwhile would)
//   busy <ms>       work the processor for <ms> of wall time without a
//                   word, then write them and exit with 0
//   spin            work the processor without a word, never ending
//   hold <MiB> <ms> <end-ms>
//                   hold <MiB> of memory and use <ms> of processor time
//                   without a word, write them and exit with 0, taking
//                   <end-ms> to end after its first thread went (as a
//                   reader's exit takes a while, with no memory to show)
//   stop            stop itself without a word, as a signal would stop it
//   fds             write a whole stream of one empty sheet whose name lists
//                   the descriptors it holds and the count of its environment

#include "platform/workbook/reader_stream.h"

#include <chrono>
#include <csignal>
#include <dirent.h>
#include <cstring>
#include <ctime>
#include <pthread.h>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>
#include <unistd.h>

extern char** environ;

namespace {

// The workbook from its start: the descriptor's position is the server's.
std::string readAll(int fd) {
    std::string all;
    char buf[4096];
    for (ssize_t n; (n = ::pread(fd, buf, sizeof buf, off_t(all.size()))) > 0;) all.append(buf, std::size_t(n));
    return all;
}

std::string heldDescriptors() {
    std::string list;
    if (DIR* d = ::opendir("/proc/self/fd")) {
        const int own = ::dirfd(d);
        while (dirent* e = ::readdir(d)) {
            if (e->d_name[0] == '.' || std::stoi(e->d_name) == own) continue;
            list += std::string(list.empty() ? "" : ",") + e->d_name;
        }
        ::closedir(d);
    }
    int vars = 0;
    for (char** e = environ; e && *e; ++e) ++vars;
    return list + ";" + std::to_string(vars);
}

void writeAll(int fd, const std::string& bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) return;
        done += std::size_t(n);
    }
}

// Processor time this process used, in milliseconds.
long usedMs() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return long(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

int hold(const std::string& args, const std::string& payload) {
    std::size_t at = 0;
    const long mib = std::stol(args, &at);
    std::size_t more = 0;
    const long ms = std::stol(args.substr(at), &more);
    const long endMs = std::stol(args.substr(at + more));
    std::vector<char> held(std::size_t(mib) << 20);
    std::memset(held.data(), 1, held.size());  // resident, not only reserved
    while (usedMs() < ms) {
    }
    writeAll(STDOUT_FILENO, payload);
    std::thread([endMs] {
        std::this_thread::sleep_for(std::chrono::milliseconds(endMs));
        ::_exit(0);
    }).detach();
    ::pthread_exit(nullptr);
}

}  // namespace

int main() {
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    const std::string book = readAll(3);
    const std::size_t eol = book.find('\n');
    const std::string action = book.substr(0, eol);
    const std::string payload = eol == std::string::npos ? std::string() : book.substr(eol + 1);
    if (action == "fds") {
        const std::string held = heldDescriptors();
        bau::reader_stream::StreamWriter out(STDOUT_FILENO);
        out.tag(bau::reader_stream::kNames);
        out.u32(1);
        out.text(held);
        out.tag(bau::reader_stream::kSheet);
        out.u32(0);
        out.u32(0);
        out.tag(bau::reader_stream::kSheetEnd);
        out.tag(bau::reader_stream::kEnd);
        return out.flush() ? 0 : 1;
    }
    // (Asking the clock keeps the processor at work.)
    if (action == "spin")
        for (;;) (void)std::chrono::steady_clock::now();
    if (action == "stop") ::raise(SIGSTOP);
    if (action.rfind("hold ", 0) == 0) return hold(action.substr(5), payload);
    if (action.rfind("busy ", 0) == 0) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::stol(action.substr(5)));
        while (std::chrono::steady_clock::now() < end) {
        }
        writeAll(STDOUT_FILENO, payload);
        return 0;
    }
    writeAll(STDOUT_FILENO, payload);
    if (action == "exit0") return 0;
    if (action == "shared") {
        if (::fork() == 0) ::sleep(3);
        return 0;
    }
    if (action == "exit3") return 3;
    if (action == "segv") ::raise(SIGSEGV);
    if (action == "linger") ::close(STDOUT_FILENO);
    for (;;) ::pause();
}
