#pragma once
// The global calculation variables of the open project as the formula
// interpreter sees them: `GlobVarTabelle`, one per apartment.
//
// Invariants:
// - No table is loaded at the start of an apartment (`GlobVarAnzahl` gives
//   -1); the project's open loads it, its close empties it.
// - Row 1 of a loaded table is the predefined row "&LvMg".
// - While the loaded flag is set, "&" may stand in a formula; while the "&"
//   admission flag is set too, an assignment may define a name with "&".
// - Names are kept as written and compared in upper case.
// - The rows are stored in the project's ".PK7" as the chain "V" (chunks of
//   117 characters: the 40-character line, the 8-byte Double, NUL filler),
//   whose head stands in bytes 301-304 of ".PLV" record 4; the predefined
//   row is never stored. The block list of the last read is kept per
//   apartment, so a write after it rewrites the chain over the same blocks.
// - The project's open and close reach the table through the hooks of
//   project/global_variables_hook.h (`GlobVarTabelleLeeren` is declared
//   there); this folder registers them as every apartment's defaults.

#include "core/fixed_text.h"
#include "project/global_variables_hook.h"
#include "records/channels.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bau {

// One global variable: the line as written and its value when last written.
struct GlobVarZeile {
    FixedText<40> text = FixedText<40>::filled(' ');
    double wert = 0;
};

struct GlobVarTabelleState {
    std::vector<std::string> namen;   // text before the first "=", trimmed, as written
    std::vector<std::string> texte;   // the 40-character lines
    std::vector<double> werte;
    bool geladen = false;
    bool zuweisungErlaubt = false;
    std::vector<int32_t> bloecke;     // block list of the "V" chain as last read
};

// The predefined rows: one, "&LvMg", always row 1 and never stored.
inline constexpr int16_t kVordefinierteZeilen = 1;
// Rows a project's table holds at most, the predefined one included.
inline constexpr int16_t kMaxGlobVarZeilen = 100;

GlobVarTabelleState& globVarTabelle();

// Loads the rows (numbered from 1 in the caller's table, here from index 0)
// and sets the loaded flag. The second argument is not used.
void GlobVarTabelleLaden(const std::vector<GlobVarZeile>& zeilen, int16_t nachkomma = 0);
// Copies of the texts and values; leaves the arguments alone when no table is
// loaded.
void GlobVarTabelleHolen(std::vector<std::string>& texte, std::vector<double>& werte);
// Rows in the table, -1 when none is loaded.
int16_t GlobVarAnzahl();
// (`GlobVarTabelleLeeren`, through the project's hook: drops every row and
// clears the loaded flag; the admission flag stays.)
void GlobVarGeladenSetzen(bool geladen);
void GlobVarZuweisungErlauben(bool erlaubt);

// The rows of the project: the predefined row, then the stored ones. Fills
// the apartment's block list.
void GlobVarLesen(const Kanal& plv, const Kanal& pk7, int32_t& pk7Anz, std::vector<GlobVarZeile>& zeilen);
// Stores the rows behind the predefined one as the chain "V" and its head in
// ".PLV" record 4; drops the block list. A chain write that was abandoned
// leaves the old head in place.
void GlobVarSchreiben(const Kanal& plv, const Kanal& pk7, int32_t& pk7Anz, const std::vector<GlobVarZeile>& zeilen);
// The "&" names a formula line uses (comment and remarks left out); one entry
// per "&" of the line, the ones no name was found for left empty.
void GlobVarVerweiseListen(const std::string& zeile, std::vector<std::string>& namen);

// Hands the table to the host's display window; the server holds no such
// window, so there is nothing to show them in.
void GlobVarAnzeigen();

// The value of a global variable whose name in upper case is `name`; false
// when no table is loaded or no row has that name.
bool globVarWert(std::string_view name, double& wert);

}  // namespace bau
