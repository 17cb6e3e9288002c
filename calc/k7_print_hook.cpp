/*
 * Keeps a shared default print hook and one for each apartment; a call prefers the apartment's own
 * and does nothing when both are empty.
 */
#include "calc/k7_print_hook.h"

#include "calc/k7_state.h"
#include "core/apartment.h"

namespace bau {

namespace {

K7ZeileDruckenHook& vorgabe() {
    // Built on first use, so a registration during start-up finds it ready whatever the
    // initialisation order.
    static K7ZeileDruckenHook hook;
    return hook;
}

PerApartment<K7ZeileDruckenHook> gHook;

}  // namespace

void setK7ZeileDruckenVorgabe(K7ZeileDruckenHook hook) { vorgabe() = std::move(hook); }
void setK7ZeileDrucken(K7ZeileDruckenHook hook) { gHook.get() = std::move(hook); }

void k7ZeileDruckenAufrufen(K7Zeile& Zeile, double Faktor) {
    const K7ZeileDruckenHook& eigener = *gHook;
    const K7ZeileDruckenHook& hook = eigener ? eigener : vorgabe();
    if (hook) hook(Zeile, Faktor, k7Rechenzustand().RueckgriffTiefe);
}

}  // namespace bau
