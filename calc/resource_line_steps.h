#pragma once
// Inside the resource-line routines: the steps they share (lookup and
// take-over, the cost rule of each kind, the pass). Not for other callers.

#include "layouts/k7_line.h"
#include "calc/resource_kinds.h"

#include <cstdint>
#include <string>

namespace bau::bmzeile {

// Where the lookup found the resource.
struct Fund {
    bool gefunden = false;  // the kind's shared record holds the resource
    bool ausStamm = false;  // it is the master's record (action 8, no take-over)
    int32_t eintrag = 0;    // its entry in the kind's quantity list (0: none)
};

// The search for a resource line's record: quantity list, project file by
// key, master file with take-over (none with action 8), list entry.
Fund suchen(const BMArt& art, const std::string& nr, int16_t aktion);

// Takes the master record at `stammPos` over into the project as `nr`; the
// kind's shared record holds the project's record afterwards. The position
// of the project record, 0 when there is none.
int32_t uebernehmen(const BMArt& art, const std::string& nr, int32_t stammPos);

// The cost rule of the kind, applied once the record is found.
void kostenregel(const BMArt& art, K7Zeile& zeile, double faktor, std::string& meldung, int32_t eintrag);

// The cost-share pattern: each share s of the kind (index into
// `KoAnteilSpalte`) with its unit amount, times `Erg` and the factor, into
// cost and price columns; surcharges of the record in `satz`.
struct Anteil {
    int spalteIndex;
    double betrag;
};
void kostenAnteile(K7Zeile& zeile, double faktor, const Record& satz, const Anteil* anteile, int n);

// Equipment: the type letter of its device kind is "L", so its own sheet
// is expanded.
bool geraetMitKalkulation(Record& satz);

// The quantity a line adds to its entry (main or second sum).
void mengeAddieren(int32_t eintrag, char kind, double menge);

// The pass codes of the quantity list; true when `aktion` is one for `kind`.
bool istPass(char kind, int16_t aktion);
void pass(const BMArt& art, int16_t aktion);

}  // namespace bau::bmzeile
