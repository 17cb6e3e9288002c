// Keyed files: record shifts at the front of a ".PLV" against a plain copy of
// the same bytes through the same file layer (the bound a shift can reach),
// the key search in a large file (against a binary search by plain preads),
// the file sort on both sides of 1 MiB, and the resident size that closed
// shifted files leave behind.
// Compare the bytes_per_second of KeyedInsertFront / KeyedDeleteFront with
// PlainCopy at the same record count.

#include "bench/bench_folder.h"
#include "bench/keyed_files.h"
#include "platform/fs/file_system.h"
#include "records/channels.h"
#include "records/file_sort.h"
#include "records/keyed_file.h"
#include "records/record_shift.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <span>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace bau;

using bench::folder;
using bench::refill;

// A data file of the bench folder (bench/keyed_files.h).
std::string makeFile(const std::string& name, int32_t count, int recordLength, int32_t first, int keyPos) {
    return bench::makeKeyedFile(folder().at(name), count, recordLength, first, keyPos);
}

constexpr int kPLV = 384;

void KeyedInsertFront(benchmark::State& state) {
    const int32_t n = int32_t(state.range(0));
    const std::string path = makeFile("INS.PLV", n, kPLV, 41, 7);
    for (auto _ : state) {
        int32_t position = 41;
        DB_InsertRec(path, position, kPLV);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(n) * kPLV);
}

void KeyedDeleteFront(benchmark::State& state) {
    const int32_t n = int32_t(state.range(0));
    // Enough records that the count stays about n however often it runs.
    const std::string path = makeFile("DEL.PLV", n + 200, kPLV, 41, 7);
    for (auto _ : state) {
        int32_t position = 41;
        DB_DeleteRec(path, position);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(n) * kPLV);
}

