#include "base/legend_procedures.h"

#include "core/apartment.h"

namespace bau {

namespace {

// Filled once at load time by legends/, read by every apartment.
LegendenProzeduren& vorgabe() {
    static LegendenProzeduren tabelle;
    return tabelle;
}

PerApartment<std::shared_ptr<const LegendenProzeduren>> gTabelle;

}  // namespace

void legendenProzedurEintragen(LegendenProzedur p, LegendenProzedurFn fn) { vorgabe()[p] = std::move(fn); }

LegendenProzeduren legendenProzedurenVorgabe() { return vorgabe(); }

void setLegendenProzeduren(std::shared_ptr<const LegendenProzeduren> tabelle) { gTabelle.get() = std::move(tabelle); }

const LegendenProzeduren& legendenProzeduren() {
    const auto& eigene = gTabelle.get();
    return eigene ? *eigene : vorgabe();
}

}  // namespace bau
