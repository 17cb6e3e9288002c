// The cost-type table of cost controlling.

#include "quantities/controlling_koa.h"

#include "calc/calc_run.h"
#include "layouts/controlling_layout.h"

namespace bau {

namespace {
namespace E = layout::COEintrag;
}  // namespace

CO_KOA::CO_KOA() : COTabelle("CO_KOA") {}

void CO_KOA::DBOpen() { laden(controlling::kKostenarten); }

int16_t CO_KOA::Nr() const { return zahl16(E::nummer); }
std::string CO_KOA::Bez() const { return text(E::bezeichnung); }
Variant CO_KOA::Gruppenzuordnung() const { return Variant(text(E::gruppenzuordnung)); }
double CO_KOA::Soll_Kosten() const { return zahl(E::soll); }
double CO_KOA::Ist_Kosten() const { return zahl(E::ist); }
Variant CO_KOA::Kontonummer() const { return Variant(text(E::kontonummer)); }

void CO_KOA::Rechnen(int16_t& MengenBasis, std::string& VonPos, std::string& BisPos) {
    if (MengenBasis >= 0 && MengenBasis <= 7) {
        Variant ergebnis;
        // The run's result is not used here; the new targets reach the client through the reload
        // below.
        K7Rechenlauf(int16_t(100 + MengenBasis), Variant::missing(), Variant::missing(), ergebnis, VonPos, BisPos);
    }
    // Stands outside the range check, so a basis of 8 skips the run but still reloads. The reload
    // leaves `Rec` as it was, so the client stays on the same place in the chain, which need not
    // be the same cost type.
    DBOpen();
}

}  // namespace bau