// The same bytes read and written in the same pieces into another file.
void PlainCopy(benchmark::State& state) {
    const int32_t n = int32_t(state.range(0));
    const std::string from = makeFile("SRC.PLV", n, kPLV, 41, 7);
    std::unique_ptr<File> src, dst;
    if (!fileSystem().open(from, OpenMode{Access::read, false, Share::denyNone}, src).ok() ||
        !fileSystem().open(folder().at("DST.PLV"), OpenMode{Access::readWrite, true, Share::denyNone}, dst).ok()) {
        state.SkipWithError("cannot open");
        return;
    }
    const int64_t bytes = int64_t(n) * kPLV;
    std::vector<char> buf(std::size_t(std::min(bytes, kShiftPiece)));
    for (auto _ : state) {
        for (int64_t done = 0; done < bytes;) {
            const std::size_t piece = std::size_t(std::min<int64_t>(int64_t(buf.size()), bytes - done));
            std::size_t got = 0;
            (void)src->readAt(40 * kPLV + done, std::span<char>(buf.data(), piece), got);
            (void)dst->writeAt(41 * kPLV + done, std::string_view(buf.data(), got));
            done += int64_t(piece);
        }
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

void KeyedSearch(benchmark::State& state) {
    const int32_t n = int32_t(state.range(0));
    const std::string path = makeFile("SUCH.PEL", n, 128, 11, 1);
    std::string opened = path;
    Kanal kanal;
    int32_t anz = 0;
    bool wasOpen = false;
    DB_Open(opened, access::kRecordsReadOnly, kanal, anz, wasOpen);
    std::mt19937 random(1);
    for (auto _ : state) {
        std::string key = std::to_string(10000000 + int32_t(random() % uint32_t(3 * n)));
        int32_t position = 0;
        bool found = false;
        DB_SearchKey(key, anz, 70, kanal, position, found, true);
        benchmark::DoNotOptimize(position);
    }
    DB_Close(kanal, wasOpen);
}

// The bound of a search: the same probes (17 for 100,000 records) as plain
// reads through the file layer, one short lock each.
void PlainProbes(benchmark::State& state) {
    const int32_t n = int32_t(state.range(0));
    const std::string path = makeFile("PROBE.PEL", n, 128, 11, 1);
    std::unique_ptr<File> f;
    if (!fileSystem().open(path, OpenMode{Access::read, false, Share::denyNone}, f).ok()) {
        state.SkipWithError("cannot open");
        return;
    }
    std::mt19937 random(1);
    char buf[128];
    for (auto _ : state) {
        int64_t lo = 11, hi = n + 10;
        const int64_t target = 11 + int64_t(random() % uint32_t(n));
        while (lo <= hi) {
            const int64_t m = lo + (hi - lo) / 2;
            std::size_t got = 0;
            (void)f->readAt((m - 1) * 128, std::span<char>(buf, 128), got);
            benchmark::DoNotOptimize(buf[0]);
            if (m == target) break;
            if (m < target) lo = m + 1;
            else hi = m - 1;
        }
    }
}

// The floor of a lookup: a binary search for the same keys by pread(2) on a
// file descriptor, one record a probe and nothing else (PreadSearch); and
// the same with its last levels (at most 16 KiB of records) from one read,
// as the lookup reads them (PreadWindowSearch).
void preadSearch(benchmark::State& state, int64_t window) {
    const int32_t n = int32_t(state.range(0));
    const std::string path = makeFile("PREAD.PEL", n, 128, 11, 1);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        state.SkipWithError("cannot open");
        return;
    }
    std::mt19937 random(1);
    std::vector<char> buf(std::size_t(std::max<int64_t>(window, 128)));
    for (auto _ : state) {
        const std::string key = std::to_string(10000000 + int32_t(random() % uint32_t(3 * n)));
        int64_t lo = 11, hi = n + 10, windowFrom = 0, windowTo = -1;
        while (lo <= hi) {
            const int64_t m = lo + (hi - lo) / 2;
            const char* rec = buf.data();
            if (m >= windowFrom && m <= windowTo) {
                rec += (m - windowFrom) * 128;
            } else if ((hi - lo + 1) * 128 <= window) {
                const std::size_t bytes = std::size_t(hi - lo + 1) * 128;
                if (::pread(fd, buf.data(), bytes, (lo - 1) * 128) != ssize_t(bytes)) std::abort();
                windowFrom = lo;
                windowTo = hi;
                rec += (m - windowFrom) * 128;
            } else if (::pread(fd, buf.data(), 128, (m - 1) * 128) != 128) {
                std::abort();
            }
            const int c = key.compare(0, key.size(), rec, key.size());
            if (c == 0) break;
            if (c > 0) lo = m + 1;
            else hi = m - 1;
        }
        benchmark::DoNotOptimize(lo);
    }
    ::close(fd);
}

void PreadSearch(benchmark::State& state) { preadSearch(state, 0); }
void PreadWindowSearch(benchmark::State& state) { preadSearch(state, 16 * 1024); }

// A bill of quantities of n positions whose header says "not sorted"; the
// number looked for is the last one, so the scan reads the whole file.
std::string makeUnsortedBill(int32_t n) {
    const std::string path = makeFile("LV.PLV", n, kPLV, 41, 7);
    std::unique_ptr<File> f;
    if (!fileSystem().open(path, OpenMode{Access::readWrite, false, Share::denyNone}, f).ok()) std::abort();
    (void)f->writeAt(kPLV + 287, std::string(2, '\0'));
    return path;
}

void FindPosNrUnsorted(benchmark::State& state) {
    const int32_t n = int32_t(state.range(0));
    const std::string path = makeUnsortedBill(n);
    const std::string base = path.substr(0, path.size() - 4);
    for (auto _ : state) {
        std::string number = std::to_string(10000000 + 3 * (n - 1));
        int32_t anz = 0;
        benchmark::DoNotOptimize(DB_FindPosNr(number, base, -1, anz));
    }
    state.SetBytesProcessed(state.iterations() * int64_t(n) * kPLV);
}

// Its bound: one read of the whole file through the file layer.
void ReadWholeBill(benchmark::State& state) {
    const int32_t n = int32_t(state.range(0));
    const std::string path = makeUnsortedBill(n);
    std::unique_ptr<File> f;
    if (!fileSystem().open(path, OpenMode{Access::read, false, Share::denyNone}, f).ok()) {
        state.SkipWithError("cannot open");
        return;
    }
    std::vector<char> buf(std::size_t(n + 40) * kPLV);
    for (auto _ : state) {
        std::size_t got = 0;
        (void)f->readAt(0, std::span<char>(buf), got);
        benchmark::DoNotOptimize(buf.data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(n) * kPLV);
}

// The process's resident size in KiB (VmRSS).
int64_t residentKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stoll(line.substr(6));
    return -1;
}

// A client inserts at the front of 20 bills of 64 MiB each and closes each
// one: the resident size that stays afterwards (the parked mappings), in
// MiB, beside the size of one file. Not a timing.
void ResidentAfterClosingShiftedFiles(benchmark::State& state) {
    constexpr int64_t kFileBytes = int64_t{64} << 20;
    const int32_t n = int32_t(kFileBytes / kPLV) - 40;
    std::vector<std::string> paths;
    int64_t grown = 0;
    for (auto _ : state) {
        const int64_t before = residentKiB();
        for (int i = 0; i < 20; ++i) {
            state.PauseTiming();
            paths.push_back(makeFile("BIG" + std::to_string(i) + ".PLV", n, kPLV, 41, 7));
            state.ResumeTiming();
            int32_t position = 41;
            DB_InsertRec(paths.back(), position, kPLV);
        }
        grown = residentKiB() - before;
    }
    state.counters["resident_MiB"] = double(grown) / 1024;
    state.counters["file_MiB"] = double(kFileBytes >> 20);
    for (const std::string& path : paths) (void)fileSystem().remove(path);
}

// Records of 128 bytes in shuffled order; 8191 records lie below 1 MiB
// (sorted in memory), 8193 above (sorted on disk).
void FileSort(benchmark::State& state) {
    const int32_t n = int32_t(state.range(0));
    std::vector<std::string> recs;
    for (int32_t i = 0; i < n; ++i) {
        std::string r = std::to_string(10000000 + i);
        r.resize(128, '.');
        recs.push_back(r);
    }
    std::shuffle(recs.begin(), recs.end(), std::mt19937(2));
    std::string content;
    for (const std::string& r : recs) content += r;
    const std::string path = folder().at("SORT.TMP");
    for (auto _ : state) {
        state.PauseTiming();
        refill(path, content);
        state.ResumeTiming();
        int32_t erster = 1, letzter = n;
        DB_ShellSort(path, 128, erster, letzter, 1, 8, 1, "");
    }
    state.SetBytesProcessed(state.iterations() * int64_t(content.size()));
}

}  // namespace

BENCHMARK(KeyedInsertFront)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(0.2);
BENCHMARK(KeyedDeleteFront)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(0.2);
BENCHMARK(PlainCopy)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(0.2);
BENCHMARK(KeyedSearch)->Arg(100000)->Unit(benchmark::kMicrosecond)->MinTime(0.2);
BENCHMARK(PlainProbes)->Arg(100000)->Unit(benchmark::kMicrosecond)->MinTime(0.2);
BENCHMARK(PreadSearch)->Arg(100000)->Unit(benchmark::kMicrosecond)->MinTime(0.2);
BENCHMARK(PreadWindowSearch)->Arg(100000)->Unit(benchmark::kMicrosecond)->MinTime(0.2);
BENCHMARK(FindPosNrUnsorted)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(0.2);
BENCHMARK(ReadWholeBill)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(0.2);
BENCHMARK(ResidentAfterClosingShiftedFiles)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(FileSort)->Arg(8191)->Arg(8193)->Unit(benchmark::kMillisecond)->MinTime(0.2);
