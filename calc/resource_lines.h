#pragma once
// Resource lines: the lines of a calculation sheet whose type letter is
// "L" (labour), "M" (material), "G" (equipment) or "A" (the fourth kind).
// One routine per kind finds the resource (through the resource-quantity
// list, then the project file by key, then the master file, from which it
// is taken over into the project), gives the line its unit and text, adds
// the resource's cost shares times the line's quantity into the line's
// columns, adds the quantity to the list of its kind, books into the
// controlling tables while the calculation run is active, and expands the
// resource's own sheet when it has one. Called with the pass codes (-1, 3 to
// 7, 9, and 10 for labour) the same routines run the resource-quantity pass.
//
// Invariants
// - A found resource stands in the shared record of its kind (`BMLSatz`
//   ...); the list's record number of it is checked against the record's
//   key on every use and repaired when another user moved the record.
// - A take-over writes the new project record by its key, after its chains
//   were copied; when another user inserted the same number meanwhile, that
//   record is used and nothing is written.
// - Nothing is rounded here; the line evaluator rounds the columns.
// - The action code comes back as it was given.

#include "layouts/k7_line.h"

#include <cstdint>
#include <string>

namespace bau {

void BMZeileRechnenL(int16_t& Aktion, K7Zeile& Zeile, double Faktor, std::string& Meldung);
void BMZeileRechnenM(int16_t& Aktion, K7Zeile& Zeile, double Faktor, std::string& Meldung);
void BMZeileRechnenG(int16_t& Aktion, K7Zeile& Zeile, double Faktor, std::string& Meldung);
void BMZeileRechnenA(int16_t& Aktion, K7Zeile& Zeile, double Faktor, std::string& Meldung);

// The routine of a kind letter; any other letter does nothing.
void BMZeileRechnen(char kind, int16_t& Aktion, K7Zeile& Zeile, double Faktor, std::string& Meldung);

// `BMPreisDezimalen`: the decimals of resource prices from the header of the
// project's ".BML", 2 to 4 (any other value counts as 2).
int16_t BMPreisDezimalen();

}  // namespace bau
