// A chain of 1,000 blocks in a text store (128-byte blocks): written into
// new blocks, rewritten in place through the block list of a read, and read.

#include "core/apartment.h"
#include "records/follow_chain.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace bau;

constexpr int16_t kChunks = 1000;
constexpr int16_t kC = 103;
const std::string kKey = "01.02.0010    ";

struct SideFile {
    std::filesystem::path folder;
    Kanal kanal;
    int32_t count = 0;
    std::vector<std::string> data;
    std::vector<int32_t> blocks;

    SideFile() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "chainbench-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) std::abort();
        folder = tmpl;
        Apartment::reset();
        std::string path = (folder / "bench.PLT").string();
        int16_t n = 0;
        (void)DB_Folgedaten(folgemodus::kOeffnen, path, kC, "L", kKey, kanal, count, data, blocks, n);
        data.assign(kChunks + 1, std::string(kC, 'x'));
        blocks.assign(kChunks + 2, 0);
    }
    ~SideFile() {
        DB_CloseAll();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    ChainResult run(int16_t mode) {
        std::string unused;
        int16_t n = kChunks;
        return DB_Folgedaten(mode, unused, kC, "L", kKey, kanal, count, data, blocks, n);
    }
};

void BM_WriteNewChain(benchmark::State& state) {
    SideFile f;
    for (auto _ : state) {
        std::fill(f.blocks.begin(), f.blocks.end(), 0);
        if (f.run(folgemodus::kSchreiben) != ChainResult::Complete) state.SkipWithError("write failed");
    }
    state.SetItemsProcessed(state.iterations() * kChunks);
}
BENCHMARK(BM_WriteNewChain)->Unit(benchmark::kMillisecond);

void BM_RewriteChainInPlace(benchmark::State& state) {
    SideFile f;
    (void)f.run(folgemodus::kSchreiben);
    for (auto _ : state)
        if (f.run(folgemodus::kSchreiben) != ChainResult::Complete) state.SkipWithError("write failed");
    state.SetItemsProcessed(state.iterations() * kChunks);
}
BENCHMARK(BM_RewriteChainInPlace)->Unit(benchmark::kMillisecond);

void BM_ReadChain(benchmark::State& state) {
    SideFile f;
    (void)f.run(folgemodus::kSchreiben);
    const int32_t head = f.blocks[1];
    for (auto _ : state) {
        f.blocks.assign(kChunks + 2, 0);
        f.blocks[1] = head;
        if (f.run(folgemodus::kLesen) != ChainResult::Complete) state.SkipWithError("read failed");
    }
    state.SetItemsProcessed(state.iterations() * kChunks);
}
BENCHMARK(BM_ReadChain)->Unit(benchmark::kMillisecond);

}  // namespace
