// The sorts of 100,000 records against their bounds, in one run: DB_ShellSort
// of a file of 128-byte records against std::sort of the same records plus
// one read and one write of the file, and ArrShellSort of texts against
// std::sort of the same texts. Arg 0: distinct keys (any correct sort gives
// the Shell sort's order); arg 1: a thousand distinct keys only, where the
// Shell sort's own order of equal keys must be reproduced. And the sort of a
// small address master (300 records of 896 bytes behind its header area)
// against one read and one write of its records: there the fixed part of a
// sort (its open, its note's side file) weighs most.
//
// `ListSort/<count>/<synced>`: a print list of `count` records of 128 bytes
// behind its header record, sorted; real time, as the syncs that order the
// sort's note against a power cut are its cost. `synced` 0 runs it through
// a file system twin whose files' syncs do nothing (the note's folder is
// still synced), so that the syncs' share shows in one run.

#include "base/shell_sort.h"
#include "bench/bench_folder.h"
#include "platform/fs/file_system.h"
#include "platform/fs/forwarding.h"
#include "records/file_sort.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace {

using namespace bau;
using bench::folder;
using bench::refill;

constexpr int32_t kCount = 100000;
constexpr int kLength = 128;
constexpr int kKeyWidth = 8;

// Texts of `length` bytes with an 8-digit key in front, shuffled.
std::vector<std::string> texts(int length, bool manyEqual) {
    std::vector<std::string> out;
    out.reserve(kCount);
    for (int32_t i = 0; i < kCount; ++i) {
        std::string t = std::to_string(10000000 + (manyEqual ? i % 1000 : i)) + "|" + std::to_string(i);
        t.resize(std::size_t(length), '.');
        out.push_back(std::move(t));
    }
    std::shuffle(out.begin(), out.end(), std::mt19937(2));
    return out;
}

std::string joined(const std::vector<std::string>& records) {
    std::string all;
    all.reserve(records.size() * kLength);
    for (const std::string& r : records) all += r;
    return all;
}

void FileShellSort(benchmark::State& state) {
    const std::string content = joined(texts(kLength, state.range(0) != 0));
    const std::string path = folder().at("SORT100K.TMP");
    for (auto _ : state) {
        state.PauseTiming();
        refill(path, content);
        state.ResumeTiming();
        int32_t erster = 1, letzter = kCount;
        DB_ShellSort(path, kLength, erster, letzter, 1, kKeyWidth, 1, "");
    }
    state.SetBytesProcessed(state.iterations() * int64_t(content.size()));
}

// The bound's sort: the same records as fixed-size values, by the same key.
void StdSortRecords(benchmark::State& state) {
    const std::vector<std::string> recs = texts(kLength, state.range(0) != 0);
    using Rec = std::array<char, kLength>;
    std::vector<Rec> original(recs.size());
    for (std::size_t i = 0; i < recs.size(); ++i) std::memcpy(original[i].data(), recs[i].data(), kLength);
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<Rec> work = original;
        state.ResumeTiming();
        std::sort(work.begin(), work.end(),
                  [](const Rec& a, const Rec& b) { return std::memcmp(a.data(), b.data(), kKeyWidth) < 0; });
        benchmark::DoNotOptimize(work.data());
    }
}

// The bound's file part: one read and one write of the whole file.
void PlainReadWriteFile(benchmark::State& state) {
    const std::string content = joined(texts(kLength, false));
    const std::string path = folder().at("PLAIN100K.TMP");
    std::unique_ptr<File> f;
    if (!fileSystem().open(path, OpenMode{Access::readWrite, true, Share::denyNone}, f).ok()) {
        state.SkipWithError("cannot open");
        return;
    }
    (void)f->writeAt(0, content);
    std::vector<char> buf(content.size());
    for (auto _ : state) {
        std::size_t got = 0;
        (void)f->readAt(0, std::span<char>(buf), got);
        (void)f->writeAt(0, std::string_view(buf.data(), got));
    }
    state.SetBytesProcessed(state.iterations() * int64_t(content.size()));
}

constexpr int32_t kAddresses = 300;
constexpr int kAddressLength = 896;
constexpr int kAddressFirst = 3;

