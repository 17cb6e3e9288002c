#pragma once
// Position references: a line of type "R" takes over the calculation of
// another position of the same bill, scaled by its own quantity. The
// referenced sheet is the one last saved in ".PK7" (a sheet being edited
// in `LVK7Zeilen` is not seen); its lines are evaluated with the reference
// line's `Erg` as factor and their sums become the reference line's
// columns. References resolve one level deep: a reference inside a
// referenced sheet gives "RCK-OVER" and adds nothing.
//
// The position is read through `RueckgriffPLVKan`, its sheet through
// `RueckgriffPK7Kan` and `RueckgriffPK7Ind` (ProjektZustand), which the
// project open points at its own channels and the calculation run at the
// run's.

#include "layouts/k7_line.h"

#include <cstdint>
#include <string>

namespace bau {

// `RueckgriffAufloesen`: resolves `Zeile`; `SatzNr` receives the record of
// the referenced position (0 when it does not exist). `Meldung` becomes
// "RCK-OVER" for a nested reference and "RCK-POSFEHLT" for a position that
// does not exist; the line is then unchanged. `RueckgriffTiefe` and
// `AufloesTiefe` are given back on every way out.
void RueckgriffAufloesen(K7Zeile& Zeile, int32_t& SatzNr, std::string& Meldung);

// The BAS number of a `BAS` text: its leading number rounded to an Integer
// (halves to even); 0 for no number or one outside the Integer range.
int16_t basNummer(const K7Zeile& Zeile);

}  // namespace bau
