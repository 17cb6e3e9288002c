#pragma once
// The offer-register record `ABBSatz` of "Angebotsbuch.ABB": file kind 20,
// 512 bytes, data from record 11, sorted by the 16-character key at 1-16
// (year 4, number 5, area 4, country 3). Reserved fields are `Res<pos>`.

#include "core/layout.h"

namespace bau::layout::ABBSatz {

inline constexpr int kLength = 512;
inline constexpr int kFirstDataRecord = 11;

inline constexpr Field Key{1, 16};
inline constexpr Field keyYear{1, 4};     // `NewABBJahr`
inline constexpr Field keyNumber{5, 5};   // `NewABBNr`
inline constexpr Field keyArea{10, 4};    // `NewABBBereich`
inline constexpr Field keyCountry{14, 3}; // `NewABBLand`
inline constexpr Field Edat{17, 4};       // Long day number of the insert
inline constexpr Field Bez{21, 43};
inline constexpr Field Bauh{64, 43};
inline constexpr Field Aus{107, 43};
inline constexpr Field Sach{150, 43};
inline constexpr Field AAr{193, 30};
inline constexpr Field Spa{223, 10};
inline constexpr Field Aas{233, 2};       // Integer code 0-2
inline constexpr Field APr{235, 2};       // Integer code 0-2
inline constexpr Field BrNe{237, 2};      // Integer code 0-1
inline constexpr Field AbO{239, 43};
inline constexpr Field AbTag{282, 4};     // Long day number
inline constexpr Field AbZ{286, 4};       // Long time number
inline constexpr Field ErTag{290, 4};     // Long day number
inline constexpr Field ErZ{294, 4};       // Long time number
inline constexpr Field AbT{298, 2};
inline constexpr Field KALK{300, 20};
inline constexpr Field Kat{320, 1};
inline constexpr Field Zuo{321, 10};
inline constexpr Field Abg{331, 2};       // Integer code 0-3
inline constexpr Field EigPr{333, 8};     // Double
inline constexpr Field Auftr{341, 2};     // Integer code 0-4
inline constexpr Field AufPr{343, 8};     // Double
inline constexpr Field Abl{351, 40};
inline constexpr Field Res391{391, 12};   // three 4-byte numbers
inline constexpr Field Res403{403, 100};  // reserved text, NUL when cleared
inline constexpr Field Res503{503, 8};    // two 4-byte numbers
inline constexpr Field Res511{511, 2};    // reserved text, NUL when cleared

inline constexpr LayoutField kFields[] = {
    {keyYear, kText},   {keyNumber, kText}, {keyArea, kText},  {keyCountry, kText},
    {Edat, kNumber},    {Bez, kText},       {Bauh, kText},     {Aus, kText},
    {Sach, kText},      {AAr, kText},       {Spa, kText},      {Aas, kNumber},
    {APr, kNumber},     {BrNe, kNumber},    {AbO, kText},      {AbTag, kNumber},
    {AbZ, kNumber},     {ErTag, kNumber},   {ErZ, kNumber},    {AbT, kText},
    {KALK, kText},      {Kat, kText},       {Zuo, kText},      {Abg, kNumber},
    {EigPr, kNumber},   {Auftr, kNumber},   {AufPr, kNumber},  {Abl, kText},
    {Res391, kNumber},  {Res403, kFiller},  {Res503, kNumber}, {Res511, kFiller},
};
static_assert(tilesRecord(kFields, kLength));

}  // namespace bau::layout::ABBSatz
