#pragma once
// The apartment's sheet cursor state behind `ABV` (measurement_sheets.h),
// shared by its cursor and write routines.

#include "core/record.h"
#include "layouts/measurement_layout.h"
#include "records/by_key.h"
#include "records/channels.h"

#include <cstdint>
#include <string>

namespace bau::abv {

struct Zustand {
    Record buffer{std::size_t(layout::ABVSatz::kLength), '\0'};
    int32_t R = 0;
    std::string key;   // number of the sheet read, "" for none
    Kanal projekt;     // the ".PLV" channel of the project open the sheet was read under
};

Zustand& zustand();

// The project's ".PAV" channel, checked to hold 128-byte records.
const Kanal& kanal(const char* source);
// The count from the header of ".PAV" (kept in the project state).
int32_t anzahl(const char* source);
KeyPlace platz();

// `ABVSatzLeeren`: every byte NUL.
void leeren();
// The sheet cursor stands on no sheet: buffer cleared, `nr` reported.
void keinBlatt(int32_t nr, const char* source);
// Reads record R and the sheet's rows, or reports 99003 (source "ABV:Move").
void bewegen();
// Reads the sheet `nr` (R the hint) under the file's lock and its rows;
// false, nothing changed, when no sheet has the number.
bool aufBlatt(const std::string& nr, int32_t hint);
// The held-text key of a sheet: the project and the number.
std::string anmerkungsSchluessel(const std::string& nr);

}  // namespace bau::abv
