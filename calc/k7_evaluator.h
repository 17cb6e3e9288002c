#pragma once
// `K7ZeileAuswerten`, the K7 line evaluator: the one place where a line's
// amounts enter its sheet. It takes the line's old amounts out of the
// totals line (element 0 of the same table), lets the routine of the line's
// type letter compute the new ones, shows a message when the line cannot be
// resolved, rounds the cost and price columns 1 to `PaCounter` to
// `K7Nachkomma` decimals (with 0.5001, not the general 0.500001), builds
// column 0 and adds the line back into the totals. It does not evaluate the
// line's formula: `Erg` is expected to be current.
//
// Type letters: "L", "M", "G", "A" resource lines (the resource-line rule
// below), "R" a reference to another position (position_references.h),
// "T", "Z", "#", "I", "E" lines without costs that pass through rounding and
// totals; any other letter, blank included, adds nothing.
//
// Messages (title 780, exclamation), none while the calculation run is
// active (`K7RechenlaufAktiv`): 17050 a composite resource nested too deep
// ("AKT-OVER": the line is emptied, its own amounts stay and are added),
// 17056 a referenced position that does not exist ("RCK-POSFEHLT"), 17060
// any other failure text of the line routine (a missing resource). A line
// that fails is not rounded and not added; its `Meldung` stays set.

#include "layouts/k7_line.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace bau {

// The resource-line rule (`BMZeileRechnenL`, `…M`, `…G`, `…A`), called by the
// evaluator for a line of type letter `Art` ("L", "M", "G" or "A") whose
// number (columns 2 to 15 of `BNr`) is not blank, after it has taken the
// line's old amounts out of the totals and set the line's `Ko`, `Pr`
// (columns 0 to `PaCounter`), `PrHr`, `BPr` and `BKo` to 0, `Txt` and `EH`
// to blanks and `Meldung` to "". For "A" on a top-level line the evaluator
// sets `AufloesTiefe` (k7_state.h) to 0 before the call.
// The rule fills `Txt` and `EH` from the resource and adds its shares times
// `Erg` times `Faktor` into `Ko`, `Pr`, `PrHr`, `BPr` and `BKo` (unrounded:
// the evaluator rounds the columns 1 to `PaCounter` and builds column 0 as
// what the rule put there plus the rounded columns). It sets `Meldung` to
// the letter and number when the resource exists neither in the project nor
// in the master data (the evaluator then shows 17060), or to "AKT-OVER"
// from a composite expansion nested too deep. `Aktion` is the evaluator's
// action, handed on unchanged.
using BMZeileRechnenRegel =
    std::function<void(char Art, int16_t Aktion, K7Zeile& Zeile, double Faktor, std::string& Meldung)>;

// The rule of every apartment that sets none of its own; set once at
// start-up by a namespace-scope registration of the resource-line code.
void setBMZeileRechnenVorgabe(BMZeileRechnenRegel regel);
// The rule of the calling apartment (tests); an empty one goes back to the
// default.
void setBMZeileRechnen(BMZeileRechnenRegel regel);

// Without any rule a resource line adds nothing and shows nothing.
void K7ZeileAuswerten(int16_t Aktion, bool Oberste, std::span<K7Zeile> Tabelle, int Index, double Faktor,
                      std::string& Meldung);

// The first part of `K7ZeileAuswerten` alone: the line's amounts (`Ko`, `Pr` of
// columns 0 to `PaCounter`, `PrHr`, `BPr`, `BKo`) leave the totals line and
// become 0. For a line a cursor clears or deletes.
void k7ZeileHerausnehmen(std::span<K7Zeile> Tabelle, int Index);

// Int(x · 10^d + 0.5001) / 10^d, the evaluator's rounding of a column.
double k7Runden(double x, int nachkomma);

// The cost columns in use, `PaCounter` of the open project held to 1..4.
int k7Spalten();
// The evaluator's decimals, `K7Nachkomma` of the open project.
int k7Nachkomma();

}  // namespace bau
