// A writer among readers of one side file: one process rewrites a chain of
// 40 chunks in place, its blocks in three runs, again and again, in a
// tight loop (`/0/..`) or after 100 µs of other work each time
// (`/100/..`); 1 to 4 other processes (forked, each with its apartment
// and channel) read the same chain as fast as they can, timing every read.
// Every read is checked to be one version whole. The caller pins the run
// (taskset) to as many processors as it wants to see filled.
//
// Anchor in the same run: the writer alone (`BM_SchreiberUnterLesern/w/0`),
// rewrites per second. With readers: `schreiben/s`, its ratio to the
// writer alone with the same work (`je/allein`), the writer's median call
// and 99th percentile, and the readers' 99th percentile and longest read.
//
// Two writers and a reader (`BM_ZweiSchreiberEinLeser`): two processes take
// turns of 1 ms back to back (a rewrite of a long text on a slow drive: the
// 40 chunks written in place, then the rest of the millisecond waited), a
// third reads the chain over and over. Counted: the turns, the reads per
// second, the reader's 99th percentile and longest read, and the reads and
// turns refused (the error dialog, answered as a user away from the desk
// would).

#include "bench/reading_processes.h"
#include "core/apartment.h"
#include "records/chain_lock.h"
#include "records/side_files.h"
#include "tests/support/child_process.h"
#include "records/follow_chain.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace bau;
using Clock = std::chrono::steady_clock;

constexpr int16_t kC = 103;
constexpr int kChunks = 40;
constexpr int kMostReaders = 4;
constexpr auto kRunFor = std::chrono::seconds(3);
const std::string kKey = "01.02.0010    ";

double nanos(Clock::duration d) { return double(std::chrono::duration_cast<std::chrono::nanoseconds>(d).count()); }

double at(std::vector<double>& v, int percent) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, v.size() * std::size_t(percent) / 100)];
}

// The side file, made once: the writer's chain in three runs of blocks,
// between the chains of two other owners.
struct Seite {
    std::filesystem::path folder;
    std::string path;
    std::vector<int32_t> bloecke;  // the writer's chain

    Seite() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "turnsbench-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) std::abort();
        folder = tmpl;
        path = (folder / "turns.PLT").string();
        Apartment::reset();
        Kanal kanal;
        int32_t count = 0;
        std::vector<std::string> keine;
        std::vector<int32_t> leer;
        int16_t n = 0;
        (void)DB_Folgedaten(folgemodus::kOeffnen, path, kC, "L", kKey, kanal, count, keine, leer, n);
        bloecke.assign(kChunks + 2, 0);
        for (int teil = 1; teil <= 3; ++teil) {
            // The chain grows by a third into new blocks, behind another
            // owner's chain written meanwhile.
            n = int16_t(teil == 3 ? kChunks : teil * kChunks / 3);
            std::vector<std::string> daten(std::size_t(n) + 1, std::string(kC, 'a'));
            if (DB_Folgedaten(folgemodus::kSchreiben, path, kC, "L", kKey, kanal, count, daten, bloecke, n) !=
                ChainResult::Complete)
                std::abort();
            std::vector<std::string> andere(11, std::string(kC, 'o'));
            std::vector<int32_t> ab(12, 0);
            int16_t m = 10;
            (void)DB_Folgedaten(folgemodus::kSchreiben, path, kC, "L", "99.99.9999    ", kanal, count, andere, ab, m);
        }
        DB_CloseAll();
    }
    ~Seite() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

Seite& seite() {
    static auto* s = new Seite;  // kept to the end of the process
    return *s;
}

struct Kette {
    Kanal kanal;
    int32_t count = 0;
    std::vector<std::string> daten;
    std::vector<int32_t> bloecke;
    explicit Kette(Seite& s) : daten(kChunks + 1), bloecke(s.bloecke) {
        std::vector<std::string> keine;
        std::vector<int32_t> leer;
        int16_t n = 0;
        std::string path = s.path;
        (void)DB_Folgedaten(folgemodus::kOeffnen, path, kC, "L", kKey, kanal, count, keine, leer, n);
    }
    ChainResult lauf(int16_t modus) {
        std::string unused;
        int16_t n = kChunks;
        return DB_Folgedaten(modus, unused, kC, "L", kKey, kanal, count, daten, bloecke, n);
    }
    // Reads the chain from its head, its time into `zeiten`; `ganz` when it
    // came one version whole (every chunk as the first).
    ChainResult lesen(int32_t kopf, std::vector<double>& zeiten, bool& ganz) {
        std::fill(bloecke.begin(), bloecke.end(), 0);
        bloecke[1] = kopf;
        const auto start = Clock::now();
        const ChainResult r = lauf(folgemodus::kLesen);
        zeiten.push_back(nanos(Clock::now() - start));
        ganz = r == ChainResult::Complete;
        for (int i = 2; ganz && i <= kChunks; ++i) ganz = daten[std::size_t(i)] == daten[1];
        return r;
    }
};

