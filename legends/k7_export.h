#pragma once
// The calculation-sheet export record of the analysis program: one text
// line of 338 characters ended by CR LF per resource line (types "L", "M",
// "G") whose quantity is above 1e-8 in size, written to the file on
// `K7ExportKanal`.
// Numbers are 31-character fixed-point texts (`ZahlFestformat`).
//
// Invariants
// - A record is built whole before it is written: a number that does not
//   fit its field raises 6 and writes nothing.
// - The cost type is looked up by the resource number on the project's
//   resource files as the calculation opened them (resources/resource_files.h);
//   a resource not found, or files not open, gives "0".
//
// `ZahlFestformat` takes a 64-bit integer part and raises 6 when it needs
// more than 15 characters (a 32-bit part overflowed from 2^31, and a cut
// text would be a wrong number). `K7ExportDateiOeffnen` opens (empties) the
// file on a free file number; the next record's place is kept for that open,
// so a record costs one write.

#include "layouts/k7_line.h"

#include <cstdint>
#include <string>

namespace bau {

inline constexpr std::size_t kK7ExportSatzLaenge = 338;

// 15 characters of integer part (sign in front of its digits), ".", 15
// fraction digits (at most 8 significant, zero-filled). 6 when the integer
// part needs more than 15 characters.
std::string ZahlFestformat(double v);

// The record of a line (without CR LF); empty when the line exports nothing.
std::string k7ExportSatz(const K7Zeile& Zeile, double Faktor);
// Writes the record of the line to the file on `K7ExportKanal` (dropped when
// that is 0).
void k7ExportSchreiben(const K7Zeile& Zeile, double Faktor);

// Opens the export on a free file number and sets `K7ExportKanal` to it;
// closes one open before. The records go into a new file beside the target
// (platform/fs/written_beside.h) that replaces it when the export is
// closed; the target holds its old content until then, and for good when
// the export dies or a record could not be written.
void K7ExportDateiOeffnen(const std::string& Pfad);
// Closes the export and puts its file in the target's place; raises when
// that fails (the target then stays as it was).
void K7ExportDateiSchliessen();

}  // namespace bau
