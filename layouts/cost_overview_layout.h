/*
 * Maps the bytes of one fixed-length record to named constants, each field given as a 1-based
 * start position and a length, and repeats the fields with their kinds in a table that is checked
 * at compile time.
 */
#pragma once
// Header record 10 of ".PLV": the project's cost overview, written by the
// client programs. 384 bytes; 129-384 are not used by the overview.

#include "core/layout.h"

namespace bau::layout::KostenUebSatz {

inline constexpr int kLength = 384;
inline constexpr int32_t kRecord = 10;

inline constexpr Field Datum{1, 4};  // Long day number; not 0: the overview exists
inline constexpr Field Kalk_RechenlaufVon{5, 14};
inline constexpr Field Kalk_RechenlaufBis{19, 14};
// Twelve 8-byte numbers run without gaps from here to byte 128, so widening one moves each later
// start: 33 + 8 = 41, and so on to 121 + 8 = 129.
inline constexpr Field ZU_ZuschlagInProz{33, 8};
inline constexpr Field ZU_KostenBasis{41, 8};
inline constexpr Field ZU_Zuschlag{49, 8};
inline constexpr Field GK_AV{57, 8};
inline constexpr Field GK_RepLohn{65, 8};
inline constexpr Field GK_RepMaterial{73, 8};
inline constexpr Field HR_Menge{81, 8};
inline constexpr Field HR_Kosten{89, 8};
inline constexpr Field HR_Preis{97, 8};
inline constexpr Field LG_Kosten{105, 8};
inline constexpr Field LG_PreisExklZuAbschlag{113, 8};
inline constexpr Field LG_PreisInklZuAbschlag{121, 8};
inline constexpr Field Res129{129, 256};

inline constexpr LayoutField kFields[] = {
    {Datum, kNumber},           {Kalk_RechenlaufVon, kText},     {Kalk_RechenlaufBis, kText},
    {ZU_ZuschlagInProz, kNumber}, {ZU_KostenBasis, kNumber},      {ZU_Zuschlag, kNumber},
    {GK_AV, kNumber},           {GK_RepLohn, kNumber},           {GK_RepMaterial, kNumber},
    {HR_Menge, kNumber},        {HR_Kosten, kNumber},            {HR_Preis, kNumber},
    {LG_Kosten, kNumber},       {LG_PreisExklZuAbschlag, kNumber}, {LG_PreisInklZuAbschlag, kNumber},
    {Res129, kFiller},
};
// The unused tail is listed too, so that the table reaches the full length: 129 + 256 - 1 = 384.
static_assert(tilesRecord(kFields, kLength));

}  // namespace bau::layout::KostenUebSatz
