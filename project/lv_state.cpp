// The shared bill-of-quantities buffer and the bill's key place.

#include "project/lv_state.h"

#include "base/strings.h"
#include "core/apartment.h"
#include "project/header_fields.h"
#include "layouts/position_layout.h"
#include "layouts/project_header_layout.h"
#include "project/project_state.h"
#include "records/held_count.h"
#include "layouts/uml_layout.h"
#include "records/record_clearing.h"

namespace bau {

namespace {
PerApartment<LVZustand> gZustand;
}

LVZustand::LVZustand()
    : LVSatz(std::size_t(layout::LVSatz::kLength), ' '), UMLSatz(std::size_t(layout::UMLSatz::kLength), '\0') {
    LVSatzLeeren(LVSatz);
}

LVZustand& lvZustand() { return gZustand.get(); }

Record& LVSatz() { return gZustand->LVSatz; }

void lvPufferLeeren() {
    LVZustand& z = gZustand.get();
    LVSatzLeeren(z.LVSatz);
    z.gelesenAus = 0;
    z.gelesenerSchluessel.clear();
    z.UMLGelesen = false;
}

int16_t lvSortiert() {
    return feldInteger(projektZustand().PLVKan, layout::LVKopf::kProjektSatz, layout::LVKopf::kLength,
                       layout::LVKopfProjekt::sortedFlag);
}

KeyPlace lvSchluesselPlatz(const std::string& schluessel) {
    const bool sortiert = !Trim(schluessel).empty() && lvSortiert() == -1;
    return KeyPlace{layout::LVSatz::PNr, layout::LVSatz::kFirstDataRecord, sortiert};
}

int32_t lvAnzahlLesen() {
    ProjektZustand& z = projektZustand();
    if (z.PLVKan.nr == 0) return z.PLVInd = 0;
    DB_GetAnz(z.PLVInd, z.PLVKan);
    // A cursor never walks past the positions the file holds, and in a
    // sorted bill its user hears of a last position a power cut left
    // without its number.
    return heldCount(z.PLVKan, z.PLVInd, "LV:Move", layout::LVSatz::PNr, [] { return lvSortiert() == -1; });
}

}  // namespace bau
