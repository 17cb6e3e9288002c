#pragma once
// The controlling chains of ".PK7": the entries of the cost types ("k") and
// of the BAS numbers ("B"), and the 79-byte records of the hours export.

#include "core/layout.h"

namespace bau {

namespace layout::COEintrag {
// An entry of the controlling chains "k" (`KOAEintrag`) and "B" (`BASEintrag`).
inline constexpr int kLength = 117;
inline constexpr Field nummer{1, 2};       // Integer
inline constexpr Field bezeichnung{7, 40};
inline constexpr Field soll{69, 8};        // Double: `Soll_Kosten` / `SollStunden`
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
