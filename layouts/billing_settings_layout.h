#pragma once
// `AbrEinstellungen`: the settings of the billing-quantity run in record 5
// of ".PLV" (384 bytes; the record is the measurement settings record of
// project_header_layout.h). Integers are 2-byte images, texts left-aligned
// and blank-padded. The run's client writes the bounds and clears the
// fields marked below; the footer texts at 204 to 263 and the quantity-basis
// code of the calculation run at 302 belong to others and are never written
// here.

#include "core/layout.h"

namespace bau::layout::AbrEinstellungen {

inline constexpr Field VonLZ{110, 2};
inline constexpr Field BisLZ{112, 2};
inline constexpr Field vonAZ{114, 2};
inline constexpr Field bisAZ{116, 2};
inline constexpr Field vonBTC{118, 4};
inline constexpr Field bisBTC{122, 4};
inline constexpr Field VonPos{126, 14};  // also the letter list (filter 1) or the ZA number (filter 3)
inline constexpr Field BisPos{140, 14};
inline constexpr Field vonAMBL{154, 8};
inline constexpr Field bisAMBL{162, 8};
inline constexpr Field vonFirma{170, 2};
inline constexpr Field bisFirma{172, 2};
inline constexpr Field vonPartie{174, 2};
inline constexpr Field bisPartie{176, 2};
inline constexpr Field vonVorgang{178, 2};
inline constexpr Field bisVorgang{180, 2};
inline constexpr Field vonTakt{182, 2};
inline constexpr Field bisTakt{184, 2};
inline constexpr Field AddierModus{186, 2};
inline constexpr Field LzVonNull{200, 2};
inline constexpr Field FormelNachrechnen{306, 2};
inline constexpr Field PosFilterArt{308, 2};

// Integers the client sets to 0 (not read by the run), and the text it blanks.
inline constexpr Field kCleared[] = {{188, 2}, {190, 2}, {192, 2}, {194, 2}, {196, 2}, {198, 2},
                                     {202, 2}, {266, 2}, {300, 2}, {304, 2}, {310, 2}, {312, 2}};
inline constexpr Field kBlanked{314, 50};

// The bounds from 110 to 203 lie in one run of bytes.
inline constexpr Field kBoundsRun{110, 94};

}  // namespace bau::layout::AbrEinstellungen
