#pragma once
// The line stores of the calculation sheets and their load and save.
//
// A line store (`K7Zeilen`) is a line table of elements 0 to 500 (element 0
// the totals line `Summenzeile`, lines 1 to the count), the block list of
// its stored "K" chain (elements 0 to 501, element 1 the head), the line
// count and the current line of its cursor (0 = none). Each apartment has
// five: `LVK7Zeilen` (the sheet of the current position, loaded lazily by
// `KALK`), and `BMLK7Zeilen`, `BMMK7Zeilen`, `BMGK7Zeilen`, `BMAK7Zeilen`
// (the sheet of the current resource of each kind, loaded by the move of
// its record class).
//
// Invariants
// - The table always has 501 elements and the block list 502; a load
//   re-dimensions both before it reads.
// - The totals line holds the sums of the evaluated lines: every amount
//   enters it through the line evaluator, which takes the line's old
//   amounts out first; a line removed or cleared by a cursor is taken out
//   as well (k7_line_cursor.h).
// - `LVK7Zeilen` holds the lines of the position in the shared position
//   record only while `K7Gelesen` is set. Who the lines of a store belong
//   to is kept by the owner record of resources/line_store_owner.h ("LV"
//   and the resource kinds): a store is saved only for its owner.
// - A save rewrites the blocks of the block list in place and appends
//   blocks for further lines; blocks are never given back.

#include "layouts/k7_line.h"
#include "records/follow_chain.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bau {

struct K7Zeilen {
    std::vector<K7Zeile> zeilen = std::vector<K7Zeile>(kK7TableSize);
    std::vector<int32_t> bloecke = std::vector<int32_t>(kK7BlockListLast + 1, 0);
    int16_t anzahl = 0;
    int16_t aktuell = 0;  // current line of the cursor, 0 = none

    // Every line blank, the block list 0, no lines, no current line.
    void neu();
};

// The apartment's stores.
K7Zeilen& LVK7Zeilen();
K7Zeilen& BMLK7Zeilen();
K7Zeilen& BMMK7Zeilen();
K7Zeilen& BMGK7Zeilen();
K7Zeilen& BMAK7Zeilen();
// The store of a resource kind "L", "M", "G" or "A"; any other raises 5.
K7Zeilen& k7Speicher(char art);

// `K7Gelesen`: `LVK7Zeilen` holds the lines of the current position.
bool& K7Gelesen();
// The load generation `KALK` took when it claimed `LVK7Zeilen` for the
// current position (line_store_owner.h).
uint64_t& lvK7Generation();

// `K7ZeilenLaden`: re-dimensions the table and the block list, reads the
// "K" chain at `Kopf` (nothing when it is below 2) from ".BMF" (kinds "L",
// "M", "G", "A") or ".PK7" (kind "LV") with the owner key `Schluessel`
// (blank-padded or cut to its 15 characters), and
// evaluates every line whose `BNr` is not blank, so the totals line holds
// the sums. A broken chain leaves the lines read so far (the chain routine
// has told the user).
ChainResult K7ZeilenLaden(int32_t Kopf, int16_t& Anzahl, std::vector<K7Zeile>& Tabelle,
                          std::vector<int32_t>& Bloecke, std::string_view Art, const std::string& Schluessel);

// `K7ZeilenSpeichern`: writes lines 1 to `Anzahl` as the "K" chain of the
// block list into the file of the kind; `Kopf` receives block-list element
// 1 (0 without lines: nothing is written). The caller keeps its old head
// unless the result is Complete. A kind other than "L", "M", "G", "A",
// "LV" writes nothing and leaves `Kopf`.
ChainResult K7ZeilenSpeichern(int32_t& Kopf, int16_t Anzahl, std::vector<K7Zeile>& Tabelle,
                              std::vector<int32_t>& Bloecke, std::string_view Art, const std::string& Schluessel);

}  // namespace bau
