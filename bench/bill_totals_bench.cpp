// LV.SummenRechnen over a bill of 100,000 positions against one plain
// sequential read of the same file through the file layer (the bound:
// reading the file once). Compare the time of SummenRechnen with PlainRead.

#include "bench/bench_project.h"
#include "core/record.h"
#include "platform/fs/file_system.h"
#include "project/lv.h"
#include "layouts/position_layout.h"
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
using bench::projekt;
namespace P = layout::LVSatz;

// An open project whose bill has a group heading ("HG", "OG", "LG" in
// turn, 10 % each) before every 50th position.
std::unique_ptr<PRJ> makeBill(int32_t positions) {
    auto prj = projekt("SUMMEN");
    const Kanal& kanal = projektZustand().PLVKan;
    std::string all;
    Record s(static_cast<std::size_t>(P::kLength));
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
    if (!writeBytes(kanal, 40 * int64_t(P::kLength) + 1, all).ok()) std::abort();
    DB_PutAnz(int32_t(40 + all.size() / P::kLength), kanal);
    setWaehRu(2);
    return prj;
}

void SummenRechnen(benchmark::State& state) {
    auto prj = makeBill(int32_t(state.range(0)));
    LV lv;
    std::vector<double> mit, ohne;
    double zuschlaege = 0;
    for (auto _ : state) {
        lv.SummenRechnen(mit, ohne, zuschlaege);
        benchmark::DoNotOptimize(mit.data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(lv.Anz()) * P::kLength);
}

// The whole file read once, in 1 MiB pieces.
void PlainRead(benchmark::State& state) {
    auto prj = makeBill(int32_t(state.range(0)));
    const std::string path = folder().at("SUMMEN.PLV");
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

BENCHMARK(SummenRechnen)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainRead)->Arg(100000)->Unit(benchmark::kMillisecond);
