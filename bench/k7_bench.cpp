// Calculation sheets. A sheet of 500 lines, every fifth a formula line that
// defines a variable and the others resource lines whose quantity formulas
// use them: loading it from ".PK7" and recomputing it, against the formula
// interpreter alone on the same formulas (the sheet machinery should add
// little); and saving it after one line changed, against writing its chain
// once into the same blocks. Compare each pair in one run.
// The resource-line rule is a stand-in that prices a line from its
// quantity: the lookup of resources in their files is not measured here.

#include "bench/bench_project.h"
#include "calc/formula_command.h"
#include "calc/k7_evaluator.h"
#include "calc/k7_recompute.h"
#include "calc/k7_store.h"
#include "core/apartment.h"
#include "records/chain_packers.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace bau;

constexpr int kZeilen = 500;

K7Zeile zeile(int i) {
    K7Zeile z;
    const std::string v = "V" + std::to_string(i / 5);
    if (i % 5 == 1) {
        z.BNr.assign("#");
        z.Ans.assign(v + "=12.5*" + std::to_string(i % 7 + 1) + ".25");
    } else {
        z.BNr.assign((i % 2 ? "LMAURER" : "MZIEGEL") + std::to_string(i % 13));
        z.Ans.assign("(" + v + "-2*0.3)*(4.2-0.6)/" + std::to_string(i % 4 + 1));
    }
    return z;
}

// An open project with the sheet stored once, the stand-in rule set.
struct Blatt {
    std::unique_ptr<PRJ> prj = bench::projekt("K7");
    K7Zeilen s;
    int32_t kopf = 0;
    Blatt() {
        setBMZeileRechnen([](char, int16_t, K7Zeile& z, double f, std::string&) {
            z.Txt.assign("Betriebsmittel");
            z.EH.assign("h");
            z.Pr[1] += 41.5 * z.Erg * f;
            z.Ko[1] += 33.25 * z.Erg * f;
            z.BPr += 41.5 * z.Erg * f;
            z.BKo += 33.25 * z.Erg * f;
        });
        for (int i = 1; i <= kZeilen; ++i) s.zeilen[std::size_t(i)] = zeile(i);
        s.anzahl = kZeilen;
        K7ZeilenRechnen(s.zeilen, s.anzahl);
        if (K7ZeilenSpeichern(kopf, s.anzahl, s.zeilen, s.bloecke, "LV", "") != ChainResult::Complete) std::abort();
    }
    ~Blatt() { Apartment::reset(); }
};

void BM_K7FormelnAllein(benchmark::State& state) {
    Blatt b;
    for (auto _ : state) {
        std::string leer;
        double wert = 0;
        int16_t status = 0;
        FormelBefehl(formel::kLeeren, leer, wert, 4, status);
        for (int i = 1; i <= kZeilen; ++i) {
            const K7Zeile& z = b.s.zeilen[std::size_t(i)];
            std::string ans = z.Ans.str();
            status = 0;
            FormelBefehl(z.BNr.view()[0] == '#' ? formel::kZuweisen : formel::kRechnen, ans, wert, 4, status);
            benchmark::DoNotOptimize(wert);
        }
    }
    state.SetItemsProcessed(state.iterations() * kZeilen);
}
BENCHMARK(BM_K7FormelnAllein)->Unit(benchmark::kMicrosecond);

void BM_K7LadenUndRechnen(benchmark::State& state) {
    Blatt b;
    K7Zeilen t;
    for (auto _ : state) {
        (void)K7ZeilenLaden(b.kopf, t.anzahl, t.zeilen, t.bloecke, "LV", "");
        K7ZeilenRechnen(t.zeilen, t.anzahl);
        benchmark::DoNotOptimize(t.zeilen[0].Pr[0]);
    }
    if (t.anzahl != kZeilen || t.zeilen[0].Pr[1] != b.s.zeilen[0].Pr[1]) state.SkipWithError("sheet differs");
    state.SetItemsProcessed(state.iterations() * kZeilen);
}
BENCHMARK(BM_K7LadenUndRechnen)->Unit(benchmark::kMicrosecond);

void BM_K7KetteSchreiben(benchmark::State& state) {
    Blatt b;
    ProjektZustand& p = projektZustand();
    for (auto _ : state) {
        int16_t n = kZeilen;
        (void)DB_FolgeK7Zeilen(folgemodus::kSchreiben, "K", std::string(15, ' '), p.PK7Kan, p.PK7Ind, b.s.zeilen,
                               b.s.bloecke, n);
    }
    state.SetItemsProcessed(state.iterations() * kZeilen);
}
BENCHMARK(BM_K7KetteSchreiben)->Unit(benchmark::kMicrosecond);

void BM_K7SpeichernNachEinerZeile(benchmark::State& state) {
    Blatt b;
    int i = 0;
    for (auto _ : state) {
        b.s.zeilen[250].Ans.assign("(V50-2*0.3)*" + std::to_string(++i % 10));
        int32_t kopf = 0;
        (void)K7ZeilenSpeichern(kopf, b.s.anzahl, b.s.zeilen, b.s.bloecke, "LV", "");
        if (kopf != b.kopf) state.SkipWithError("the chain moved");
    }
    state.SetItemsProcessed(state.iterations() * kZeilen);
}
BENCHMARK(BM_K7SpeichernNachEinerZeile)->Unit(benchmark::kMicrosecond);

}  // namespace
