// Chains of 100 and 1,000 blocks in a text store (128-byte blocks): written
// into new blocks, rewritten in place through the block list of a read (at
// the start of the file and past another owner's chain), and read; against
// a plain write and read of the same bytes through the file layer (the
// bound). The figures must not depend on the allocator's state:
// run once as is and once with MALLOC_TRIM_THRESHOLD_ and
// MALLOC_MMAP_THRESHOLD_ raised, and compare the ratios.

#include "core/apartment.h"
#include "platform/fs/file_system.h"
#include "records/channels.h"
#include "records/chain_packers.h"
#include "records/follow_chain.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace {

using namespace bau;

constexpr int16_t kC = 103;
const std::string kKey = "01.02.0010    ";

struct SideFile {
    std::filesystem::path folder;
    Kanal kanal;
    int32_t count = 0;
    std::vector<std::string> data;
    std::vector<int32_t> blocks;
    int16_t chunks;

    explicit SideFile(int64_t chunkCount) : chunks(int16_t(chunkCount)) {
        std::string tmpl = (std::filesystem::temp_directory_path() / "chainbench-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) std::abort();
        folder = tmpl;
        Apartment::reset();
        std::string path = (folder / "bench.PLT").string();
        int16_t n = 0;
        (void)DB_Folgedaten(folgemodus::kOeffnen, path, kC, "L", kKey, kanal, count, data, blocks, n);
        data.assign(std::size_t(chunks) + 1, std::string(kC, 'x'));
        blocks.assign(std::size_t(chunks) + 2, 0);
    }
    ~SideFile() {
        DB_CloseAll();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    // Back to the header alone.
    void restart() {
        File* file = channelFile(kanal);
        if (!file || !file->truncate(128).ok() || !file->writeAt(0, std::string("\1\0\0\0", 4)).ok()) std::abort();
    }
    ChainResult run(int16_t mode) {
        std::string unused;
        int16_t n = chunks;
        return DB_Folgedaten(mode, unused, kC, "L", kKey, kanal, count, data, blocks, n);
    }
};

// Appending benchmarks start again from an empty file now and then, so
// that the temporary folder stays small.
constexpr int64_t kAppendsPerFile = 256;

void BM_WriteNewChain(benchmark::State& state) {
    SideFile f(state.range(0));
    int64_t appended = 0;
    for (auto _ : state) {
        if (++appended % kAppendsPerFile == 0) {
            state.PauseTiming();
            f.restart();
            state.ResumeTiming();
        }
        std::fill(f.blocks.begin(), f.blocks.end(), 0);
        if (f.run(folgemodus::kSchreiben) != ChainResult::Complete) state.SkipWithError("write failed");
    }
    state.SetItemsProcessed(state.iterations() * f.chunks);
}
BENCHMARK(BM_WriteNewChain)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_RewriteChainInPlace(benchmark::State& state) {
    SideFile f(state.range(0));
    (void)f.run(folgemodus::kSchreiben);
    for (auto _ : state)
        if (f.run(folgemodus::kSchreiben) != ChainResult::Complete) state.SkipWithError("write failed");
    state.SetItemsProcessed(state.iterations() * f.chunks);
}
BENCHMARK(BM_RewriteChainInPlace)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The same past another owner's chain of 40 blocks, so that its blocks lie
// beyond the header's page, as most chains of a side file do: a rewrite's
// note then takes a write of its own for the header's word.
void BM_RewriteChainPastOthers(benchmark::State& state) {
    SideFile f(state.range(0));
    std::vector<std::string> other(41, std::string(kC, 'o'));
    std::vector<int32_t> otherBlocks(42, 0);
    std::string unused;
    int16_t n = 40;
    (void)DB_Folgedaten(folgemodus::kSchreiben, unused, kC, "L", kKey, f.kanal, f.count, other, otherBlocks, n);
    (void)f.run(folgemodus::kSchreiben);
    for (auto _ : state)
        if (f.run(folgemodus::kSchreiben) != ChainResult::Complete) state.SkipWithError("write failed");
    state.SetItemsProcessed(state.iterations() * f.chunks);
}
BENCHMARK(BM_RewriteChainPastOthers)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_ReadChain(benchmark::State& state) {
    SideFile f(state.range(0));
    (void)f.run(folgemodus::kSchreiben);
    const int32_t head = f.blocks[1];
    for (auto _ : state) {
        f.blocks.assign(std::size_t(f.chunks) + 2, 0);
        f.blocks[1] = head;
        if (f.run(folgemodus::kLesen) != ChainResult::Complete) state.SkipWithError("read failed");
    }
    state.SetItemsProcessed(state.iterations() * f.chunks);
}
BENCHMARK(BM_ReadChain)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The same chains as a long text (DB_FolgeText), as clients hold them:
// read, and written back through the block list of the read.
struct TextChain {
    SideFile side;
    std::string text;
    std::vector<int32_t> blocks;
    explicit TextChain(int64_t chunkCount)
        : side(chunkCount), text(std::size_t(chunkCount) * kC, 't'), blocks(std::size_t(chunkCount) + 2, 0) {
        if (run(folgemodus::kSchreiben) != ChainResult::Complete) std::abort();
    }
    ChainResult run(int16_t mode) {
        return DB_FolgeText(mode, kC, "L", kKey, side.kanal, side.count, blocks, text, 32);
    }
};

void BM_ReadText(benchmark::State& state) {
    TextChain t(state.range(0));
    const int32_t head = t.blocks[1];
    for (auto _ : state) {
        t.blocks[1] = head;
        if (t.run(folgemodus::kLesen) != ChainResult::Complete) state.SkipWithError("read failed");
    }
    state.SetItemsProcessed(state.iterations() * t.side.chunks);
}
BENCHMARK(BM_ReadText)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_RewriteText(benchmark::State& state) {
    TextChain t(state.range(0));
    for (auto _ : state)
        if (t.run(folgemodus::kSchreiben) != ChainResult::Complete) state.SkipWithError("write failed");
    state.SetItemsProcessed(state.iterations() * t.side.chunks);
}
BENCHMARK(BM_RewriteText)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The bound: the chain's bytes written and read in one call each.
struct PlainFile {
    std::unique_ptr<File> file;
    std::string bytes;
    explicit PlainFile(SideFile& side) : bytes(std::size_t(side.chunks) * 128, 'x') {
        (void)fileSystem().open((side.folder / "plain.PLT").string(), OpenMode{Access::readWrite, true}, file);
        (void)file->writeAt(128, bytes);
    }
};

void BM_PlainWrite(benchmark::State& state) {
    SideFile side(state.range(0));
    PlainFile f(side);
    for (auto _ : state) (void)f.file->writeAt(128, f.bytes);
    state.SetItemsProcessed(state.iterations() * side.chunks);
}
BENCHMARK(BM_PlainWrite)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The bound of a new chain: the same bytes appended, so that the file grows
// as a side file does.
void BM_PlainAppend(benchmark::State& state) {
    SideFile side(state.range(0));
    PlainFile f(side);
    int64_t end = 128 + int64_t(f.bytes.size());
    int64_t appended = 0;
    for (auto _ : state) {
        if (++appended % kAppendsPerFile == 0) {
            state.PauseTiming();
            if (!f.file->truncate(128).ok()) std::abort();
            end = 128;
            state.ResumeTiming();
        }
        (void)f.file->writeAt(end, f.bytes);
        end += int64_t(f.bytes.size());
    }
    state.SetItemsProcessed(state.iterations() * side.chunks);
}
BENCHMARK(BM_PlainAppend)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_PlainRead(benchmark::State& state) {
    SideFile side(state.range(0));
    PlainFile f(side);
    for (auto _ : state) {
        std::size_t got = 0;
        (void)f.file->readAt(128, std::span<char>(f.bytes), got);
        benchmark::DoNotOptimize(f.bytes.data());
    }
    state.SetItemsProcessed(state.iterations() * side.chunks);
}
BENCHMARK(BM_PlainRead)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The floor: the same bytes in one system call each, no file layer.
struct RawFile {
    int fd = -1;
    std::string bytes;
    explicit RawFile(SideFile& side) : bytes(std::size_t(side.chunks) * 128, 'x') {
        fd = ::open((side.folder / "raw.PLT").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0 || ::pwrite(fd, bytes.data(), bytes.size(), 128) != ssize_t(bytes.size())) std::abort();
    }
    ~RawFile() { ::close(fd); }
};

void BM_RawPwrite(benchmark::State& state) {
    SideFile side(state.range(0));
    RawFile f(side);
    for (auto _ : state)
        if (::pwrite(f.fd, f.bytes.data(), f.bytes.size(), 128) != ssize_t(f.bytes.size())) state.SkipWithError("pwrite");
    state.SetItemsProcessed(state.iterations() * side.chunks);
}
BENCHMARK(BM_RawPwrite)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_RawPread(benchmark::State& state) {
    SideFile side(state.range(0));
    RawFile f(side);
    for (auto _ : state) {
        if (::pread(f.fd, f.bytes.data(), f.bytes.size(), 128) != ssize_t(f.bytes.size())) state.SkipWithError("pread");
        benchmark::DoNotOptimize(f.bytes.data());
    }
    state.SetItemsProcessed(state.iterations() * side.chunks);
}
BENCHMARK(BM_RawPread)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
