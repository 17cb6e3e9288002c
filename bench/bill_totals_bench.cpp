// Totals of a bill of 100,000 positions against one plain sequential read
// of the same file through the file layer (the bound: reading the file
// once). Compare the time of BillTotals with PlainRead.

#include "bench/bench_folder.h"
#include "core/record.h"
#include "platform/fs/file_system.h"
#include "project/bill_totals.h"
#include "project/position_layout.h"
#include "project/project_state.h"
#include "records/channels.h"
#include "records/record_clearing.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace {

using namespace bau;
using bench::folder;
namespace P = layout::LVSatz;

// A bill with a group heading ("HG", "OG", "LG" in turn, 10 % each) before
// every 50th position.
std::string makeBill(int32_t positions) {
    const std::string path = folder().at("SUMMEN.PLV");
    std::filesystem::remove(path);
    std::string opened = path;
    Kanal kanal;
    int32_t anz = 0;
    bool wasOpen = false;
    DB_Open(opened, access::kRecordsShared, kanal, anz, wasOpen);
    std::string all;
    Record s(std::size_t(P::kLength));
    const char* gruppen[] = {"HG", "OG", "LG"};
    for (int32_t i = 0; i < positions; ++i) {
        if (i % 50 == 0) {
            LVSatzLeeren(s);
            s.setText(P::SaA, gruppen[(i / 50) % 3]);
            s.setDbl(P::LvM.pos, 10);
            all += s.bytes();
        }
        LVSatzLeeren(s);
        s.setText(P::PNr, std::to_string(i));
        s.setDbl(P::LvM.pos, 1 + i % 7);
        s.setDbl(P::EP1.pos, 12.34);
        s.setDbl(P::EP2.pos, 5.67);
        s.setDbl(P::Kos.pos, 9.87);
        s.setDbl(P::StS.pos, 0.25);
        all += s.bytes();
    }
    (void)writeBytes(kanal, 40 * int64_t(P::kLength) + 1, all);
    DB_PutAnz(int32_t(40 + all.size() / P::kLength), kanal);
    DB_Close(kanal, wasOpen);
    return path;
}

void BillTotals(benchmark::State& state) {
    const std::string path = makeBill(int32_t(state.range(0)));
    std::string opened = path;
    Kanal kanal;
    int32_t anz = 0;
    bool wasOpen = false;
    DB_Open(opened, access::kRecordsShared, kanal, anz, wasOpen);
    setWaehRu(2);
    std::vector<double> mit, ohne;
    double zuschlaege = 0, kosten = 0, stunden = 0;
    for (auto _ : state) {
        LVSummenErmitteln(kanal, anz, mit, ohne, zuschlaege, kosten, stunden);
        benchmark::DoNotOptimize(mit.data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(anz - 40) * P::kLength);
    DB_Close(kanal, wasOpen);
}

// The whole file read once, in 1 MiB pieces.
void PlainRead(benchmark::State& state) {
    const std::string path = makeBill(int32_t(state.range(0)));
    std::unique_ptr<File> file;
    if (!fileSystem().open(path, OpenMode{Access::read, false, Share::denyNone}, file).ok()) {
        state.SkipWithError("cannot open");
        return;
    }
    int64_t bytes = 0;
    (void)file->size(bytes);
    std::vector<char> buf(std::size_t(1) << 20);
    for (auto _ : state) {
        int64_t sum = 0;
        for (int64_t done = 0; done < bytes;) {
            std::size_t got = 0;
            const std::size_t piece = std::size_t(std::min<int64_t>(int64_t(buf.size()), bytes - done));
            (void)file->readAt(done, std::span<char>(buf.data(), piece), got);
            sum += buf[0];
            done += int64_t(piece);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

}  // namespace

BENCHMARK(BillTotals)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainRead)->Arg(100000)->Unit(benchmark::kMillisecond);
