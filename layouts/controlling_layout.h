#pragma once
// The controlling chains of ".PK7": the entries of the cost types ("k") and
// of the BAS numbers ("B"), and the 79-byte records of the hours export.

#include "core/layout.h"

namespace bau {

namespace layout::COEintrag {
// An entry of the controlling chains "H", "g", "k" (`KOAEintrag`) and "B"
// (`BASEintrag`): one entry per chain block. The carried fields keep what
// was stored; the server writes only number, description, the two amounts,
// and (the text import) the group assignment and the account.
inline constexpr int kLength = 117;
inline constexpr Field nummer{1, 2};         // Integer: `Nr`
inline constexpr Field Res3{3, 4};
inline constexpr Field bezeichnung{7, 40};   // `Bez`
inline constexpr Field umlagegruppe{47, 1};  // BAS: `Umlagegruppe`
inline constexpr Field zuordnungULG{48, 5};  // BAS: `ZuordnungULG`
inline constexpr Field Res53{53, 16};
inline constexpr Field soll{69, 8};          // Double: `Soll_Kosten` / `SollStunden`
inline constexpr Field Res77{77, 16};
inline constexpr Field ist{93, 8};           // Double: `Ist_Kosten` / `IstStunden`
inline constexpr Field Res101{101, 4};
inline constexpr Field kontonummer{105, 7};  // cost types: `Kontonummer`
inline constexpr Field Res112{112, 6};
// Cost types and groups read positions 47 to 49 as one field.
inline constexpr Field gruppenzuordnung{47, 3};  // `Gruppenzuordnung`

inline constexpr LayoutField kFields[] = {
    {nummer, kNumber}, {Res3, kFiller},   {bezeichnung, kText}, {umlagegruppe, kText},
    {zuordnungULG, kText}, {Res53, kFiller}, {soll, kNumber},  {Res77, kFiller},
    {ist, kNumber},    {Res101, kFiller}, {kontonummer, kText}, {Res112, kFiller},
};
static_assert(tilesRecord(kFields, kLength));
}  // namespace layout::COEintrag

namespace layout::StundenExportSatz {
inline constexpr int kLength = 79;
inline constexpr Field BAS{1, 4};
inline constexpr Field PNr{5, 14};
inline constexpr Field KTx{19, 43};
inline constexpr Field ausgeworfen{62, 2};  // Integer: -1 when the position's bit 12 is set
inline constexpr Field stunden{64, 8};      // Double: LvM x hours (mode 2), hours (mode 3)
inline constexpr Field abgerechnet{72, 8};  // Double: ArM x hours (mode 2)
inline constexpr Field letzterSatz{1, 4};   // record 1: Long, the last record written
}  // namespace layout::StundenExportSatz

}  // namespace bau
