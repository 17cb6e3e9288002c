/*
 * Holds one evaluation state for each apartment and hands it out by reference, so callers change
 * it in place.
 */
#include "calc/k7_state.h"

#include "core/apartment.h"

namespace bau {

namespace {
PerApartment<K7Rechenzustand> gZustand;
}

K7Rechenzustand& k7Rechenzustand() { return gZustand.get(); }

void RueckgriffTiefeSetzen(int16_t n) { gZustand->RueckgriffTiefe = n; }

void K7RechenlaufAktivSetzen(bool aktiv) { gZustand->K7RechenlaufAktiv = aktiv; }

}  // namespace bau
