#pragma once
// The calculation run `K7Rechenlauf`: walks the positions of the open
// project's bill in a range of position numbers and evaluates each stored
// sheet once more, weighted with one quantity of the position. Resource
// lines book hours by BAS number and costs by cost type, and add their
// quantities to the resource-quantity lists; at the end the quantities go
// into the project's resource records and the hours and costs into the
// controlling chains of ".PK7" (modes 100 to 107), or the hours into an
// export file (modes 2 and 3). Lines that cannot be resolved are listed in
// a report (the temporary print list), which the user may print.
//
// Invariants
// - One run per apartment at a time: a call while a run is in progress (a
//   client call made while the run lets window messages run) is refused
//   and changes nothing; so is a project close or open meanwhile.
// - Whatever way a run ends (normally, by the abort request, or by a
//   failure of a file), everything it set up is given back: its channels
//   and the export file are closed, the resource file set and the
//   reference channels are as they were before, the tables are emptied,
//   the evaluator shows its messages again and the report is discarded.
//   Only a run that got to its end writes the results.
// - A sheet is read block by block and never past the end of ".PK7": a
//   next block outside the file, or more than 500 lines, ends the sheet
//   and the position is listed in the report.
// - Progress goes to the host form's status bar: the position record every
//   10 records.

#include "base/variant.h"
#include "core/record.h"
#include "records/channels.h"

#include <cstdint>
#include <functional>
#include <string>

namespace bau {

// Modes: 100 to 107 the quantity basis of the controlling tables (100 `LvM`
// with the "W"/"E" rule, 101-104 `Pm1`-`Pm4`, 105 the apportionment record's
// quantity, 106 `ArM`, 107 `ArM` + `KArM`), 2 and 3 the hours export into
// `Exportdatei`. `Ergebnis` is -1 when the resource file set cannot be
// opened (or a run is already in progress), else left alone. `VonPos` and
// `BisPos` come back normalised (14 characters, an open end completed,
// swapped when given the wrong way round).
void K7Rechenlauf(int16_t Modus, const Variant& Exportdatei, const Variant& Frei, Variant& Ergebnis,
                  std::string& VonPos, std::string& BisPos);

// The quantity of a position for a mode (any code but 101 to 107 the rule
// of 100); `umlKanal` reads the apportionment record for 105.
double MengenBasisWert(int16_t Code, const Record& Position, const Kanal& umlKanal);

// Where the run lets waiting window messages run, after each position; by
// default the keys posted to the active form. A host (or a test) may put
// its own message loop here for its apartment.
void setRechenlaufEreignisse(std::function<void()> ereignisse);

// The lines of the last run's report, as listed ("<key>|<text>"); kept
// until the next run starts.
const std::vector<std::string>& rechenlaufBericht();

}  // namespace bau