// Busy for `us` microseconds, as other work of the writer's program.
void arbeit(int us) {
    if (us == 0) return;
    const auto bis = Clock::now() + std::chrono::microseconds(us);
    while (Clock::now() < bis) {
    }
}

struct Geteilt {
    std::atomic<int> bereit{0}, lesen{0}, aufhoeren{0};
    struct Leser {
        int64_t lesungen = 0, fehler = 0;
        double p99 = 0, laengste = 0;
    } leser[kMostReaders];
};

[[noreturn]] void leser(Geteilt& g, int nr) {
    Apartment::reset();
    int code = 0;
    {
        Kette k(seite());
        const int32_t kopf = k.bloecke[1];
        std::vector<double> zeiten;
        zeiten.reserve(1 << 21);
        ++g.bereit;
        while (g.lesen == 0 && g.aufhoeren == 0) std::this_thread::yield();
        while (g.aufhoeren == 0) {
            bool ganz = false;
            (void)k.lesen(kopf, zeiten, ganz);
            g.leser[nr].fehler += !ganz;
        }
        g.leser[nr].lesungen = int64_t(zeiten.size());
        g.leser[nr].laengste = zeiten.empty() ? 0 : *std::max_element(zeiten.begin(), zeiten.end());
        g.leser[nr].p99 = at(zeiten, 99);
        DB_CloseAll();
    }
    std::_Exit(code);
}

// Rewrites for `kRunFor`, each after `us` of other work; the calls' times.
std::vector<double> schreiben(Kette& k, int us) {
    std::vector<double> zeiten;
    zeiten.reserve(1 << 20);
    char v = 'a';
    for (const auto bis = Clock::now() + kRunFor; Clock::now() < bis;) {
        arbeit(us);
        v = v == 'z' ? 'a' : char(v + 1);
        for (int i = 1; i <= kChunks; ++i) k.daten[std::size_t(i)].assign(kC, v);
        const auto start = Clock::now();
        if (k.lauf(folgemodus::kSchreiben) != ChainResult::Complete) std::abort();
        zeiten.push_back(nanos(Clock::now() - start));
    }
    return zeiten;
}

std::map<int, double> gAllein;  // rewrites per second alone, by work

void BM_SchreiberUnterLesern(benchmark::State& state) {
    const int us = int(state.range(0));
    const int lesende = int(state.range(1));
    Seite& s = seite();
    Geteilt* platz = test::sharedBoard<Geteilt>();
    if (platz == nullptr) {
        state.SkipWithError("no shared memory");
        return;
    }
    Geteilt& g = *platz;
    const std::vector<pid_t> kinder = bench::forkEach(lesende, [&](int i) { leser(g, i); });
    for (auto _ : state) {
        Apartment::reset();
        Kette k(s);
        bench::awaitReaders(g.bereit, lesende);
        g.lesen = 1;
        const auto start = Clock::now();
        std::vector<double> zeiten = schreiben(k, us);
        const double sekunden = nanos(Clock::now() - start) / 1e9;
        g.aufhoeren = 1;
        const double jeSekunde = double(zeiten.size()) / sekunden;
        if (lesende == 0) gAllein[us] = jeSekunde;
        state.counters["schreiben/s"] = jeSekunde;
        if (gAllein[us] > 0 && lesende > 0) state.counters["je/allein"] = jeSekunde / gAllein[us];
        state.counters["median_us"] = at(zeiten, 50) / 1e3;
        state.counters["p99_us"] = at(zeiten, 99) / 1e3;
        DB_CloseAll();
    }
    g.aufhoeren = 1;
    if (!bench::readersEnded(kinder)) state.SkipWithError("a reading process failed");
    if (lesende > 0) {
        double p99 = 0, laengste = 0, lesungen = 0, fehler = 0;
        for (int i = 0; i < lesende; ++i) {
            p99 = std::max(p99, g.leser[i].p99);
            laengste = std::max(laengste, g.leser[i].laengste);
            lesungen += double(g.leser[i].lesungen);
            fehler += double(g.leser[i].fehler);
        }
        state.counters["lesungen"] = lesungen;
        state.counters["lesen_p99_us"] = p99 / 1e3;
        state.counters["lesen_max_us"] = laengste / 1e3;
        if (fehler > 0) state.SkipWithError("a read was not one version whole");
    }
    test::unshare(platz);
}
BENCHMARK(BM_SchreiberUnterLesern)
    ->ArgsProduct({{0, 100}, {0, 1, 2, 3, 4}})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

