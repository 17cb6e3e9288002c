#pragma once
// The position record `LVSatz` of ".PLV": 384 bytes, records 41 to the last
// used record, one per line of the bill of quantities (group headings and
// positions). Fields without a name are carried and written back as read;
// they are called `Res<pos>`.

#include "core/layout.h"

namespace bau::layout::LVSatz {

inline constexpr int kLength = 384;
inline constexpr int kFirstDataRecord = 41;

inline constexpr Field SaA{1, 2};  // record kind: "HG", "OG", "LG", "UG", "U1", "U2", "GP", "--", blank
inline constexpr Field Res3{3, 4};
inline constexpr Field PNr{7, 14};  // position number, the key
inline constexpr Field KTx{21, 43};
inline constexpr Field PoA{64, 1};
inline constexpr Field Zkz{65, 2};
inline constexpr Field AKz{67, 1};
inline constexpr Field EH{68, 4};
inline constexpr Field IGr{72, 2};
inline constexpr Field LB_Sachgebiet{74, 2};
inline constexpr Field LB_Version{76, 2};
inline constexpr Field LB_Datum{78, 6};
inline constexpr Field LB_Nummer{84, 7};
inline constexpr Field Res91{91, 6};
inline constexpr Field Res97{97, 1};
inline constexpr Field Res98{98, 2};
inline constexpr Field Res100{100, 1};
inline constexpr Field flags{101, 8};  // 64 bits, bit 0 the top bit of the first byte
inline constexpr Field Res109{109, 1};
inline constexpr Field LvM{110, 8};
inline constexpr Field ArM{118, 8};
inline constexpr Field KArM{126, 8};
inline constexpr Field Pm1{134, 8};
inline constexpr Field Pm2{142, 8};
inline constexpr Field Pm3{150, 8};
inline constexpr Field Pm4{158, 8};
inline constexpr Field EP1{166, 8};
inline constexpr Field EP2{174, 8};
inline constexpr Field EP3{182, 8};
inline constexpr Field EP4{190, 8};
inline constexpr Field Kos{198, 8};
inline constexpr Field StS{206, 8};
inline constexpr Field Res214{214, 4};
inline constexpr Field shortTextHead{218, 4};     // Long: chain "K" in ".PLT" (`ErwKTxt`)
inline constexpr Field Res222{222, 4};
inline constexpr Field longTextHead{226, 4};      // Long: chain "L" (`LTxt`)
inline constexpr Field secondLanguageHead{230, 4};  // Long: chain "Z"
inline constexpr Field Res234{234, 20};           // five Longs
inline constexpr Field gapTableHead{254, 4};      // Long: chain "Ü"
inline constexpr Field noteHead{258, 4};          // Long: chain "N" (`Notiz`)
inline constexpr Field Res262{262, 8};            // two Longs
inline constexpr Field sheetHead{270, 4};         // Long: chain "K" in ".PK7", the calculation sheet
inline constexpr Field Res274{274, 4};
inline constexpr Field Res278{278, 4};            // Long set by the billing run
inline constexpr Field Res282{282, 4};
inline constexpr Field umlNumber{286, 4};         // Long: record of `UMLSatz` in ".PK7", 0 = none
inline constexpr Field Res290{290, 64};           // sixteen Longs
inline constexpr Field Mark{354, 1};
inline constexpr Field ZA{355, 2};
inline constexpr Field Res357{357, 8};            // two Longs
inline constexpr Field filler{365, 20};

// Bits of `flags` with a meaning.
inline constexpr int kBitEP_Geschuetzt = 6;
inline constexpr int kBitEP_Auswerfen = 12;
inline constexpr int kBitHKZHigh = 22;
inline constexpr int kBitHKZLow = 23;
inline constexpr int kBitNotInTotals = 33;
inline constexpr int kBitKA_Geschuetzt = 36;

inline constexpr LayoutField kFields[] = {
    {SaA, kText},          {Res3, kNumber},        {PNr, kText},           {KTx, kText},
    {PoA, kText},          {Zkz, kText},           {AKz, kText},           {EH, kText},
    {IGr, kText},          {LB_Sachgebiet, kText}, {LB_Version, kText},    {LB_Datum, kText},
    {LB_Nummer, kText},    {Res91, kText},         {Res97, kText},         {Res98, kNumber},
    {Res100, kText},       {flags, kBits},         {Res109, kText},        {LvM, kNumber},
    {ArM, kNumber},        {KArM, kNumber},        {Pm1, kNumber},         {Pm2, kNumber},
    {Pm3, kNumber},        {Pm4, kNumber},         {EP1, kNumber},         {EP2, kNumber},
    {EP3, kNumber},        {EP4, kNumber},         {Kos, kNumber},         {StS, kNumber},
    {Res214, kText},       {shortTextHead, kNumber}, {Res222, kNumber},    {longTextHead, kNumber},
    {secondLanguageHead, kNumber}, {Res234, kNumber}, {gapTableHead, kNumber}, {noteHead, kNumber},
    {Res262, kNumber},     {sheetHead, kNumber},   {Res274, kNumber},      {Res278, kNumber},
    {Res282, kNumber},     {umlNumber, kNumber},   {Res290, kNumber},      {Mark, kText},
    {ZA, kNumber},         {Res357, kNumber},      {filler, kFiller},
};
static_assert(tilesRecord(kFields, kLength));

}  // namespace bau::layout::LVSatz
