// A file with a second name (a hard link, as a backup by links gives every
// file of a folder one, in another folder) against the same file with one:
// read whole (`readWholeFile`) and opened as a channel (`DB_Open` with its
// `DB_Close`), in folders of 10, 1,000, 10,000 and 100,000 files (the first
// argument). The second argument is the count of names. The note of a save
// in place may lie beside any name of a file in its folder: what looking
// for it costs must not grow with the folder.
//
// `SecondNameReadChanging`: the same read in the folder of 100,000 files
// while another process changes it (a file made or removed) every
// `every` µs (the first argument), the second name beside the first in
// the folder; the second argument is the count of names. What the look
// costs must not grow with the folder's changes either.

#include "base/file_text.h"
#include "bench/bench_folder.h"
#include "records/channels.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <csignal>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace bau;
using bench::folder;

// A record file "EINS.PRR" or "ZWEI.PRR" (header only) in the folder of
// `neighbours` files, "ZWEI.PRR" with a second name in a folder of its own;
// made at the first call. Its server path.
std::string fileIn(int64_t neighbours, int64_t names) {
    const std::string dir = bench::folderWith("zweitname", neighbours);
    const std::string path = dir + (names > 1 ? "ZWEI.PRR" : "EINS.PRR");
    if (std::filesystem::exists(path)) return path;
    std::string name = path;
    Kanal kanal;
    int32_t anz = 0;
    bool offen = false;
    DB_Open(name, access::kRecordsShared, kanal, anz, offen);
    if (kanal.nr <= 0) std::abort();
    DB_Close(kanal, offen);
    if (names > 1) {
        const std::string backup = folder().at("sicherung" + std::to_string(neighbours));
        std::filesystem::create_directories(backup);
        if (::link(path.c_str(), (backup + "/ZWEI.PRR").c_str()) != 0) std::abort();
    }
    // The folder has just changed: what the look beside a file keeps of it
    // is trusted once a tick has passed.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return path;
}

void SecondNameRead(benchmark::State& state) {
    const std::string path = fileIn(state.range(0), state.range(1));
    std::string bytes;
    for (auto _ : state) {
        if (!readWholeFile(path, bytes).ok()) state.SkipWithError("not read");
        benchmark::DoNotOptimize(bytes.data());
    }
}

void SecondNameOpen(benchmark::State& state) {
    const std::string path = fileIn(state.range(0), state.range(1));
    for (auto _ : state) {
        std::string name = path;
        Kanal kanal;
        int32_t anz = 0;
        bool offen = false;
        DB_Open(name, access::kRecordsShared, kanal, anz, offen);
        if (kanal.nr <= 0) state.SkipWithError("not opened");
        DB_Close(kanal, offen);
    }
}

// "EINS.PRR" (made by fileIn), or "NEBEN.PRR" with the second name
// "NEBEN2.PRR" beside it, in the folder of 100,000 files; its server path.
std::string fileBesideItsSecondName(int64_t names) {
    const std::string one = fileIn(100000, 1);
    if (names == 1) return one;
    const std::string path = bench::folderWith("zweitname", 100000) + "NEBEN.PRR";
    if (std::filesystem::exists(path)) return path;
    std::filesystem::copy_file(one, path);
    if (::link(path.c_str(), (path.substr(0, path.size() - 4) + "2.PRR").c_str()) != 0) std::abort();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return path;
}

// A process that makes and removes a file in `folder` by turns, a change
// every `every` µs, until it is killed.
pid_t changing(const std::string& folder, int64_t every) {
    const std::string name = folder + "WECHSEL.TMP";
    const pid_t child = ::fork();
    if (child != 0) return child;
    for (;;) {
        const int fd = ::open(name.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd >= 0) ::close(fd);
        ::usleep(useconds_t(every));
        ::unlink(name.c_str());
        ::usleep(useconds_t(every));
    }
}

void SecondNameReadChanging(benchmark::State& state) {
    const std::string path = fileBesideItsSecondName(state.range(1));
    const pid_t changer = changing(bench::folderWith("zweitname", 100000), state.range(0));
    if (changer < 0) state.SkipWithError("no changing process");
    std::string bytes;
    for (auto _ : state) {
        if (!readWholeFile(path, bytes).ok()) state.SkipWithError("not read");
        benchmark::DoNotOptimize(bytes.data());
    }
    if (changer > 0) {
        ::kill(changer, SIGKILL);
        ::waitpid(changer, nullptr, 0);
    }
}

void folders(benchmark::internal::Benchmark* b) {
    for (int64_t neighbours : {10, 1000, 10000, 100000})
        for (int64_t names : {1, 2}) b->Args({neighbours, names});
}

BENCHMARK(SecondNameRead)->Apply(folders)->Unit(benchmark::kMicrosecond);
BENCHMARK(SecondNameOpen)->Apply(folders)->Unit(benchmark::kMicrosecond);
BENCHMARK(SecondNameReadChanging)
    ->ArgsProduct({{1000, 10000}, {1, 2}})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

}  // namespace
