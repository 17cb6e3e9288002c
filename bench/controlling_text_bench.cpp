// The cost-type text exchange at 10,000 entries: the import of shuffled
// "K" lines into an empty chain, against reading the same file and writing
// a chain of 10,000 entries once; the export of 10,000 cost types, against
// writing the same bytes once and sorting the lines with std::sort.

#include "base/file_text.h"
#include "bench/bench_project.h"
#include "calc/controlling_chains.h"
#include "core/record.h"
#include "layouts/controlling_layout.h"
#include "quantities/controlling_koa.h"
#include "records/field_access.h"
#include "records/follow_chain.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <random>

namespace {

using namespace bau;
namespace E = layout::COEintrag;
constexpr int kAnzahl = 10000;

std::string kZeile(int nr) {
    std::string z(126, ' ');
    z[0] = 'K';
    const std::string n = std::to_string(nr);
    z.replace(12 - n.size(), n.size(), n);
    z.replace(12, 12, "Kostenart " + std::to_string(nr));
    z.replace(82, 4, "4711");
    return z;
}

// A file of 10,000 lines, the most the import reads: the header and 9,999
// "K" lines (numbers 0 to 9998) in shuffled order.
std::string importDatei() {
    std::vector<int> nummern(kAnzahl - 1);
    std::iota(nummern.begin(), nummern.end(), 0);
    std::shuffle(nummern.begin(), nummern.end(), std::mt19937(42));
    std::string out = std::string(126, ' ') + "\r\n";
    for (int nr : nummern) out += kZeile(nr) + "\r\n";
    return out;
}

void kopfSetzen(int32_t kopf) {
    (void)DB_WriteByte(projektZustand().PLVKan, 4, 384, controlling::kKostenarten.kopf, 4, Variant(kopf));
}

// Writes entries as chain "k" into new blocks and stores the head.
void ketteSchreiben(std::vector<std::string>& daten) {
    ProjektZustand& p = projektZustand();
    std::vector<int32_t> bloecke(daten.size() + 1, 0);
    int16_t n = int16_t(daten.size() - 1);
    std::string pfad = AktPrjPfad() + ".PK7";
    (void)DB_Folgedaten(folgemodus::kSchreiben, pfad, E::kLength, "k", "", p.PK7Kan, p.PK7Ind, daten, bloecke, n);
    kopfSetzen(bloecke[1]);
}

void BM_ImportShuffledCostTypes(benchmark::State& state) {
    auto prj = bench::projekt("import");
    const std::string pfad = bench::folder().at("import.txt");
    bench::refill(pfad, importDatei());
    CO_KOA k;  // the object's start-up is not part of the import
    for (auto _ : state) {
        kopfSetzen(0);
        std::string f = pfad;
        bool nein = false, ja = true;
        k.ImportASCII(f, nein, nein, nein, nein, ja, ja, nein, ja, ja, nein);
        if (k.Anz() != kAnzahl - 1) state.SkipWithError("import incomplete");
    }
}
BENCHMARK(BM_ImportShuffledCostTypes)->Unit(benchmark::kMillisecond);

// The bound: the file read once and a chain of 10,000 entries written once.
void BM_ImportBound(benchmark::State& state) {
    auto prj = bench::projekt("importbound");
    const std::string pfad = bench::folder().at("importbound.txt");
    bench::refill(pfad, importDatei());
    for (auto _ : state) {
        std::string inhalt;
        (void)readWholeFile(pfad, inhalt);
        std::vector<std::string> daten(kAnzahl + 1, std::string(E::kLength, ' '));
        ketteSchreiben(daten);
        benchmark::DoNotOptimize(inhalt.data());
    }
}
BENCHMARK(BM_ImportBound)->Unit(benchmark::kMillisecond);

std::vector<std::string> kostenarten() {
    std::vector<std::string> daten(kAnzahl + 1);
    for (int i = 1; i <= kAnzahl; ++i) {
        Record r(std::string(E::kLength, ' '));
        r.setInt16(E::nummer.pos, int16_t((i * 7919) % 10000));
        r.setText(E::bezeichnung, "Kostenart " + std::to_string(i));
        r.setText(E::gruppenzuordnung, std::to_string(i % 100));
        r.setText(E::kontonummer, std::to_string(4000 + i));
        r.setDbl(E::soll.pos, i * 1234.5);
        daten[std::size_t(i)] = r.bytes();
    }
    return daten;
}

void BM_ExportCostTypes(benchmark::State& state) {
    auto prj = bench::projekt("export");
    std::vector<std::string> daten = kostenarten();
    ketteSchreiben(daten);
    CO_KOA k;
    for (auto _ : state) {
        std::string f = bench::folder().at("export.txt");
        bool nein = false, ja = true;
        k.ExportASCII(f, nein, nein, nein, nein, ja, nein, nein, nein, nein, nein);
    }
}
BENCHMARK(BM_ExportCostTypes)->Unit(benchmark::kMillisecond);

// The bound: the exported bytes written once, after a std::sort of the lines.
void BM_ExportBound(benchmark::State& state) {
    auto prj = bench::projekt("exportbound");
    std::vector<std::string> daten = kostenarten();
    ketteSchreiben(daten);
    {
        std::string f = bench::folder().at("exportbound.txt");
        bool nein = false, ja = true;
        CO_KOA k;
        k.ExportASCII(f, nein, nein, nein, nein, ja, nein, nein, nein, nein, nein);
    }
    std::string inhalt;
    (void)readWholeFile(bench::folder().at("exportbound.txt"), inhalt);
    std::vector<std::string> zeilen;
    for (std::size_t at = 0; at + 128 <= inhalt.size(); at += 128) zeilen.push_back(inhalt.substr(at, 128));
    std::shuffle(zeilen.begin(), zeilen.end(), std::mt19937(7));
    for (auto _ : state) {
        std::vector<std::string> z = zeilen;
        std::sort(z.begin(), z.end(), [](const std::string& a, const std::string& b) {
            return a.compare(0, 13, b, 0, 13) < 0;
        });
        std::string bytes;
        for (const std::string& s : z) bytes += s;
        bench::refill(bench::folder().at("exportbound.out"), bytes);
    }
}
BENCHMARK(BM_ExportBound)->Unit(benchmark::kMillisecond);

}  // namespace