// A data file: the header record (count, first record, format value,
// record length) in its area before record `first`, then `count` records
// of `length` bytes, shuffled.
std::string dataFile(int32_t count, int length, int32_t first) {
    std::string bytes(std::size_t(first - 1) * std::size_t(length), '\0');
    auto put = [&](std::size_t at, uint32_t v, int width) {
        for (int b = 0; b < width; ++b) bytes[at + std::size_t(b)] = char((v >> (8 * b)) & 0xFF);
    };
    put(0, uint32_t(first - 1 + count), 4);
    put(4, uint32_t(first), 4);
    put(8, 400, 2);
    put(10, uint32_t(length), 2);
    std::vector<std::string> records;
    for (int32_t i = 0; i < count; ++i) {
        std::string r = std::to_string(10000000 + i * 7919 % count) + "|" + std::to_string(i);
        r.resize(std::size_t(length), char('a' + i % 26));
        records.push_back(std::move(r));
    }
    std::shuffle(records.begin(), records.end(), std::mt19937(3));
    for (const std::string& r : records) bytes += r;
    return bytes;
}

// An address master: its header area of two records, then the records.
std::string addressMaster() { return dataFile(kAddresses, kAddressLength, kAddressFirst); }

// Files whose syncs do nothing.
class NoSyncs final : public ForwardingFileSystem {
public:
    using ForwardingFileSystem::ForwardingFileSystem;
    Status open(const std::string& path, const OpenMode& mode, std::unique_ptr<File>& file) override {
        Status s = ForwardingFileSystem::open(path, mode, file);
        if (s.ok()) file = std::make_unique<Unsynced>(std::move(file));
        return s;
    }

private:
    class Unsynced final : public ForwardingFile {
    public:
        using ForwardingFile::ForwardingFile;
        Status sync() override { return Status::Ok(); }
    };
};

void ListSort(benchmark::State& state) {
    const int32_t count = int32_t(state.range(0));
    const std::string content = dataFile(count, kLength, 2);
    const std::string path = folder().at("LISTE" + std::to_string(count) + ".TMP");
    const std::shared_ptr<FileSystem> was = currentFileSystem();
    if (state.range(1) == 0) setFileSystem(std::make_shared<NoSyncs>(was));
    for (auto _ : state) {
        state.PauseTiming();
        refill(path, content);
        state.ResumeTiming();
        int32_t erster = 2, letzter = count + 1;
        DB_ShellSort(path, kLength, erster, letzter, 1, kKeyWidth, 1, "");
    }
    setFileSystem(was);
}

void AddressSort(benchmark::State& state) {
    const std::string content = addressMaster();
    const std::string path = folder().at("STAMM___.ADR");
    for (auto _ : state) {
        state.PauseTiming();
        refill(path, content);
        state.ResumeTiming();
        int32_t erster = kAddressFirst, letzter = kAddressFirst - 1 + kAddresses;
        DB_ShellSort(path, kAddressLength, erster, letzter, 1, kKeyWidth, 1, "");
    }
}

// The bound's file part: one read and one write of the master's records.
void PlainReadWriteAddresses(benchmark::State& state) {
    const std::string content = addressMaster();
    const std::string path = folder().at("PLAIN.ADR");
    std::unique_ptr<File> f;
    if (!fileSystem().open(path, OpenMode{Access::readWrite, true, Share::denyNone}, f).ok()) {
        state.SkipWithError("cannot open");
        return;
    }
    (void)f->writeAt(0, content);
    const int64_t from = int64_t(kAddressFirst - 1) * kAddressLength;
    std::vector<char> buf(content.size() - std::size_t(from));
    for (auto _ : state) {
        std::size_t got = 0;
        (void)f->readAt(from, std::span<char>(buf), got);
        (void)f->writeAt(from, std::string_view(buf.data(), got));
    }
}

void ArrayShellSort(benchmark::State& state) {
    const std::vector<std::string> original = texts(40, state.range(0) != 0);
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::string> arr = original;
        state.ResumeTiming();
        int32_t erster = 1, letzter = kCount;
        ArrShellSort(arr, 1, erster, letzter, 1, kKeyWidth, 1, "");
        benchmark::DoNotOptimize(arr.data());
    }
}

void StdSortTexts(benchmark::State& state) {
    const std::vector<std::string> original = texts(40, state.range(0) != 0);
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::string> arr = original;
        state.ResumeTiming();
        std::sort(arr.begin(), arr.end(), [](const std::string& a, const std::string& b) {
            return std::string_view(a).substr(0, kKeyWidth) < std::string_view(b).substr(0, kKeyWidth);
        });
        benchmark::DoNotOptimize(arr.data());
    }
}

}  // namespace

BENCHMARK(FileShellSort)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(StdSortRecords)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(PlainReadWriteFile)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(AddressSort)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(PlainReadWriteAddresses)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(ListSort)
    ->ArgsProduct({{300, 3000}, {0, 1}})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->MinTime(0.5);
BENCHMARK(ArrayShellSort)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(StdSortTexts)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(0.5);
