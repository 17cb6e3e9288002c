/*
 * Holds one project state per apartment and forwards the base path and currency decimals to the
 * runtime base, so neither value is kept twice.
 */
#include "project/project_state.h"

#include "base/project_basics.h"
#include "core/apartment.h"

namespace bau {

namespace {
PerApartment<ProjektZustand> gZustand;
}

ProjektZustand& projektZustand() { return gZustand.get(); }

const std::string& AktPrjPfad() { return projektBasis().AktPrjPfad; }
void setAktPrjPfad(const std::string& pfad) { projektBasis().AktPrjPfad = pfad; }
int16_t WaehRu() { return projektBasis().WaehRu; }
void setWaehRu(int16_t value) { projektBasis().WaehRu = value; }

}  // namespace bau