struct Zuege {
    std::atomic<int> bereit{0}, los{0}, aufhoeren{0};
    std::atomic<int64_t> zuege{0}, abgewiesen{0}, fehler{0};
    struct Leser {
        int64_t lesungen = 0, verweigert = 0, zerrissen = 0;
        double p99 = 0, laengste = 0;
    } leser;
};

// A writer's turns of 1 ms: the chain's chunks written in place under its
// turn, then the rest of the millisecond, as on a slow drive.
[[noreturn]] void zugSchreiber(Zuege& z, int nr) {
    Apartment::reset();
    {
        Kette k(seite());
        const int64_t stelle = layout::Folgesatz::chunkPos(int(kKey.size()));
        chain::WriteHold zug(k.kanal);
        ++z.bereit;
        while (z.los == 0 && z.aufhoeren == 0) std::this_thread::yield();
        for (char v = char('a' + nr * 13); z.aufhoeren == 0;) {
            const auto start = Clock::now();
            if (!zug.take().ok()) {
                ++z.abgewiesen;  // the other writer kept the turn past the bound
                continue;
            }
            ++z.zuege;
            v = v == 'z' ? 'a' : char(v + 1);
            const std::string chunk(kC, v);
            for (int i = 1; i <= kChunks; ++i)
                if (!writeBytes(k.kanal, int64_t(k.bloecke[std::size_t(i)] - 1) * 128 + stelle, chunk).ok()) ++z.fehler;
            std::this_thread::sleep_until(start + std::chrono::milliseconds(1));
            zug.release();
        }
        DB_CloseAll();
    }
    std::_Exit(0);
}

void BM_ZweiSchreiberEinLeser(benchmark::State& state) {
    (void)seite();
    Zuege* platz = test::sharedBoard<Zuege>();
    if (platz == nullptr) {
        state.SkipWithError("no shared memory");
        return;
    }
    Zuege& z = *platz;
    const std::vector<pid_t> kinder = bench::forkEach(2, [&](int i) { zugSchreiber(z, i); });
    for (auto _ : state) {
        Apartment::reset();
        Kette k(seite());
        const int32_t kopf = k.bloecke[1];
        bench::awaitReaders(z.bereit, 2);
        z.los = 1;
        std::vector<double> zeiten;
        zeiten.reserve(1 << 20);
        const auto start = Clock::now();
        for (const auto bis = start + kRunFor; Clock::now() < bis;) {
            bool ganz = false;
            const ChainResult r = k.lesen(kopf, zeiten, ganz);
            z.leser.verweigert += r == ChainResult::Abandoned;
            z.leser.zerrissen += r != ChainResult::Abandoned && !ganz;
        }
        const double sekunden = nanos(Clock::now() - start) / 1e9;
        z.aufhoeren = 1;
        state.counters["lesungen/s"] = double(zeiten.size()) / sekunden;
        state.counters["zuege/s"] = double(z.zuege) / sekunden;
        state.counters["lesen_p99_us"] = at(zeiten, 99) / 1e3;
        state.counters["lesen_max_us"] = zeiten.empty() ? 0 : *std::max_element(zeiten.begin(), zeiten.end()) / 1e3;
        state.counters["verweigert"] = double(z.leser.verweigert);
        state.counters["zuege_verweigert"] = double(z.abgewiesen);
        DB_CloseAll();
    }
    z.aufhoeren = 1;
    if (!bench::readersEnded(kinder)) state.SkipWithError("a writing process failed");
    if (z.fehler > 0) state.SkipWithError("a writer's write failed");
    if (z.leser.zerrissen > 0) state.SkipWithError("a read was not one version whole");
    test::unshare(platz);
}
BENCHMARK(BM_ZweiSchreiberEinLeser)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
