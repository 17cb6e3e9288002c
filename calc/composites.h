#pragma once
// Composite resources: a resource whose record carries its own calculation
// sheet (chain "K" in ".BMF"). A line that uses it receives, besides its own
// cost shares, the totals of that sheet evaluated for the line's quantity;
// the sheet's lines may name composite resources again, down to a depth of
// 7. Also the copy of a resource's chains from the master ".BMF" into the
// project's when a master resource is taken over.
//
// Invariants
// - `AufloesTiefe` (calc/k7_state.h) is back at its value before an expansion on every way
//   out, the limit and a failure included.
// - The stored sheet is never changed by an expansion; the tables it is
//   evaluated in are the expansion's own.
// - A copied chain shares no block with the master's; a chain that yields
//   nothing leaves the head 0 (never a block number of the master's file).

#include "layouts/k7_line.h"
#include "records/channels.h"

#include <cstdint>
#include <string>

namespace bau {

inline constexpr int16_t kMaxAufloesTiefe = 7;

// Adds the totals of the sheet at `Kopf` in the side file on `Kanal`,
// evaluated with the using line's `Erg` as factor, into the using line.
// `Meldung` "AKT-OVER" when the depth limit stopped it.
void BMKalkulationAufloesen(int16_t& Aktion, const Kanal& kanal, int32_t Kopf, K7Zeile& Zeile,
                            std::string& Meldung);

// Copies the chain of kind `Art` at `Kopf` from the master ".BMF" to new
// blocks of the project's ".BMF" under `Schluessel`; `Kopf` becomes the
// copy's head, 0 when nothing was copied. A head below 1 is left alone.
void BMFolgedatenKopieren(int32_t& Kopf, const std::string& Art, const std::string& Schluessel);

}  // namespace bau
