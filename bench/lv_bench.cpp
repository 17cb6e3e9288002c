// The bill of quantities: building a bill of 10,000 and 30,000 positions
// through LV.DBInsertKey in random and in sorted key order, against the
// record layer's DB_NewKey of the same keys in random order (a keyed file of
// 512-byte records, the nearest kind to the bill's 384); loading the
// position-number table of a 100,000-position bill; a DB_FindPosNr lookup in
// the sorted bill. Each random build has its floor beside it: the same
// inserts as memmove in a buffer kept in memory (MemmoveBuild, by record
// length). Compare the CPU times of a build and its floor in one run.

#include "base/settings.h"
#include "bench/bench_project.h"
#include "bench/move_floor.h"
#include "project/header_fields.h"
#include "project/lv.h"
#include "layouts/position_layout.h"
#include "project/position_numbers.h"
#include "project/prj.h"
#include "layouts/project_header_layout.h"
#include "project/project_state.h"
#include "records/keyed_file.h"
#include "records/record_clearing.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace bau;
using bench::folder;
using bench::projekt;
namespace P = layout::LVSatz;

std::vector<std::string> schluessel(int n) {
    std::vector<std::string> k;
    for (int i = 0; i < n; ++i) k.push_back("P" + std::to_string(1000000 + 7 * i));
    return k;
}

std::vector<std::string> gemischt(int n) {
    std::vector<std::string> k = schluessel(n);
    std::shuffle(k.begin(), k.end(), std::mt19937(17));
    return k;
}

void einfuegen(benchmark::State& state, const std::vector<std::string>& keys) {
    for (auto _ : state) {
        state.PauseTiming();
        auto prj = projekt("BUILD");
        LV lv;
        state.ResumeTiming();
        for (std::string k : keys) lv.DBInsertKey(k);
        state.PauseTiming();
        if (lv.Anz() != int32_t(keys.size())) state.SkipWithError("positions missing");
        prj.reset();
        state.ResumeTiming();
    }
    state.counters["positions"] = double(keys.size());
}


void LVInsertKeyRandom(benchmark::State& state) { einfuegen(state, gemischt(int(state.range(0)))); }
void LVInsertKeySorted(benchmark::State& state) { einfuegen(state, schluessel(int(state.range(0)))); }

// The floor of a random build: its moves, and nothing but its moves.
void MemmoveBuild(benchmark::State& state) {
    const std::vector<std::string> keys = gemischt(int(state.range(0)));
    const std::size_t length = std::size_t(state.range(1));
    for (auto _ : state) benchmark::DoNotOptimize(bench::memmoveBuild(keys, length));
    state.counters["positions"] = double(keys.size());
}

void neueSchluessel(benchmark::State& state, const std::vector<std::string>& keys) {
    for (auto _ : state) {
        state.PauseTiming();
        const std::string pfad = folder().at("Angebotsbuch.ABB");
        std::filesystem::remove(pfad);
        std::string name = pfad;
        Kanal kanal;
        int32_t anz = 0;
        bool warOffen = false;
        DB_Open(name, access::kRecordsShared, kanal, anz, warOffen);
        state.ResumeTiming();
        for (std::string k : keys) {
            int32_t position = 0;
            bool ok = false;
            DB_NewKey(pfad, k, 20, kanal, anz, position, ok);
        }
        state.PauseTiming();
        DB_Close(kanal, warOffen);
        state.ResumeTiming();
    }
    state.counters["positions"] = double(keys.size());
}

void NewKeyRandom(benchmark::State& state) { neueSchluessel(state, gemischt(int(state.range(0)))); }
// The bound of a sorted build: the record layer's own insert of the same keys.
void NewKeySorted(benchmark::State& state) { neueSchluessel(state, schluessel(int(state.range(0)))); }

// A sorted bill of n positions written in one piece.
std::unique_ptr<PRJ> grossesLV(int n) {
    auto prj = projekt("GROSS");
    Record satz(std::size_t(P::kLength), ' ');
    LVSatzLeeren(satz);
    std::string alle;
    alle.reserve(std::size_t(n) * P::kLength);
    for (const std::string& k : schluessel(n)) {
        satz.setText(P::PNr, k);
        alle += satz.bytes();
    }
    const Kanal& plv = projektZustand().PLVKan;
    if (!writeRecord(plv, P::kFirstDataRecord, std::string(P::kLength, ' ')).ok()) std::abort();
    if (!writeBytes(plv, int64_t(P::kFirstDataRecord - 1) * P::kLength + 1, alle).ok()) std::abort();
    DB_PutAnz(P::kFirstDataRecord - 1 + n, plv);
    return prj;
}

void PositionTableLoad(benchmark::State& state) {
    auto prj = grossesLV(int(state.range(0)));
    for (auto _ : state) {
        int32_t anz = 0, satz = 0;
        std::string key;
        if (PositionsNummernTabelle(0, anz, key, satz) != 0) state.SkipWithError("not loaded");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void FindPosNrSorted(benchmark::State& state) {
    const int n = int(state.range(0));
    auto prj = grossesLV(n);
    const std::vector<std::string> keys = gemischt(n);
    std::size_t i = 0;
    for (auto _ : state) {
        std::string k = keys[i++ % keys.size()];
        int32_t anz = 0;
        if (DB_FindPosNr(k, AktPrjPfad(), -1, anz) == 0) state.SkipWithError("not found");
    }
}

// The same lookups through the project's open channel, as the cursor's seek
// makes them.
void FindPosNrOnChannel(benchmark::State& state) {
    const int n = int(state.range(0));
    auto prj = grossesLV(n);
    const std::vector<std::string> keys = gemischt(n);
    std::size_t i = 0;
    for (auto _ : state) {
        std::string k = keys[i++ % keys.size()];
        int32_t anz = 0;
        if (DB_FindPosNr(k, projektZustand().PLVKan, anz) == 0) state.SkipWithError("not found");
    }
}

// Builds take seconds: each runs once a repetition; compare the medians.
BENCHMARK(LVInsertKeyRandom)->Arg(10000)->Arg(15000)->Arg(30000)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);
BENCHMARK(MemmoveBuild)->Args({10000, P::kLength})->Args({15000, P::kLength})->Args({30000, P::kLength})
    ->Args({5000, 512})->Args({10000, 512})
    ->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);
BENCHMARK(LVInsertKeySorted)->Arg(10000)->Arg(30000)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);
BENCHMARK(NewKeyRandom)->Arg(5000)->Arg(10000)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);
BENCHMARK(NewKeySorted)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(PositionTableLoad)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(FindPosNrSorted)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(FindPosNrOnChannel)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
