#pragma once
// `BMLF`, `BMMF`, `BMGF`, `BMAF`: the cursors over the calculation sheets of
// the current labour, material, equipment and fourth-kind resource (the
// stores `BMLK7Zeilen` … `BMAK7Zeilen`, k7_store.h). The record class of the
// kind (`BML`, `BMM`, `BMG`, `BMA`) fills the store at its move and saves it
// at its `DBPut`; these cursors never load, a move evaluates nothing (a
// line shows the amounts of the last load or recompute), and `BPr` and
// `BKo` read as stored, unrounded. Everything else is `KALK`'s behaviour
// (k7_line_cursor.h). The members stand in the order of each class's
// interface: `BMAF` has `BKo` between `Ko4` and `Pr0`.

#include "calc/k7_line_cursor.h"

namespace bau {

class RessourcenZeilenCursor : public K7ZeilenCursor {
protected:
    explicit RessourcenZeilenCursor(const Klasse& klasse) : K7ZeilenCursor(klasse) {}
    double BPr() const { return feld().BPr; }
    double BKo() const { return feld().BKo; }
};

// The interface of `BMLF`, `BMMF` and `BMGF`.
class RessourcenZeilenKlasse : public RessourcenZeilenCursor {
public:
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
    using RessourcenZeilenCursor::BPr;
    using RessourcenZeilenCursor::BKo;

protected:
    explicit RessourcenZeilenKlasse(const Klasse& klasse) : RessourcenZeilenCursor(klasse) {}
};

class BMLF : public RessourcenZeilenKlasse {
public:
    BMLF();
};

class BMMF : public RessourcenZeilenKlasse {
public:
    BMMF();
};

class BMGF : public RessourcenZeilenKlasse {
public:
    BMGF();
};

class BMAF : public RessourcenZeilenCursor {
public:
    BMAF();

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
    using K7ZeilenCursor::Ko0;
    using K7ZeilenCursor::Ko1;
    using K7ZeilenCursor::Ko2;
    using K7ZeilenCursor::Ko3;
    using K7ZeilenCursor::Ko4;
    using RessourcenZeilenCursor::BKo;
    using K7ZeilenCursor::Pr0;
    using K7ZeilenCursor::Pr1;
    using K7ZeilenCursor::Pr2;
    using K7ZeilenCursor::Pr3;
    using K7ZeilenCursor::Pr4;
    using RessourcenZeilenCursor::BPr;
};

}  // namespace bau
