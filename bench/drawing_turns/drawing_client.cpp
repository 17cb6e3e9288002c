// One put into a drawing store, for bench/drawing_turns/by_turns.sh: the
// store of `kb` kilobytes (a drawing "K0" of 100 KB, or of the whole size
// where that is smaller, and one drawing holding the rest) is made in
// <folder> where missing; then it is opened, "K0" put anew `repeats` times
// with the same size (the store keeps its size from run to run), and
// closed. Prints the median put's time by the clock in milliseconds, the
// process's peak memory in kilobytes (ru_maxrss), the store's open
// included (the client's whole cost of a put), and the processor time of a
// put (user and system, the mean of the puts) in milliseconds.
//   drawing_client <folder> <kb> [repeats=5]

#include "documents/drawing_storage.h"
#include "platform/dialog/scripted_dialog_host.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>

int main(int argc, char** argv) {
    using namespace bau;
    if (argc < 3) return 2;
    const std::string folder = argv[1];
    const long kb = std::atol(argv[2]);
    const int repeats = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    const std::size_t piece = std::size_t(kb < 100 ? kb : 100) * 1000;
    const std::size_t rest = std::size_t(kb) * 1000 - piece;
    const std::string store = folder + "/Zeichnungen" + std::to_string(kb) + ".stg";
    auto host = std::make_shared<ScriptedDialogHost>();
    setDialogHost(host);
    struct stat st {};
    if (::stat(store.c_str(), &st) != 0) {
        DrawingStorageCls s;
        if (s.OpenFile(store) != 1) return 3;
        if (s.PutDrawing("7", "K0", "1", stg::Bytes(piece, 1)) != 1) return 4;
        if (rest > 0 && s.PutDrawing("7", "REST", "1", stg::Bytes(rest, 2)) != 1) return 4;
        s.CloseFile();
    }
    DrawingStorageCls s;
    if (s.OpenFile(store) != 1) return 5;
    // The median of `repeats` puts: one put is one large write and a sync,
    // whose time the disk's other work moves by tens of percent.
    std::vector<double> times;
    rusage before {};
    ::getrusage(RUSAGE_SELF, &before);
    for (int i = 0; i < repeats; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const Long answer = s.PutDrawing("7", "K0", "1", stg::Bytes(piece, uint8_t(3 + i)));
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if (answer != 1 || !host->messageBoxes().empty()) return 6;
    }
    rusage use {};
    ::getrusage(RUSAGE_SELF, &use);
    const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1000 + double(t.tv_usec) / 1000; };
    const double cpu = (ms(use.ru_utime) + ms(use.ru_stime) - ms(before.ru_utime) - ms(before.ru_stime)) / repeats;
    s.CloseFile();
    std::sort(times.begin(), times.end());
    ::getrusage(RUSAGE_SELF, &use);
    std::printf("%.3f %ld %.3f\n", times[times.size() / 2], use.ru_maxrss, cpu);
    return 0;
}
