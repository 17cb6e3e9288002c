#pragma once
// The engine of the line cursors over a line store (k7_store.h): `KALK`
// over the sheet of the current position and `BMLF`, `BMMF`, `BMGF`,
// `BMAF` over the sheets of the current resources. The public classes
// add the fields of their own.
//
// Invariants
// - The store, its line count and its current line belong to the
//   apartment; `EOF` and `BOF` belong to the object.
// - Without a current line (0) the fields read the totals line, the
//   sheet's sums; the setters then change nothing.
// - Refusals (99003, 99008) leave the lines, the totals and the current
//   line as they were, apart from an out-of-range current line, which
//   becomes 0.
// - A line leaves the totals when it is cleared (`DBInit`) or deleted, so
//   the sums always match the lines; an inserted line starts with no
//   amounts. A line's print note (`SPtr`) moves with its line.

#include "calc/k7_store.h"

#include <cstdint>
#include <string>

namespace bau {

class K7ZeilenCursor {
public:
    // The error sources and the store of a class.
    struct Klasse {
        const char* moveQuelle;
        const char* insertQuelle;
        const char* deleteQuelle;
        K7Zeilen& (*speicher)();
    };

    virtual ~K7ZeilenCursor() = default;

    void DBDelete();
    void DBInsert();
    void Rechnen();
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    int16_t Eof() const;
    int16_t Bof() const;
    int16_t Anz() const;
    int16_t Rec() const;
    void setRec(int16_t v);
    void DBInit();
    std::string BNr() const;
    void setBNr(const std::string& v);
    std::string Ans() const;
    void setAns(const std::string& v);
    double Erg() const;
    double Ko0() const { return feld().Ko[0]; }
    double Ko1() const { return feld().Ko[1]; }
    double Ko2() const { return feld().Ko[2]; }
    double Ko3() const { return feld().Ko[3]; }
    double Ko4() const { return feld().Ko[4]; }
    double Pr0() const { return feld().Pr[0]; }
    double Pr1() const { return feld().Pr[1]; }
    double Pr2() const { return feld().Pr[2]; }
    double Pr3() const { return feld().Pr[3]; }
    double Pr4() const { return feld().Pr[4]; }

protected:
    explicit K7ZeilenCursor(const Klasse& klasse);

    // Loads the store when it does not hold the current record's lines
    // (`KALK`); the resource cursors never load.
    virtual void ladenWennNoetig() const {}
    // Evaluates the line a move landed on (`KALK`); the resource cursors
    // show the amounts of the last load or recompute.
    virtual void gelandet(K7Zeilen&) {}

    K7Zeilen& store() const { return klasse_.speicher(); }
    // The current line, or the totals line without one (after loading).
    K7Zeile& feld() const;
    // The current line for a setter; nullptr without one.
    K7Zeile* aktuelleZeile();

private:
    void move();

    const Klasse& klasse_;
    int16_t eof_ = 0;
    int16_t bof_ = 0;
};

}  // namespace bau
