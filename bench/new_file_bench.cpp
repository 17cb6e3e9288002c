// The open that makes a missing data file (a ".PLV": 15,360 bytes of header
// area) and closes it again, against the floor of any make: an exclusive
// create, one write of the same bytes, a sync and a close. Both remove the
// file after each round. A folder of 5,000 other files beside it shows what
// looking through the folder costs. Compare NewFileByOpen with NewFileFloor
// at the same argument (0 or 5,000 neighbours).

#include "bench/bench_folder.h"
#include "records/channels.h"

#include <benchmark/benchmark.h>

#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace bau;

void NewFileByOpen(benchmark::State& state) {
    const std::string path = bench::folderWith("n", state.range(0)) + "NEU.PLV";
    for (auto _ : state) {
        std::string name = path;
        Kanal kanal;
        int32_t anz = 0;
        bool wasOpen = false;
        DB_Open(name, access::kRecordsShared, kanal, anz, wasOpen);
        if (anz != 40) state.SkipWithError("no new file");
        DB_Close(kanal, wasOpen);
        ::unlink(path.c_str());
    }
}
BENCHMARK(NewFileByOpen)->Arg(0)->Arg(5000)->Arg(10000);

void NewFileFloor(benchmark::State& state) {
    const std::string path = bench::folderWith("n", state.range(0)) + "NEU.PLV";
    const std::string area(15360, '\0');
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 || ::pwrite(fd, area.data(), area.size(), 0) != ssize_t(area.size()) || ::fsync(fd) != 0)
            state.SkipWithError("no new file");
        ::close(fd);
        ::unlink(path.c_str());
    }
}
BENCHMARK(NewFileFloor)->Arg(0)->Arg(5000)->Arg(10000);

}  // namespace
