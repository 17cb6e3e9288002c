// Page legends at the page end, in one run: a document of 20 pages under
// the measurement sheet "Leg_Ambl01P" with its footer, against the same
// document under the one-layout list legend "Leg_K7Rck" and without any
// legend (the preview's own cost). Arg 0: short footer; 1: standard footer.

#include "base/page_legend.h"
#include "base/settings.h"
#include "core/apartment.h"
#include "platform/printer/paginor.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using namespace bau;

constexpr int kSeiten = 20;

void dokument(benchmark::State& state, const std::string& name) {
    Apartment::reset();
    einstellungen().glPPFont = "Arial";
    for (auto _ : state) {
        auto pp = std::make_shared<Paginor_4>();
        PPLegendenCls legende(legendenZustand());
        legende.SetPPReferenz(pp);
        legende.AmblStandFuß = int16_t(state.range(0));
        LegendenZustand& z = legendenZustand();
        z.LegendeAktuell = name;
        z.LegendePar[3] = Variant(int16_t(4));
        z.LegendePar[2] = Variant(int16_t(1));
        z.LegendePar[9] = Variant(int32_t(16000));
        z.LegendePar[10] = Variant(int16_t(2));
        pp->StartDocument(-1, 1, "Aufmass", "H", 0);
        for (int i = 1; i < kSeiten; ++i) pp->NewPage();
        pp->EndDocument();
        benchmark::DoNotOptimize(pp->surface().pageCount());
    }
    state.SetItemsProcessed(state.iterations() * kSeiten);
}

void OhneLegende(benchmark::State& state) { dokument(state, ""); }
void ListenLegendeK7Rck(benchmark::State& state) { dokument(state, "Leg_K7Rck"); }
void AufmassblattMitFuss(benchmark::State& state) { dokument(state, "Leg_Ambl01P"); }

}  // namespace

BENCHMARK(OhneLegende)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(ListenLegendeK7Rck)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(AufmassblattMitFuss)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
