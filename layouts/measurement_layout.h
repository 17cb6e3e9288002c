#pragma once
// Measurement sheets: one formula row in memory (`ABFZeile`) with its stored
// form, a 109-character chunk of the "F" chain in ".PAF", and the sheet
// record `ABVSatz` of ".PAV" (128 bytes, data from record 11, sorted by the
// 8-character sheet number at 2-9).
// Unnamed fields that are only carried are called `Res<pos>` / `VRes<pos>`.

#include "core/fixed_text.h"
#include "core/layout.h"

#include <cstdint>

namespace bau {

// A new row holds NUL characters in every text and 0 in every number, as
// the row table is created with every byte zero.
struct ABFZeile {
    FixedText<14> PNr;       // position number, or "#..." for a variable row
    FixedText<1> VarKz;      // "#" for a variable row, else blank
    int16_t Res16 = 0;
    FixedText<52> Ans;       // formula
    double Erg = 0;          // measured quantity
    int32_t Res78 = 0;
    int32_t Res82 = 0;
    FixedText<4> BCd;        // building-part code, written by the billing run
    int16_t Fi = 0;          // company
    int16_t Lz = 0;          // service period
    int16_t AZ = 0;          // billing period
    FixedText<1> PrV;        // status letter
    FixedText<2> Res97;
    int16_t ABVRes108 = 0;   // copy of the sheet's VRes108
    int32_t AbrNaechste = 0; // ".PAF" block of the next billed row of the position
    int32_t Res105 = 0;
    FixedText<1> Res109;     // not stored; always NUL

    bool operator==(const ABFZeile&) const = default;
};

// The row table has the rows 1 to 600.
inline constexpr int kABFLastRow = 600;

namespace layout {

// ".PAF": owner key the sheet number.
inline constexpr ChainShape kPAF{128, 8, 109};
static_assert(kPAF.isSound());

namespace ABFChunk {
inline constexpr int kLength = 109;

inline constexpr Field PNr{1, 14};
inline constexpr Field VarKz{15, 1};
inline constexpr Field Res16{16, 2};
inline constexpr Field Ans{18, 52};
inline constexpr Field Erg{70, 8};
inline constexpr Field Res78{78, 4};
inline constexpr Field Res82{82, 4};
inline constexpr Field BCd{86, 4};
inline constexpr Field Fi{90, 2};
inline constexpr Field Lz{92, 2};
inline constexpr Field AZ{94, 2};
inline constexpr Field PrV{96, 1};
inline constexpr Field Res97{97, 2};
inline constexpr Field ABVRes108{99, 2};
inline constexpr Field AbrNaechste{101, 4};
inline constexpr Field Res105{105, 4};
inline constexpr Field Res109{109, 1};  // NUL

inline constexpr LayoutField kFields[] = {
    {PNr, kText},       {VarKz, kText},          {Res16, kNumber},  {Ans, kText},
    {Erg, kNumber},     {Res78, kNumber},        {Res82, kNumber},  {BCd, kText},
    {Fi, kNumber},      {Lz, kNumber},           {AZ, kNumber},     {PrV, kText},
    {Res97, kText},     {ABVRes108, kNumber},    {AbrNaechste, kNumber}, {Res105, kNumber},
    {Res109, kFiller},
};
static_assert(tilesRecord(kFields, kLength));
}  // namespace ABFChunk

// Record 2 of ".PAV": the sheet file's two password fields (password
// kinds 2 and 3).
namespace PAVPasswoerter {
inline constexpr Field passwordKind2{10, 15};
inline constexpr Field passwordKind3{25, 15};
}  // namespace PAVPasswoerter

namespace ABVSatz {
inline constexpr int kLength = 128;
inline constexpr int kFirstDataRecord = 11;

inline constexpr Field SaA{1, 1};       // record kind "V"
inline constexpr Field Nr{2, 8};        // sheet number, the key, upper case
inline constexpr Field Bez{10, 30};
inline constexpr Field BCd{40, 4};
inline constexpr Field Lz{44, 2};
inline constexpr Field AZ{46, 2};
inline constexpr Field KzBits{48, 2};   // flag bits; bit 1 `Geprueft`
inline constexpr Field Fi{50, 2};
inline constexpr Field pa{52, 2};
inline constexpr Field Task{54, 2};
inline constexpr Field Takt{56, 2};
inline constexpr Field VRes58{58, 2};
inline constexpr Field FKopf{60, 4};    // Long: head of chain "F" (rows) in ".PAF"
inline constexpr Field AKopf{64, 4};    // Long: head of chain "A" (remark)
inline constexpr Field Dat{68, 2};      // Integer day number of the sheet
inline constexpr Field DatP{70, 2};     // Integer, a second day number
inline constexpr Field UserID{72, 6};
inline constexpr Field VRes78{78, 6};
inline constexpr Field VRes84{84, 8};
inline constexpr Field VRes92{92, 8};
inline constexpr Field VRes100{100, 8};
inline constexpr Field VRes108{108, 2};  // copied into every billed row
inline constexpr Field VRes110{110, 2};
inline constexpr Field VRes112{112, 2};
inline constexpr Field VRes114{114, 4};
inline constexpr Field VRes118{118, 4};
inline constexpr Field VRes122{122, 7};  // filler

inline constexpr int kBitGeprueft = 1;

inline constexpr LayoutField kFields[] = {
    {SaA, kText},       {Nr, kText},        {Bez, kText},       {BCd, kText},
    {Lz, kNumber},      {AZ, kNumber},      {KzBits, kBits},    {Fi, kNumber},
    {pa, kNumber},      {Task, kNumber},    {Takt, kNumber},    {VRes58, kNumber},
    {FKopf, kNumber},   {AKopf, kNumber},   {Dat, kNumber},     {DatP, kNumber},
    {UserID, kText},    {VRes78, kText},    {VRes84, kNumber},  {VRes92, kNumber},
    {VRes100, kNumber}, {VRes108, kNumber}, {VRes110, kNumber}, {VRes112, kNumber},
    {VRes114, kNumber}, {VRes118, kNumber}, {VRes122, kFiller},
};
static_assert(tilesRecord(kFields, kLength));
}  // namespace ABVSatz

}  // namespace layout
}  // namespace bau
