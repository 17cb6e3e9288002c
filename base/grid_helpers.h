#pragma once
// Shared routines of the dialogs and lists that show tables in the
// spreadsheet grid: rows of a page, column widths, the value a cell shows,
// block formats and cell types. They reach the grid late-bound, by the
// dispatch numbers of its members (platform/dialog/grid_model.h), so a
// member the grid lacks raises the automation error of a late-bound call.
//
// SS_BlockFormat leaves block mode off and the row and column pointers as it
// found them; SS_SpalteAnpassen and the row-format actions switch the
// grid's redraw off while they work.

#include "base/basic_types.h"
#include "base/variant.h"
#include "platform/dialog/grid_model.h"

namespace bau {

// The number of rows from the start row on that the row test passes.
Integer SS_MarkierteZeilen(GridModel& grid, const Variant& spalte = Variant::missing());
// The width of the columns in twips; the grid's own width when they are
// all (nearly) hidden.
Long SS_SpaltenBreite(GridModel& grid, Integer von, Integer bis);
// Widens or narrows the column so that the columns fill the client area,
// never below 3 width units.
void SS_SpalteAnpassen(GridModel& grid, Long& spalte);
// The value a cell shows: empty for a non-number and for practically zero;
// a value beyond 1E20 shows empty and is set to 0 in the caller's variable.
Variant SS_Anzeigewert(Variant& wert);
void SS_BlockFormat(GridModel& grid, Integer aktion, const Variant& wert, Long& zeile1, Long& zeile2, Long& spalte1,
                    Long& spalte2, const Variant& wert2 = Variant::missing());
void SS_ZellTyp(GridModel& grid, Integer spalte, Integer einstellung, Long zellTyp, Long frei);

// A Variant as a dispatch value (Empty as nothing, numbers as numbers).
DispValue dispValueOf(const Variant& v);

}  // namespace bau
