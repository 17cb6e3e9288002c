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

#include "core/fixed_text.h"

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
};

GlobVarTabelleState& globVarTabelle();

// Loads the rows (numbered from 1 in the caller's table, here from index 0)
// and sets the loaded flag. The second argument is not used.
void GlobVarTabelleLaden(const std::vector<GlobVarZeile>& zeilen, int16_t nachkomma = 0);
// Copies of the texts and values; leaves the arguments alone when no table is
// loaded.
void GlobVarTabelleHolen(std::vector<std::string>& texte, std::vector<double>& werte);
// Rows in the table, -1 when none is loaded.
int16_t GlobVarAnzahl();
// Drops every row and clears the loaded flag; the admission flag stays.
void GlobVarTabelleLeeren();
void GlobVarGeladenSetzen(bool geladen);
void GlobVarZuweisungErlauben(bool erlaubt);

// The value of a global variable whose name in upper case is `name`; false
// when no table is loaded or no row has that name.
bool globVarWert(std::string_view name, double& wert);

}  // namespace bau
