#pragma once
// `KALK`: the client's cursor over the calculation sheet of the current
// bill-of-quantities position, the lines of `LVK7Zeilen` (k7_store.h).
//
// Invariants
// - Every member loads the sheet when it does not hold the current
//   position's lines (`PrüfeK7Gelesen`): after a move of an `LV` object the
//   next call, a field's getter included, reads the sheet of the position
//   now in the shared record, evaluating every line, and leaves no current
//   line. The load claims the store for that position; `LV.DBPut` saves it
//   only for the position it was loaded for.
// - A move evaluates the line it lands on; `KALKZeilenErg` holds that
//   line's quantity while it is evaluated.
// - `BPr` and `BKo` read rounded to `K7Nachkomma` decimals (`G_Runden`).
// - Edits live in the store until `LV.DBPut` recomputes and saves them.

#include "calc/k7_line_cursor.h"

namespace bau {

class KALK : public K7ZeilenCursor {
public:
    KALK();

    std::string BAS() const;
    void setBAS(const std::string& v);
    double PrHr() const;
    double BPr() const;
    double BKo() const;

private:
    void ladenWennNoetig() const override;
    void gelandet(K7Zeilen& s) override;
};

// `PrüfeK7Gelesen`: loads the sheet of the position in the shared record
// into `LVK7Zeilen` unless `K7Gelesen` is set.
void PrüfeK7Gelesen();

}  // namespace bau
