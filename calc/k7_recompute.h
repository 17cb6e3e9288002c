#pragma once
// `K7ZeilenRechnen`: recomputes a whole sheet in place. The formula
// variables are emptied, then the lines are taken strictly in table order:
// a formula line ("#") is evaluated as an assignment, so its variable
// serves the lines below it only; a resource line's formula gives its
// quantity; every line then goes through the line evaluator. Reference
// lines keep the quantity they were stored with.
//
// The totals line is rebuilt from zero, the line amounts `BPr` and `BKo`
// included (each line's are cleared before it is evaluated), so sums a
// line left behind can never survive a recompute.

#include "layouts/k7_line.h"

#include <cstdint>
#include <span>

namespace bau {

void K7ZeilenRechnen(std::span<K7Zeile> Tabelle, int16_t Anzahl);

}  // namespace bau
