// The billing-quantity run over a generated project of 10,000 positions and
// 1,000 measurement sheets of 50 rows (formula re-evaluation off, add mode
// so that every run changes every position), against plainly reading
// ".PAV", ".PAF" and ".PLV" once and writing the bytes the run changes: the
// 50,000 billed rows in their blocks and `ArM`, `KArM`, `AbrKopf` of every
// position. And the parts of the run, to see where its time goes. Compare
// the times in one run.

#include "bench/billing_project.h"
#include "layouts/measurement_layout.h"
#include "layouts/position_layout.h"
#include "platform/fs/file_system.h"
#include "platform/utility/number_images.h"
#include "quantities/billing_internal.h"
#include "quantities/billing_run.h"
#include "records/chain_packers.h"

#include <benchmark/benchmark.h>

#include <span>
#include <vector>

namespace {

using namespace bau;
using bench::folder;
namespace P = layout::LVSatz;
namespace S = layout::ABVSatz;

constexpr int kPositionen = 10000;
constexpr int kBlaetter = 1000;
constexpr int kZeilen = 50;

using bench::nummer;

bench::BillingProject& projekt() {
    static bench::BillingProject p = bench::billingProject("ABR", kPositionen, kBlaetter, kZeilen);
    return p;
}

void BM_Abrechnungslauf(benchmark::State& state) {
    (void)projekt();
    for (auto _ : state) {
        int16_t art = 0;
        AufmassLaufen(art);
    }
    // The quantity of the first position, as a check that the run did its work.
    std::string satz;
    (void)readRecord(projektZustand().PLVKan, P::kFirstDataRecord, satz, P::kLength);
    state.counters["ArM"] = Record(satz).dbl(P::ArM.pos);
}
BENCHMARK(BM_Abrechnungslauf)->Unit(benchmark::kMillisecond);

// The three files read once whole, the billed rows and the positions'
// three fields written where they lie.
void BM_AbrechnungLesenUndSchreiben(benchmark::State& state) {
    bench::BillingProject& p = projekt();
    const std::string basis = AktPrjPfad();
    for (auto _ : state) {
        std::unique_ptr<File> pav, paf, plv;
        const OpenMode rw{Access::readWrite, false, Share::denyNone};
        (void)fileSystem().open(basis + ".PAV", rw, pav);
        (void)fileSystem().open(basis + ".PAF", rw, paf);
        (void)fileSystem().open(basis + ".PLV", rw, plv);
        std::string inhalt;
        std::size_t gelesen = 0;
        for (File* f : {pav.get(), paf.get(), plv.get()}) {
            int64_t laenge = 0;
            (void)f->size(laenge);
            inhalt.assign(std::size_t(laenge), '\0');
            (void)f->readAt(0, std::span<char>(inhalt), gelesen);
            benchmark::DoNotOptimize(inhalt.data());
        }
        const std::string zeile(109, '\0');
        for (int32_t b : p.zeilenBloecke) (void)paf->writeAt(int64_t(b) * 128 - 109, zeile.substr(0, 109));
        const std::string mengen = util::MKD(1) + util::MKD(2), kopf = util::MKL(3);
        for (int i = 0; i < kPositionen; ++i) {
            const int64_t satz = int64_t(P::kFirstDataRecord - 1 + i) * P::kLength;
            (void)plv->writeAt(satz + P::ArM.pos - 1, mengen);
            (void)plv->writeAt(satz + P::Res278.pos - 1, kopf);
        }
    }
}
BENCHMARK(BM_AbrechnungLesenUndSchreiben)->Unit(benchmark::kMillisecond);

// Parts of the run: the positions read by number, and their update under
// the bill's lock.
void BM_AbrechnungPositionen(benchmark::State& state) {
    (void)projekt();
    const ProjektZustand& z = projektZustand();
    for (auto _ : state) {
        abrechnung::Positionen pos = abrechnung::positionenLesen(z.PLVKan, z.PLVInd);
        for (auto& [nr, p] : pos) p.A += 1;
        abrechnung::positionenSchreiben(z.PLVKan, pos, true);
    }
}
BENCHMARK(BM_AbrechnungPositionen)->Unit(benchmark::kMillisecond);

// Parts of the run: the rows of every sheet read through their chains.
void BM_AbrechnungBlaetterLesen(benchmark::State& state) {
    (void)projekt();
    ProjektZustand& z = projektZustand();
    std::vector<ABFZeile> zeilen(std::size_t(kABFLastRow) + 1);
    std::vector<int32_t> bloecke(std::size_t(kABFLastRow) + 2, 0);
    for (auto _ : state) {
        for (int b = 0; b < kBlaetter; ++b) {
            std::string satz;
            (void)readRecord(z.PAVKan, S::kFirstDataRecord + b, satz, S::kLength);
            std::fill(bloecke.begin(), bloecke.end(), 0);
            bloecke[1] = Record(satz).int32(S::FKopf.pos);
            int16_t n = 0, k = 0;
            std::string bits;
            (void)DB_FolgeABF(folgemodus::kLesen, "F", nummer("B", b) + "  ", z.PAFKan, z.PAFInd, zeilen, bloecke, n,
                              bits, k);
            benchmark::DoNotOptimize(n);
        }
    }
}
BENCHMARK(BM_AbrechnungBlaetterLesen)->Unit(benchmark::kMillisecond);

}  // namespace
