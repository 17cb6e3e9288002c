#pragma once
// The file sort: a range of fixed-length records of a file sorted in place
// by a substring of each record, with the file held against other writers
// for the whole sort.
//
// Invariants
// - The order is that of the server's Shell sort (base/shell_sort.h) on
//   both paths, in memory for files below 1 MiB and keyed on disk above, so
//   equal keys end in the same order whichever path a file takes. Either
//   way each key is extracted once and the order found on the keys alone.
// - Whenever the sort stops (done, given up after an input/output error,
//   or killed), every record of the range is present exactly once, for
//   the next user at the latest. The range is read whole and written back
//   in pieces of 64 KiB (pieces that keep their records are not written);
//   before the first piece the sort notes the range's records and the
//   order beside the file (records/sort_note.h), and clears the note after
//   the last. A note a killed process left is undone by the next opener of
//   the record layer (or, where the file is no data file, the next sort);
//   when the user gives up on a failed step the sort undoes it at once.
//   A range above 256 MiB is not held in memory: its records are taken
//   from the note.
// - A failed step asks the user through the input/output error dialog
//   (Abbrechen, Wiederholen); Abbrechen ends the sort with `Letzter` -1.

#include <cstdint>
#include <string>

namespace bau {

// Files of this length and more are sorted on disk.
inline constexpr int64_t kSortInMemoryBelow = int64_t{1} << 20;

// Sorts records `Erster` to `Letzter` of `Pfad` (record r at bytes
// (r - 1) * `Satzlaenge` + 1 ...) by Mid(record, `Start`, `Laenge`), trimmed
// by `Trimmen` ("L", "R", "B"), ascending unless `Richtung` < 0. The range
// is brought within the file and written back; `Letzter` is -1 when the user
// gave up after an input/output error.
void DB_ShellSort(const std::string& Pfad, int16_t Satzlaenge, int32_t& Erster, int32_t& Letzter, int32_t Start,
                  int16_t Laenge, int16_t Richtung, const std::string& Trimmen);
// The same for a file whose name the server made itself (the print list in
// the temporary folder): opened without following a link, and refused when
// the name no longer leads to a regular file of one name.
void sortRecordFile(const std::string& Pfad, int16_t Satzlaenge, int32_t& Erster, int32_t& Letzter, int32_t Start,
                    int16_t Laenge, int16_t Richtung, const std::string& Trimmen, bool ownName);

}  // namespace bau
