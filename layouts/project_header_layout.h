#pragma once
// The header area `LVKopf` of ".PLV": records 1 to 40 of 384 bytes, as far
// as the server uses them. Record 1 is the file header `DateiKopf`; record 2
// holds the project, record 4 the settings of the calculation, record 5 the
// measurement settings, record 16 the surcharges of the whole bill. Other
// programs of the suite write further fields of these records: the server
// only ever writes single fields (never a whole header record), so what it
// does not know survives. Also the entries of the surcharge chain "Z" and
// the equipment-factor chain "G" of ".PK7".

#include "core/layout.h"

namespace bau::layout {

namespace LVKopf {
inline constexpr int kLength = 384;
inline constexpr int32_t kProjektSatz = 2;
inline constexpr int32_t kKalkulationSatz = 4;
inline constexpr int32_t kAufmassSatz = 5;
inline constexpr int32_t kZuschlagSatz = 16;
}  // namespace LVKopf

// Record 2: the project.
namespace LVKopfProjekt {
inline constexpr Field Nr{1, 12};
inline constexpr Field Bez1{13, 43};
inline constexpr Field Bez2{56, 43};
inline constexpr Field Gew{99, 15};
inline constexpr Field EPText1{114, 10};  // EPText(1) to (4) follow each other
inline constexpr int kEPTextWidth = 10;
constexpr Field EPText(int i) { return element(EPText1, kEPTextWidth, i); }
inline constexpr Field Waeh{154, 6};
inline constexpr Field WaehRu{160, 2};   // Integer
inline constexpr Field Mwst{162, 8};     // Double
inline constexpr Field LVKenn{170, 1};
inline constexpr Field PrBas{212, 10};
inline constexpr Field LvMgRu{236, 2};   // Integer
// Longs: heads of the project texts in ".PLT", chains "P", "H", "B", "J", "1".
inline constexpr Field TxtPlanerHead{240, 4};
inline constexpr Field TxtBauherrHead{244, 4};
inline constexpr Field TxtBieterHead{248, 4};
inline constexpr Field TxtProjektHead{252, 4};
inline constexpr Field TxtK1Head{256, 4};
inline constexpr Field sortedFlag{288, 2};     // Integer: -1 when the positions are kept sorted
inline constexpr Field password{305, 15};      // the scrambled project password
inline constexpr Field infoHead{342, 4};       // Long: chain "i" of ".PLT"
inline constexpr Field Status{346, 25};
inline constexpr Field decimals{371, 2};       // Integer, written by other programs only
}  // namespace LVKopfProjekt

// Record 4: settings of the calculation.
namespace LVKopfKalkulation {
inline constexpr Field Preisliste1{1, 43};
inline constexpr Field Preisliste2{44, 43};
inline constexpr Field Ladelohn{87, 15};
inline constexpr Field AnsatzNachkomma{102, 2};   // Integer
inline constexpr Field KostenartSpalte0{105, 2};  // Integers, cost kinds 0 to 9
constexpr Field KostenartSpalte(int k) { return Field{KostenartSpalte0.pos + 2 * k, 2}; }
inline constexpr Field surchargeHead{125, 4};     // Long: chain "Z" of ".PK7"
inline constexpr Field equipmentHead{129, 4};     // Long: chain "G"
inline constexpr Field goodsGroupHead{133, 4};    // Long: chain "W"
inline constexpr Field K7Nachkomma{214, 2};       // Integer
inline constexpr Field zweitWaehrungFormel{216, 20};
inline constexpr Field zweitWaehrungFaktor{236, 8};  // Double
inline constexpr Field zweitWaehrungCode{244, 6};    // six NULs when never set
inline constexpr Field variablesHead{301, 4};     // Long: chain "V" of ".PK7"
}  // namespace LVKopfKalkulation

// Record 5: measurement settings.
namespace LVKopfAufmass {
inline constexpr Field AufmassNachkomma{1, 2};  // Integer
inline constexpr Field AufmassFussText1{204, 30};
inline constexpr Field AufmassFussText2{234, 30};
}  // namespace LVKopfAufmass

// One 117-character chunk of the surcharge chain "Z" of ".PK7"; entry i
// (1 to 100) is surcharge index i - 1.
namespace ZuschlagEintrag {
inline constexpr int kLength = 117;
inline constexpr int kEntries = 100;
inline constexpr Field index{1, 2};   // Integer image of the index
inline constexpr Field ZS_Bez{7, 40};
inline constexpr Field ZS_Wert{47, 8};  // Double
inline constexpr Field nulls{55, 63};   // NUL bytes
}  // namespace ZuschlagEintrag

// One 117-character chunk of the equipment-factor chain "G" of ".PK7",
// written by other programs of the suite; positions 1 to 6 are not read.
namespace GeraeteFaktorEintrag {
inline constexpr int kEntries = 100;
inline constexpr Field GF_Bez{7, 40};
inline constexpr Field GF_Art{47, 1};
inline constexpr Field GF_AuV{48, 8};
inline constexpr Field GF_RepLohn{56, 8};
inline constexpr Field GF_RepMat{64, 8};
inline constexpr Field GF_VorHr{72, 8};
}  // namespace GeraeteFaktorEintrag

}  // namespace bau::layout
