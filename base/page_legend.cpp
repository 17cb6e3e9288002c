#include "base/page_legend.h"

#include "core/apartment.h"

namespace bau {

namespace {
PerApartment<LegendenZustand> g_legenden;
}

LegendenZustand& legendenZustand() { return g_legenden.get(); }

PPLegendenCls::~PPLegendenCls() {
    zustand_.LegendeAktuell.clear();
    for (std::size_t i = 1; i <= 10; ++i) zustand_.LegendePar[i] = Variant();
}

void legendeAnlegen() {
    // Taken out of its place first: dropping the old drawer clears the
    // legend state, which the new one must find as it is.
    std::unique_ptr<PPLegendenCls> alt = std::move(legendenZustand().LegendeObjekt);
    alt.reset();
    legendenZustand().LegendeObjekt = std::make_unique<PPLegendenCls>(legendenZustand());
}

void legendeFreigeben() {
    std::unique_ptr<PPLegendenCls> alt = std::move(legendenZustand().LegendeObjekt);
}

}  // namespace bau
