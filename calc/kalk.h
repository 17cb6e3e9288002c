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

    using K7ZeilenCursor::DBDelete;
    using K7ZeilenCursor::DBInsert;
    using K7ZeilenCursor::Rechnen;
    using K7ZeilenCursor::MoveFirst;
    using K7ZeilenCursor::MoveLast;
    using K7ZeilenCursor::MoveNext;
    using K7ZeilenCursor::MovePrevious;
    using K7ZeilenCursor::Eof;
    using K7ZeilenCursor::Bof;
    using K7ZeilenCursor::Anz;
    using K7ZeilenCursor::Rec;
    using K7ZeilenCursor::setRec;
    using K7ZeilenCursor::DBInit;
    using K7ZeilenCursor::BNr;
    using K7ZeilenCursor::setBNr;
    using K7ZeilenCursor::Ans;
    using K7ZeilenCursor::setAns;
    using K7ZeilenCursor::Erg;
    std::string BAS() const;
    void setBAS(const std::string& v);
    double PrHr() const;
    using K7ZeilenCursor::Ko0;
    using K7ZeilenCursor::Ko1;
    using K7ZeilenCursor::Ko2;
    using K7ZeilenCursor::Ko3;
    using K7ZeilenCursor::Ko4;
    using K7ZeilenCursor::Pr0;
    using K7ZeilenCursor::Pr1;
    using K7ZeilenCursor::Pr2;
    using K7ZeilenCursor::Pr3;
    using K7ZeilenCursor::Pr4;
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
