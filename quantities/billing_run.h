#pragma once
// The billing-quantity run: the measured and corrected quantities of the
// chosen measurement sheets summed into the positions of the bill (`ArM`,
// `KArM`), and every position's billed rows linked across sheets into a
// chain through ".PAF" whose head the position keeps (`AbrKopf`).
//
// Invariants
// - The run holds ".PAV" as exclusive writer (103) from its lock test to its
//   end, after proving that the file can be written without writing to it.
// - Heads and sums are kept by position number, never by record number.
//   The positions are updated under one whole-file lock of ".PLV" with field
//   writes of `ArM`, `KArM` and `AbrKopf` into the record that holds the
//   number (records/by_key.h): another user's edit of a position made during
//   the run survives, and another user's insert cannot move sums onto a
//   neighbour. Where a number stands twice, the first record takes the sums.
// - Every way out (the end, a refusal, a failure, an abort) closes the run's
//   own channels and ends its progress display; `ABV.Rechnen` converts all
//   eighteen bounds before it writes any and gives the project its ".PAV"
//   and ".PAF" channels back however the run ended.

#include "records/channels.h"

#include <cstdint>
#include <string>

namespace bau {

// The run; a run type of 10 is rewritten to 0 in the caller's variable.
void AufmassAbrechnen(int16_t& Abrechnungsart);

// The run as `ABV.Rechnen` starts it after storing the settings: the
// project's ".PAV" and ".PAF" channels are closed for it and opened again
// however it ends.
void AufmassLaufen(int16_t& Abrechnungsart);

// Whether a position passes the position filter: -1 passes, 0 not.
// `Mark` and `ZA` are the position record's fields of that name.
int16_t AufmassFilterPruefen(char Mark, int16_t ZA, const std::string& PNr, int16_t PosFilterArt,
                             const std::string& VonPos, const std::string& BisPos, const std::string& Buchstaben,
                             int16_t ZANummer);

// Opens "<project>.PAV" with `Zugriffsmodus` after testing that it can be
// opened shared and written; 0 when it could, -1 after the lock message.
int16_t AufmassDateiSperren(int16_t Zugriffsmodus, Kanal& kanal, int32_t& Anz, bool& KanWasOpen);

}  // namespace bau
