#pragma once
// `BMLF`, `BMMF`, `BMGF`, `BMAF`: the cursors over the calculation sheets of
// the current labour, material, equipment and fourth-kind resource (the
// stores `BMLK7Zeilen` … `BMAK7Zeilen`, k7_store.h). The record class of the
// kind (`BML`, `BMM`, `BMG`, `BMA`) fills the store at its move and saves it
// at its `DBPut`; these cursors never load, a move evaluates nothing (a
// line shows the amounts of the last load or recompute), and `BPr` and
// `BKo` read as stored, unrounded. Everything else is `KALK`'s behaviour
// (k7_line_cursor.h).

#include "calc/k7_line_cursor.h"

namespace bau {

class RessourcenZeilenCursor : public K7ZeilenCursor {
public:
    double BPr() const { return feld().BPr; }
    double BKo() const { return feld().BKo; }

protected:
    explicit RessourcenZeilenCursor(const Klasse& klasse) : K7ZeilenCursor(klasse) {}
};

class BMLF : public RessourcenZeilenCursor {
public:
    BMLF();
};

class BMMF : public RessourcenZeilenCursor {
public:
    BMMF();
};

class BMGF : public RessourcenZeilenCursor {
public:
    BMGF();
};

class BMAF : public RessourcenZeilenCursor {
public:
    BMAF();
};

}  // namespace bau
