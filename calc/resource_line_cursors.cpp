// The four resource line cursors: their stores and source texts.

#include "calc/resource_line_cursors.h"

namespace bau {

namespace {

// Each constant pairs the texts of one cursor with the line store of its kind.
const K7ZeilenCursor::Klasse kBMLF{"BMLF:Move", "BMLF:DBInsert", "BMLF:DBDelte", BMLK7Zeilen};
const K7ZeilenCursor::Klasse kBMMF{"BMMF:Move", "BMMF:DBInsert", "BMMF:DBDelete", BMMK7Zeilen};
const K7ZeilenCursor::Klasse kBMGF{"BMGF:Move", "BMGF:DBInsert", "BMGF:DBDelte", BMGK7Zeilen};
const K7ZeilenCursor::Klasse kBMAF{"BMAF:Move", "BMAF:DBInsert", "BMAF:DBDelete", BMAK7Zeilen};

}  // namespace

// The constant passed here is all that sets the four cursors apart; swapping two would put each on
// the other kind's sheet.
BMLF::BMLF() : RessourcenZeilenCursor(kBMLF) {}
BMMF::BMMF() : RessourcenZeilenCursor(kBMMF) {}
BMGF::BMGF() : RessourcenZeilenCursor(kBMGF) {}
BMAF::BMAF() : RessourcenZeilenCursor(kBMAF) {}

}  // namespace bau
