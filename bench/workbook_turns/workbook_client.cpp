// A client of the grid's workbook members, timed by the clock: the listing
// of a workbook's sheets with the import of its first sheet into a fresh
// grid (or the listing alone), `repeats` times in one process, and the
// client's own peak memory at the end.
//   workbook_client <workbook> [repeats=1] [import|listing]
// Prints one "ms <milliseconds>" line per repeat (the clock) and one
// "cpu_ms" (the processor time of the client and of the reader programs it
// waited for, which the load of a shared core moves less), then "median_ms"
// where there were several, "sheets", "rows" (the grid's MaxRows after the last
// import) and "peak_kb" (this process's ru_maxrss: a reader program's memory
// is not in it). A listing or an import that fails prints "listed false" or
// "imported false" after its time and ends with 2. With one repeat the peak
// is that of one listing and import, which by_turns.sh takes as the memory
// figure. (The children's ru_maxrss would not give the reader's: a child
// started by posix_spawn shares the client's memory until its exec, whose
// high-water mark it keeps.)
// It calls only what the grid has offered since workbooks were read inside
// the client's process, so one source builds against the tree of either.
#include "core/apartment.h"
#include "platform/dialog/grid_model.h"
#include "platform/registry/registry.h"
#include "platform/registry/registry_twin.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace bau;

namespace {

double msSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

double ms(const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; }

// The processor time of this process and of its waited-for children
// (the reader programs), user and system.
double cpuMs() {
    rusage self{}, children{};
    ::getrusage(RUSAGE_SELF, &self);
    ::getrusage(RUSAGE_CHILDREN, &children);
    return ms(self.ru_utime) + ms(self.ru_stime) + ms(children.ru_utime) + ms(children.ru_stime);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: workbook_client <workbook> [repeats=1] [import|listing]\n");
        return 1;
    }
    const std::string book = argv[1];
    const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
    const bool import = argc <= 3 || std::strcmp(argv[3], "listing") != 0;

    // The server's settings go to a home of the run's own, never to ~.
    std::string home = (std::filesystem::temp_directory_path() / "bauserver-workbook-XXXXXX").string();
    if (::mkdtemp(home.data()) == nullptr) return 1;
    ::setenv("BAUSERVER_HOME", home.c_str(), 1);
    Apartment::reset();
    setRegistry(std::make_shared<reg::RegistryTwin>());

    int rc = 0;
    std::vector<double> times;
    int16_t sheets = 0;
    int32_t rows = 0;
    for (int i = 0; i < repeats && rc == 0; ++i) {
        GridModel g("SS");
        std::vector<std::string> names;
        int16_t handle = 0;
        const double cpu0 = cpuMs();
        const auto t0 = std::chrono::steady_clock::now();
        const bool listed = g.listWorkbookSheets(book, names, sheets, "", handle, true);
        const bool imported = listed && import && g.importWorkbookSheet(handle, 0);
        const double wall = msSince(t0);
        std::printf("ms %.3f\n", wall);
        std::printf("cpu_ms %.3f\n", cpuMs() - cpu0);
        times.push_back(wall);
        if (!listed) {
            std::printf("listed false\n");
            rc = 2;
        } else if (import && !imported) {
            std::printf("imported false\n");
            rc = 2;
        }
        if (imported) rows = g.MaxRows();
    }
    if (times.size() > 1) {
        std::sort(times.begin(), times.end());
        std::printf("median_ms %.3f\n", times[times.size() / 2]);
    }
    std::printf("sheets %d\n", sheets);
    if (import) std::printf("rows %d\n", rows);
    rusage self{};
    ::getrusage(RUSAGE_SELF, &self);
    std::printf("peak_kb %ld\n", self.ru_maxrss);
    std::filesystem::remove_all(home);
    return rc;
}
