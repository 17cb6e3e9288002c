// Saves, copies, print lists and the lookup of a missing name in a folder
// of 10,000 other files against the same in an empty folder: the calls that
// clean a folder of dead makers' temporaries, or look a name up in every
// letter case, must not cost the fuller folder's listing at every call.
// Compare each benchmark at /10000 with itself at /0, and MissingName at
// /10000 with PlainListing/10000 (one pass over the folder's names).

#include "base/file_text.h"
#include "base/settings.h"
#include "bench/bench_folder.h"
#include "base/variant.h"
#include "platform/fs/file_system.h"
#include "records/channels.h"
#include "records/file_copy.h"
#include "records/print_list.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <dirent.h>

namespace {

using namespace bau;

// A folder of its own holding `neighbours` small files, a file to copy and
// one to save over.
std::string fullFolder(int64_t neighbours) {
    const std::string dir = bench::folderWith("full", neighbours);
    if (!std::filesystem::exists(dir + "QUELLE.PEL")) {
        std::ofstream(dir + "QUELLE.PEL") << std::string(4096, 'q');
        std::ofstream(dir + "ZIEL.PEL") << "z";
        std::ofstream(dir + "EXPORT.TXT") << "e";
    }
    return dir;
}

void PlainListing(benchmark::State& state) {
    const std::string folder = fullFolder(state.range(0));
    for (auto _ : state) {
        DIR* dir = ::opendir(folder.c_str());
        int64_t names = 0;
        while (const dirent* d = ::readdir(dir)) names += d->d_name[0] != '\0';
        ::closedir(dir);
        benchmark::DoNotOptimize(names);
    }
}
BENCHMARK(PlainListing)->Arg(0)->Arg(10000);

void MissingName(benchmark::State& state) {
    const std::string path = fullFolder(state.range(0)) + "FEHLT.PLV";
    for (auto _ : state)
        if (fileSystem().exists(path)) state.SkipWithError("found");
}
BENCHMARK(MissingName)->Arg(0)->Arg(10000);

void CopyOverTarget(benchmark::State& state) {
    const std::string folder = fullFolder(state.range(0));
    for (auto _ : state)
        if (!D_FileCopy(folder + "QUELLE.PEL", folder + "ZIEL.PEL")) state.SkipWithError("not copied");
}
BENCHMARK(CopyOverTarget)->Arg(0)->Arg(10000);

void SaveOverTarget(benchmark::State& state) {
    const std::string path = fullFolder(state.range(0)) + "EXPORT.TXT";
    const std::string bytes(2048, 's');
    for (auto _ : state)
        if (!writeWholeFile(path, bytes).ok()) state.SkipWithError("not saved");
}
BENCHMARK(SaveOverTarget)->Arg(0)->Arg(10000);

void PrintListStartEnd(benchmark::State& state) {
    einstellungen().glTmpPf = fullFolder(state.range(0));
    std::string key = "K1";
    Variant none = Variant::missing();
    std::shared_ptr<Paginor_4> print;
    for (auto _ : state) {
        TmpListe(1, key, none, none, none, none, none, print, 0);
        TmpListe(4, key, none, none, none, none, none, print, 0);
    }
}
BENCHMARK(PrintListStartEnd)->Arg(0)->Arg(10000);

}  // namespace
