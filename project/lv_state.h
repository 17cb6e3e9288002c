#pragma once
// The bill-of-quantities state every `LV` object of an apartment shares:
// the position record `LVSatz` that the last move of any object read, and
// where it was read from; and the apportionment record `UMLSatz` of that
// position with its flag `UMLGelesen` (uml.h).
//
// Invariants
// - `gelesenAus` and `gelesenerSchluessel` name the record and the key the
//   buffer was read from (0 and "" for a cleared buffer). An object writes
//   the buffer only when they are its own current record and key, so one
//   object's move can never make another's `DBPut` write a foreign position.
// - The record number is a hint: another user's insert or delete shifts the
//   file. Writes and deletes find the record by its key under the
//   whole-file lock (records/by_key.h) and update the number.
// - The calculation-sheet table and the apportionment record belong to the
//   position in the buffer; every move that reads a record marks both as not
//   loaded.

#include "core/record.h"
#include "records/by_key.h"

#include <cstdint>
#include <string>

namespace bau {

struct LVZustand {
    Record LVSatz;
    int32_t gelesenAus = 0;
    std::string gelesenerSchluessel;
    Record UMLSatz;
    bool UMLGelesen = false;
    LVZustand();
};

LVZustand& lvZustand();
// The shared position record, for `KALK`, `UML` and the other readers of
// the current position.
Record& LVSatz();

// Clears the buffer (`LVSatzLeeren`) and forgets where it came from.
void lvPufferLeeren();

// Where the position number lies in ".PLV" and whether the bill is kept
// sorted by it (the sort flag of header record 2). A blank key is looked
// for by a scan, because such lines are no sorted entries and may repeat.
KeyPlace lvSchluesselPlatz(const std::string& schluessel);
// -1 when the bill is kept sorted by position number.
int16_t lvSortiert();
// `LetzterSatz` of ".PLV" read afresh from the header (another user may have
// inserted or deleted), kept in `ProjektZustand`. 0 without an open bill.
int32_t lvAnzahlLesen();

}  // namespace bau
