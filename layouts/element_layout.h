#pragma once
// The element record `PELSatz` of ".PEL" (128 bytes, data from record 11,
// sorted by the 14-character element number at 1-14) and the object record
// `POKSatz` of ".POK" (256 bytes, data from record 11), with the block
// shapes of their side files ".PEF" and ".POF".
// Unnamed fields that are only carried are called `Res<pos>`.

#include "core/layout.h"

namespace bau::layout {

// ".PEF": owner key the element number, or no owner key for the blank-kind
// chain.
inline constexpr ChainShape kPEF{128, 14, 103};
inline constexpr ChainShape kPEFUnkeyed{128, 0, 117};
// ".POF": owner key the object ID as 14 digits, zero-filled.
inline constexpr ChainShape kPOF{192, 14, 167};
static_assert(kPEF.isSound() && kPEFUnkeyed.isSound() && kPOF.isSound());

namespace PELSatz {
inline constexpr int kLength = 128;
inline constexpr int kFirstDataRecord = 11;

inline constexpr Field Nr{1, 14};        // element number, the key, upper case
inline constexpr Field Bez{15, 43};
inline constexpr Field EH{58, 4};
inline constexpr Field Stk{62, 8};       // Doubles: count and five dimensions
inline constexpr Field Laenge{70, 8};
inline constexpr Field Breite{78, 8};
inline constexpr Field Hoehe{86, 8};
inline constexpr Field Flaeche{94, 8};
inline constexpr Field Vol{102, 8};
inline constexpr Field linesHead{110, 4};  // Long: chain "E" in ".PEF"
inline constexpr Field Res114{114, 4};
inline constexpr Field bauBeHead{118, 4};  // Long: chain "B" (`BauBe`)
inline constexpr Field anmHead{122, 4};    // Long: chain "A" (`Anm`)
inline constexpr Field Res126{126, 2};
inline constexpr Field filler{128, 1};

inline constexpr LayoutField kFields[] = {
    {Nr, kText},           {Bez, kText},         {EH, kText},         {Stk, kNumber},
    {Laenge, kNumber},     {Breite, kNumber},    {Hoehe, kNumber},    {Flaeche, kNumber},
    {Vol, kNumber},        {linesHead, kNumber}, {Res114, kNumber},   {bauBeHead, kNumber},
    {anmHead, kNumber},    {Res126, kNumber},    {filler, kFiller},
};
static_assert(tilesRecord(kFields, kLength));
}  // namespace PELSatz

namespace POKSatz {
inline constexpr int kLength = 256;
inline constexpr int kFirstDataRecord = 11;

inline constexpr Field ID{1, 4};         // Long object ID, also the owner key of its lines
inline constexpr Field Indent{5, 2};
inline constexpr Field Bezeichnung{7, 43};
inline constexpr Field Bauteilcode{50, 4};
inline constexpr Field Abschnitt{54, 3};
inline constexpr Field UnterAbschnitt{57, 3};
inline constexpr Field Ebene{60, 3};
inline constexpr Field Res63{63, 6};
inline constexpr Field HAchse{69, 3};
inline constexpr Field VAchse{72, 3};
inline constexpr Field Gewerk{75, 10};
inline constexpr Field Res85{85, 1};
inline constexpr Field linesHead{86, 4};  // Long: chain "O" in ".POF"
inline constexpr Field Res90{90, 16};     // four Longs
inline constexpr Field Res106{106, 2};
inline constexpr Field Res108{108, 8};    // Double
inline constexpr Field filler{116, 141};

inline constexpr LayoutField kFields[] = {
    {ID, kNumber},          {Indent, kNumber},   {Bezeichnung, kText},    {Bauteilcode, kText},
    {Abschnitt, kText},     {UnterAbschnitt, kText}, {Ebene, kText},      {Res63, kText},
    {HAchse, kText},        {VAchse, kText},     {Gewerk, kText},         {Res85, kText},
    {linesHead, kNumber},   {Res90, kNumber},    {Res106, kNumber},       {Res108, kNumber},
    {filler, kFiller},
};
static_assert(tilesRecord(kFields, kLength));
}  // namespace POKSatz

}  // namespace bau::layout
