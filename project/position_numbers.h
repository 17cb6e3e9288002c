#pragma once
// The position numbers of the bill of quantities ".PLV" (records 41 to
// `LetzterSatz`):
// - `PositionsNummernTabelle`: a per-apartment table of 100,001 entries of
//   14 characters, entry k the number of record 41 + k, so that a long run
//   finds positions without reading the file again. Its entries hold
//   nothing until the first load; freeing it clears them again.
// - `LVPositionEinfuegen`: a new position record at its sorted place or at a
//   place the caller names.
//
// Invariant of the insert: the existence check, the search for the place,
// the shift, the new record and the new `LetzterSatz` all happen under one
// whole-file lock of the caller's channel, so two users inserting at once
// never take the same slot and a record that another user shifts is never
// overwritten. The lock is released before any message box.

#include "core/record.h"
#include "records/channels.h"

#include <cstdint>
#include <string>

namespace bau {

inline constexpr int32_t kPositionsTabelleEintraege = 100001;

// Operations: 0 load (count receives `LetzterSatz`; 0, or -1 when the file
// is missing, too large or cannot be opened), 1 duplicate test (-1 when
// another record than `SatzNr` holds the key), 2 find (`SatzNr` receives
// the record, -1 when found), 3 insert at `SatzNr`, 4 delete at `SatzNr`,
// 5 set, 6 free. Operations 1 and 2 normalise the caller's key to 14
// characters; 3 to 6 take it as it is. Any other operation does nothing.
int16_t PositionsNummernTabelle(int16_t Operation, int32_t& Anz, std::string& Schluessel, int32_t& SatzNr);

// Inserts a position with `Schluessel` (right-trimmed and padded to 14, in
// place) and the kind `Art` through the caller's writable ".PLV" channel,
// whose count `Anz` is updated. Sorted (-1): after the last record, reading
// from the end, whose number (trimmed) is smaller than the key; otherwise at
// `Stelle` (41 in an empty bill); a place beyond `Anz` + 1 inserts nothing.
// An empty key sets `Ergebnis` to 1, an existing one to 2 (and empties key
// and kind), each after its message box. The new record's number, or 0.
// The file name, access mode and `KanWasOpen` name the caller's open; the
// channel stays open and keeps its number.
int32_t LVPositionEinfuegen(const std::string& Dateiname, int16_t Zugriffsmodus, Kanal& kanal, int32_t& Anz,
                            bool& KanWasOpen, int16_t sortiert, std::string& Schluessel, std::string& Art,
                            int32_t Stelle, int16_t& Ergebnis);

// The insert of a key into a sorted bill as the cursor makes it: the sort
// flag is read under the insert's whole-file lock (not sorted: `Ergebnis`
// 3, nothing inserted, no message), and `geschrieben` receives the record
// as written, so the cursor stands on it without reading it back. An empty
// key is reported after the sort flag was found set; otherwise as above.
int32_t LVSortiertEinfuegen(Kanal& kanal, int32_t& Anz, std::string& Schluessel, std::string& Art,
                            int16_t& Ergebnis, Record& geschrieben);

}  // namespace bau
