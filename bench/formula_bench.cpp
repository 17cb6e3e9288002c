// The formula evaluator on a corpus of sheet formulas, each evaluated from
// its text; one sheet of 500 formula lines with variables through the
// formula commands; and the rewriting way on long texts of growing length
// (nested brackets, sums, products with constants), whose time must grow
// about linearly: compare each length with the one before.

#include "bench/formula_corpus.h"
#include "calc/formula_command.h"
#include "calc/formula_eval.h"
#include "core/apartment.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace bau;

void BM_FormelRechnen(benchmark::State& state) {
    std::vector<std::string> texte;
    for (const auto& f : bench::kFormelKorpus) texte.emplace_back(f.unsere);
    for (const std::string& t : texte) {
        double wert = 0;
        int16_t status = 0;
        FormelRechnen(t, wert, status);
        // The corpus holds sound formulas only: each one must compute.
        if (status != 0 || !formelRechnenSchnell(t, wert, status)) state.SkipWithError(t.c_str());
    }
    for (auto _ : state) {
        for (const std::string& t : texte) {
            double wert = 0;
            int16_t status = 0;
            FormelRechnen(t, wert, status);
            benchmark::DoNotOptimize(wert);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(texte.size()));
}
BENCHMARK(BM_FormelRechnen);

// The same corpus through opcode 1: syntax check, rounding and messages.
void BM_FormelBefehlRechnen(benchmark::State& state) {
    std::vector<std::string> texte;
    for (const auto& f : bench::kFormelKorpus) texte.emplace_back(f.unsere);
    for (auto _ : state) {
        for (const std::string& t : texte) {
            std::string zeile = t;
            double wert = 0;
            int16_t status = 0;
            FormelBefehl(formel::kRechnen, zeile, wert, 3, status);
            benchmark::DoNotOptimize(wert);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(texte.size()));
    Apartment::reset();
}
BENCHMARK(BM_FormelBefehlRechnen);

// A sheet of 500 lines: quantities, then lines that use the variables
// defined above them, as a sheet recompute passes them.
std::vector<std::string> blatt() {
    std::vector<std::string> zeilen;
    for (int i = 1; i <= 500; ++i) {
        const std::string n = "M" + std::to_string(i);
        const std::string vor = "M" + std::to_string(i > 1 ? i - 1 : 1);
        switch (i % 5) {
        case 1: zeilen.push_back(n + " = 12,5*" + std::to_string(i % 7 + 1) + ",25"); break;
        case 2: zeilen.push_back(n + " = " + vor + "*1,05+0,5 ;Verschnitt"); break;
        case 3: zeilen.push_back(n + " = (" + vor + "-2*0,3)*(4,2-0,6)"); break;
        case 4: zeilen.push_back(n + " = W(" + vor + ")+PI*0,25^2"); break;
        default: zeilen.push_back("(" + vor + "+M1)/2*1,2"); break;
        }
    }
    return zeilen;
}

void BM_Blatt500Zeilen(benchmark::State& state) {
    const std::vector<std::string> zeilen = blatt();
    for (auto _ : state) {
        std::string leer;
        double wert = 0;
        int16_t status = 0;
        FormelBefehl(formel::kLeeren, leer, wert, 3, status);
        for (const std::string& z : zeilen) {
            std::string zeile = z;
            status = 0;
            FormelBefehl(z[0] == '(' ? formel::kRechnen : formel::kZuweisen, zeile, wert, 3, status);
            benchmark::DoNotOptimize(wert);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(zeilen.size()));
    Apartment::reset();
}
BENCHMARK(BM_Blatt500Zeilen)->Unit(benchmark::kMicrosecond);

// Texts of n operands: n nested brackets around "1", a sum of n ones
// ending in a name (as the fuzz seeds), and n products of PI.
std::string langerText(int art, int64_t n) {
    const auto k = static_cast<std::size_t>(n);
    if (art == 0) return std::string(k, '(') + "1" + std::string(k, ')');
    std::string t;
    for (std::size_t i = 0; i < k; ++i) t += art == 1 ? "1+" : "PI*";
    return t + (art == 1 ? "X" : "1");
}

void umschreibendLang(benchmark::State& state, int art) {
    const std::string text = langerText(art, state.range(0));
    for (auto _ : state) {
        double wert = 0;
        int16_t status = 0;
        formelRechnenUmschreibend(text, wert, status);
        benchmark::DoNotOptimize(wert);
    }
    state.SetComplexityN(state.range(0));
}

void BM_UmschreibendKlammern(benchmark::State& state) { umschreibendLang(state, 0); }
void BM_UmschreibendSumme(benchmark::State& state) { umschreibendLang(state, 1); }
void BM_UmschreibendProdukte(benchmark::State& state) { umschreibendLang(state, 2); }
// Beyond 1,000 levels the brackets end with status 11; 250 to 1,000 stay
// below that limit.
BENCHMARK(BM_UmschreibendKlammern)->Arg(250)->Arg(500)->Arg(1000)->Arg(4096)->Arg(8192)->Arg(16383);
BENCHMARK(BM_UmschreibendSumme)->Arg(4096)->Arg(8192)->Arg(16383);
BENCHMARK(BM_UmschreibendProdukte)->Arg(2730)->Arg(5460)->Arg(10920);

}  // namespace
