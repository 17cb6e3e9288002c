// A file with a second name (a hard link, as a backup by links gives every
// file of a folder one, in another folder) against the same file with one:
// read whole (`readWholeFile`) and opened as a channel (`DB_Open` with its
// `DB_Close`), in folders of 10, 1,000, 10,000 and 100,000 files (the first
// argument). The second argument is the count of names. The note of a save
// in place may lie beside any name of a file in its folder: what looking
// for it costs must not grow with the folder.

#include "base/file_text.h"
#include "bench/bench_folder.h"
#include "records/channels.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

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

void folders(benchmark::internal::Benchmark* b) {
    for (int64_t neighbours : {10, 1000, 10000, 100000})
        for (int64_t names : {1, 2}) b->Args({neighbours, names});
}

BENCHMARK(SecondNameRead)->Apply(folders)->Unit(benchmark::kMicrosecond);
BENCHMARK(SecondNameOpen)->Apply(folders)->Unit(benchmark::kMicrosecond);

}  // namespace
