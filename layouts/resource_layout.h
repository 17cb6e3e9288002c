#pragma once
// Layouts of the resource records of ".BML", ".BMM", ".BMG" and ".BMA"
// (labour, material, equipment, fourth kind): 220 bytes each, a common head
// at 1-109 holding the kind letter and the key `Nr` at 2-15, then the kind's
// own fields from 110. Also the price-list header values in record 1 of
// ".BML" and the block shape of the resource store ".BMF".
// Unnamed fields that are only carried are called `Res<pos>`.

#include "core/layout.h"

namespace bau::layout {

// Record 1 of ".BML" (project and master price list), after `DateiKopf`.
namespace BMLKopf {
inline constexpr Field currency{71, 4};  // currency code of the resource prices
inline constexpr Field decimals{75, 2};  // Integer: decimals of resource prices, 2 to 4
}  // namespace BMLKopf

// ".BMF": owner key kind letter + `Nr` (written, never compared).
inline constexpr ChainShape kBMF{128, 15, 102};
static_assert(kBMF.isSound());

// The head common to the four kinds.
namespace BMSatz {
inline constexpr int kLength = 220;
inline constexpr int kFirstDataRecord = 2;

inline constexpr Field kindLetter{1, 1};  // "L", "M", "G" or "A"
inline constexpr Field Nr{2, 14};         // the key, upper case
inline constexpr Field Res16{16, 2};
inline constexpr Field Bez{18, 40};
inline constexpr Field EH{58, 4};
inline constexpr Field Dat{62, 2};      // Integer day number of the last change
inline constexpr Field UserID{64, 6};
inline constexpr Field KzBits{70, 4};   // 32 flag bits, bit 0 the top bit of the first byte
inline constexpr Field Mg{74, 8};       // Double
inline constexpr Field MgWp{82, 8};     // Double
inline constexpr Field textHead{90, 4};    // Long: chain "T" in ".BMF"
inline constexpr Field remarkHead{94, 4};  // Long: chain "A"
inline constexpr Field Res98{98, 4};
inline constexpr Field linesHead{102, 4};  // Long: chain "K", below 2 = no lines
inline constexpr Field Res106{106, 4};

// Bits of `KzBits` with a meaning.
inline constexpr int kBitQuantityPass = 3;       // set and cleared by the resource-quantity pass
inline constexpr int kBitExtPreisWartung = 5;    // material records only

inline constexpr LayoutField kFields[] = {
    {kindLetter, kText}, {Nr, kText},       {Res16, kText},      {Bez, kText},
    {EH, kText},         {Dat, kNumber},    {UserID, kText},     {KzBits, kBits},
    {Mg, kNumber},       {MgWp, kNumber},   {textHead, kNumber}, {remarkHead, kNumber},
    {Res98, kNumber},    {linesHead, kNumber}, {Res106, kNumber},
};
}  // namespace BMSatz

// Surcharge indexes, cost type and goods group of kinds "L", "M", "G".
namespace BMZuschlaege {
inline constexpr Field Zu1{110, 2};  // Integer index 0..99, -1 = none
inline constexpr Field Zu2{112, 2};
inline constexpr Field Zu3{114, 2};
inline constexpr Field KoA{116, 2};
inline constexpr Field WGr{118, 2};
}  // namespace BMZuschlaege

namespace BMLSatz {
using namespace BMSatz;
using namespace BMZuschlaege;
inline constexpr Field Res120{120, 6};
inline constexpr Field KoA1{126, 8};
inline constexpr Field KoA2{134, 8};
inline constexpr Field KoA3{142, 8};
inline constexpr Field KoA4{150, 8};
inline constexpr Field Prod{158, 2};
inline constexpr Field Res160{160, 2};
inline constexpr Field MgGes{162, 8};
inline constexpr Field filler{170, 51};

inline constexpr LayoutField kTail[] = {
    {Zu1, kNumber},  {Zu2, kNumber},  {Zu3, kNumber},    {KoA, kNumber},  {WGr, kNumber},
    {Res120, kText}, {KoA1, kNumber}, {KoA2, kNumber},   {KoA3, kNumber}, {KoA4, kNumber},
    {Prod, kNumber}, {Res160, kNumber}, {MgGes, kNumber}, {filler, kFiller},
};
inline constexpr auto kFields = join(BMSatz::kFields, kTail);
static_assert(tilesRecord(kFields, kLength));
}  // namespace BMLSatz

namespace BMMSatz {
using namespace BMSatz;
using namespace BMZuschlaege;
inline constexpr Field LiPr{120, 8};
inline constexpr Field Rab{128, 2};
inline constexpr Field Fra{130, 8};
inline constexpr Field Man{138, 8};
inline constexpr Field LaZ{146, 8};
inline constexpr Field Verl{154, 2};
inline constexpr Field Gew{156, 4};  // Single
inline constexpr Field Vol{160, 4};  // Single
inline constexpr Field Lief{164, 10};
inline constexpr Field BSLNr{174, 8};
inline constexpr Field BSLVer{182, 2};
inline constexpr Field BSLFak{184, 8};
inline constexpr Field MgGes{192, 8};
inline constexpr Field Res200{200, 2};
inline constexpr Field Res202{202, 2};
inline constexpr Field RGTNr{204, 4};
inline constexpr Field filler{208, 13};

inline constexpr LayoutField kTail[] = {
    {Zu1, kNumber},    {Zu2, kNumber},    {Zu3, kNumber},    {KoA, kNumber},   {WGr, kNumber},
    {LiPr, kNumber},   {Rab, kNumber},    {Fra, kNumber},    {Man, kNumber},   {LaZ, kNumber},
    {Verl, kNumber},   {Gew, kNumber},    {Vol, kNumber},    {Lief, kText},    {BSLNr, kText},
    {BSLVer, kText},   {BSLFak, kNumber}, {MgGes, kNumber},  {Res200, kNumber}, {Res202, kNumber},
    {RGTNr, kText},    {filler, kFiller},
};
inline constexpr auto kFields = join(BMSatz::kFields, kTail);
static_assert(tilesRecord(kFields, kLength));
}  // namespace BMMSatz

namespace BMGSatz {
using namespace BMSatz;
using namespace BMZuschlaege;
inline constexpr Field BGLNr{120, 12};
inline constexpr Field NeuWe{132, 8};
inline constexpr Field AV{140, 8};
inline constexpr Field Rep{148, 8};
// The one-character equipment kind of the older layout; a record written
// before `GerArt` existed holds two NUL characters in `GerArt` instead.
inline constexpr Field GerArtAlt{156, 1};
inline constexpr Field Antr{157, 1};
inline constexpr Field VerlA{158, 1};
inline constexpr Field Gew{159, 4};    // Single
inline constexpr Field Vol{163, 4};    // Single
inline constexpr Field MoLei{167, 4};  // Single
inline constexpr Field VorhMg{171, 8};
inline constexpr Field BDau{179, 8};
inline constexpr Field SDau{187, 8};
inline constexpr Field MgGes{195, 8};
inline constexpr Field GerArt{203, 2};  // equipment kind 0..99 as digits, blank-padded
inline constexpr Field KoAL{205, 2};
inline constexpr Field KoAM{207, 2};
inline constexpr Field filler{209, 12};

inline constexpr LayoutField kTail[] = {
    {Zu1, kNumber},    {Zu2, kNumber},   {Zu3, kNumber},   {KoA, kNumber},    {WGr, kNumber},
    {BGLNr, kText},    {NeuWe, kNumber}, {AV, kNumber},    {Rep, kNumber},    {GerArtAlt, kText},
    {Antr, kText},     {VerlA, kText},   {Gew, kNumber},   {Vol, kNumber},    {MoLei, kNumber},
    {VorhMg, kNumber}, {BDau, kNumber},  {SDau, kNumber},  {MgGes, kNumber},  {GerArt, kText},
    {KoAL, kNumber},   {KoAM, kNumber},  {filler, kFiller},
};
inline constexpr auto kFields = join(BMSatz::kFields, kTail);
static_assert(tilesRecord(kFields, kLength));
}  // namespace BMGSatz

// The fourth kind has no surcharges and no price fields of its own.
namespace BMASatz {
using namespace BMSatz;
inline constexpr Field Res110{110, 4};
inline constexpr Field MgGes{114, 8};
inline constexpr Field filler{122, 99};

inline constexpr LayoutField kTail[] = {
    {Res110, kText}, {MgGes, kNumber}, {filler, kFiller},
};
inline constexpr auto kFields = join(BMSatz::kFields, kTail);
static_assert(tilesRecord(kFields, kLength));
}  // namespace BMASatz

}  // namespace bau::layout
