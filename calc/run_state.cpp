/*
 * Adds the hours and costs of a calculation run to tables indexed directly by code. Both booking
 * functions fetch the calling thread's state, return at once when no run is active, and then
 * either add the amount or note the code as skipped; a cost can also go on to a group total.
 */
#include "calc/run_state.h"

#include "core/apartment.h"

namespace bau {

namespace {

PerApartment<RechenlaufZustand> gZustand;

bool imBereich(int32_t code) { return code >= 0 && code < kCOTabellenGroesse; }

}  // namespace

RechenlaufZustand& rechenlaufZustand() { return gZustand.get(); }

bool rechenlaufAktiv() { return rechenlaufZustand().laeuft; }

void coStundenBuchen(int32_t bas, double stunden) {
    RechenlaufZustand& z = rechenlaufZustand();
    if (!z.CORechenlauf) return;
    // The size test also catches a table still at one element: even code 5 is then noted, not
    // written past the end.
    if (!imBereich(bas) || z.COStunden.size() < std::size_t(kCOTabellenGroesse)) {
        z.uebergangen.insert({'S', bas});
        return;
    }
    z.COStunden[std::size_t(bas)] += stunden;
}

void coKostenBuchen(int32_t kostenart, double betrag) {
    RechenlaufZustand& z = rechenlaufZustand();
    if (!z.CORechenlauf) return;
    if (!imBereich(kostenart) || z.COKosten.size() < std::size_t(kCOTabellenGroesse)) {
        z.uebergangen.insert({'K', kostenart});
        return;
    }
    z.COKosten[std::size_t(kostenart)] += betrag;
    // The cost type already has its amount here; a missing or negative group only skips the group
    // total.
    if (!z.COGruppenSammeln || std::size_t(kostenart) >= z.COKostenGruppe.size()) return;
    const int16_t gruppe = z.COKostenGruppe[std::size_t(kostenart)];
    if (gruppe >= 0 && std::size_t(gruppe) < z.COGruppenKosten.size()) z.COGruppenKosten[std::size_t(gruppe)] += betrag;
}

}  // namespace bau
