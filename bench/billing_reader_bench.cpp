// The billing-quantity run while other users read the sheets' rows: one
// process runs the run again and again over sheets of 40 rows, one or four
// others (forked, each with an apartment and channel of its own) read the
// sheets' rows through `DB_FolgeABF` one after the other, timing every read. The
// run writes each sheet's rows in one writer's turn of ".PAF", so a read
// that meets a turn waits; how long, against the length of one turn, is
// what this shows.
//
// Anchors in the same run: `BM_AbrechnungZug` is one turn (a sheet's 40
// rows written in place under the turn, nobody in the way);
// `BM_AbrechnungLauf/<sheets>/0` the run with nobody reading. The run with
// readers (`/<sheets>/<readers>`) gives its median against the run alone
// (`lauf/allein`), and the readers' reads, their 99th percentile and the
// longest against one turn (`p99/zug`, `max/zug`).

#include "base/project_basics.h"
#include "bench/billing_project.h"
#include "bench/reading_processes.h"
#include "core/apartment.h"
#include "quantities/billing_run.h"
#include "records/follow_chain.h"

#include <benchmark/benchmark.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <new>
#include <thread>

namespace {

using namespace bau;
using Clock = std::chrono::steady_clock;
namespace S = layout::ABVSatz;

constexpr int kPositionen = 500;
constexpr int kZeilen = 40;

// The project of `blaetter` sheets, open as the apartment's project (the
// one before is closed first: its end closes every file of the apartment).
// Kept to the end of the process: ended after the apartment's state and the
// bench folder, it would close what is gone.
bench::BillingProject& projekt(int blaetter) {
    static auto* p = new bench::BillingProject;
    static int offen = 0;
    if (offen != blaetter) {
        *p = {};
        *p = bench::billingProject("LES" + std::to_string(blaetter), kPositionen, blaetter, kZeilen);
        offen = blaetter;
    }
    return *p;
}

double nanos(Clock::duration d) { return double(std::chrono::duration_cast<std::chrono::nanoseconds>(d).count()); }

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The anchors, in nanoseconds: one turn, and the run alone by sheets.
double gZug = 0;
std::map<int, double> gAllein;

// One run after the other; the median of their times.
double laeufe(benchmark::State& state) {
    std::vector<double> zeiten;
    for (auto _ : state) {
        const auto start = Clock::now();
        int16_t art = 0;
        AufmassLaufen(art);
        zeiten.push_back(nanos(Clock::now() - start));
    }
    return median(zeiten);
}

// What the reading processes and the run share: when to read, and what the
// reads took.
constexpr int kMostReaders = 4;
struct Geteilt {
    std::atomic<int> bereit{0}, lesen{0}, aufhoeren{0};
    struct Leser {
        int64_t lesungen = 0;
        double p99 = 0, laengste = 0;
    } leser[kMostReaders];
};

// The reader: its own apartment and channel, reading the sheets in turn
// while the run goes on.
[[noreturn]] void leser(Geteilt& g, int nr, const std::string& basis, const std::vector<int32_t>& koepfe) {
    Apartment::reset();
    projektBasis().AktPrjPfad = basis;
    std::string pfad = basis + ".PAF";
    Kanal kanal;
    int32_t anz = 0;
    std::vector<std::string> keine;
    std::vector<int32_t> bloecke;
    int16_t n = 0;
    (void)DB_Folgedaten(folgemodus::kOeffnen, pfad, 0, "", "", kanal, anz, keine, bloecke, n);
    std::vector<ABFZeile> zeilen(std::size_t(kABFLastRow) + 1);
    bloecke.assign(std::size_t(kABFLastRow) + 2, 0);
    std::vector<double> zeiten;
    zeiten.reserve(1 << 20);
    ++g.bereit;
    while (g.lesen == 0 && g.aufhoeren == 0) std::this_thread::yield();
    for (std::size_t b = std::size_t(nr) * koepfe.size() / kMostReaders; g.aufhoeren == 0; b = (b + 1) % koepfe.size()) {
        std::fill(bloecke.begin(), bloecke.end(), 0);
        bloecke[1] = koepfe[b];
        int16_t k = 0;
        std::string bits;
        const auto start = Clock::now();
        (void)DB_FolgeABF(folgemodus::kLesen, "F", bench::blattSchluessel(int(b)), kanal, anz, zeilen, bloecke, n,
                          bits, k);
        zeiten.push_back(nanos(Clock::now() - start));
    }
    std::sort(zeiten.begin(), zeiten.end());
    g.leser[nr].lesungen = int64_t(zeiten.size());
    if (!zeiten.empty()) {
        g.leser[nr].p99 = zeiten[zeiten.size() * 99 / 100];
        g.leser[nr].laengste = zeiten.back();
    }
    std::_Exit(0);
}

// One sheet's rows written in place under one turn, as the run does.
void BM_AbrechnungZug(benchmark::State& state) {
    bench::BillingProject& p = projekt(60);
    ProjektZustand& z = projektZustand();
    std::vector<ABFZeile> zeilen(std::size_t(kABFLastRow) + 1);
    std::vector<int32_t> bloecke(std::size_t(kABFLastRow) + 2, 0);
    bloecke[1] = p.koepfe[0];
    int16_t n = 0, k = 0;
    std::string bits;
    (void)DB_FolgeABF(folgemodus::kLesen, "F", bench::blattSchluessel(0), z.PAFKan, z.PAFInd, zeilen, bloecke, n,
                      bits, k);
    std::vector<int> alle;
    for (int j = n; j >= 1; --j) alle.push_back(j);
    std::vector<double> zeiten;
    for (auto _ : state) {
        const auto start = Clock::now();
        abrechnung::zeilenSchreiben(z.PAFKan, bloecke, zeilen, alle);
        zeiten.push_back(nanos(Clock::now() - start));
    }
    gZug = median(zeiten);
    state.counters["zug_us"] = gZug / 1e3;
}
BENCHMARK(BM_AbrechnungZug)->Iterations(2000)->Unit(benchmark::kMicrosecond);

// The run over `range(0)` sheets, alone (`range(1)` 0) or while as many
// other processes read.
void BM_AbrechnungLauf(benchmark::State& state) {
    const int blaetter = int(state.range(0));
    const int lesende = std::min(int(state.range(1)), kMostReaders);
    bench::BillingProject& p = projekt(blaetter);
    if (state.range(1) == 0) {
        gAllein[blaetter] = laeufe(state);
        state.counters["median_ms"] = gAllein[blaetter] / 1e6;
        return;
    }
    void* platz = ::mmap(nullptr, sizeof(Geteilt), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (platz == MAP_FAILED) {
        state.SkipWithError("no shared memory");
        return;
    }
    Geteilt& g = *new (platz) Geteilt;
    const std::string basis = AktPrjPfad();
    std::vector<pid_t> kinder;
    for (int i = 0; i < lesende; ++i) {
        const pid_t kind = ::fork();
        if (kind == 0) leser(g, i, basis, p.koepfe);
        kinder.push_back(kind);
    }
    bench::awaitReaders(g.bereit, lesende);
    g.lesen = 1;
    const double lauf = laeufe(state);
    g.aufhoeren = 1;
    if (!bench::readersEnded(kinder)) state.SkipWithError("a reading process failed");
    double lesungen = 0, p99 = 0, laengste = 0;
    for (int i = 0; i < lesende; ++i) {
        lesungen += double(g.leser[i].lesungen);
        p99 = std::max(p99, g.leser[i].p99);
        laengste = std::max(laengste, g.leser[i].laengste);
    }
    state.counters["median_ms"] = lauf / 1e6;
    state.counters["lesungen"] = lesungen;
    state.counters["p99_ms"] = p99 / 1e6;
    state.counters["max_ms"] = laengste / 1e6;
    if (gAllein[blaetter] > 0) state.counters["lauf/allein"] = lauf / gAllein[blaetter];
    if (gZug > 0) {
        state.counters["p99/zug"] = p99 / gZug;
        state.counters["max/zug"] = laengste / gZug;
    }
    ::munmap(platz, sizeof(Geteilt));
}
BENCHMARK(BM_AbrechnungLauf)->Args({60, 0})->Args({60, 1})->Args({60, 4})->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AbrechnungLauf)->Args({3000, 0})->Args({3000, 1})->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
