#pragma once
// The address record `ADRV3Satz` of the address master "STAMM___.ADR" (896
// bytes, data from record 3, sorted by the match code at 1-10) and the
// record `ADRSatz` of the older address store "STAMM___.OFA" (502 bytes at
// the start of 520-byte slots, data from record 3, sorted by the address
// number at 1-10), with the block shapes of their side files.
// Unnamed fields that are only carried are called `Res<pos>`.

#include "core/layout.h"

namespace bau::layout {

// "STAMM___.ADF": owner key the match code, or no owner key.
inline constexpr ChainShape kADF{384, 10, 363};
inline constexpr ChainShape kADFUnkeyed{384, 0, 373};
// "STAMM___.OFF": owner key the address number.
inline constexpr ChainShape kOFF{256, 10, 235};
static_assert(kADF.isSound() && kADFUnkeyed.isSound() && kOFF.isSound());

namespace ADRV3Satz {
inline constexpr int kLength = 896;
inline constexpr int kFirstDataRecord = 3;

inline constexpr Field Nr{1, 10};  // match code, the key, upper case
inline constexpr Field KdNr{11, 10};
inline constexpr Field UIDNr{21, 12};  // characters 1-12 of the UID number
inline constexpr Field Anr{33, 30};
inline constexpr Field Nam1{63, 40};
inline constexpr Field Nam2{103, 40};
inline constexpr Field Nam3{143, 40};
inline constexpr Field Str{183, 40};
inline constexpr Field pf{223, 20};
inline constexpr Field PLZ{243, 7};
inline constexpr Field Ort{250, 40};
inline constexpr Field Tel1{290, 40};
inline constexpr Field Tel2{330, 40};
inline constexpr Field Fax{370, 40};
inline constexpr Field Email{410, 60};
inline constexpr Field www{470, 60};
inline constexpr Field Herold{530, 8};
inline constexpr Field KSV{538, 8};
inline constexpr Field FBNr{546, 8};
inline constexpr Field Bon{554, 2};
inline constexpr Field FGr{556, 4};
inline constexpr Field QKen{560, 2};
inline constexpr Field PrFl{562, 2};
inline constexpr Field s1t{564, 2};
inline constexpr Field s1p{566, 8};
inline constexpr Field s2t{574, 2};
inline constexpr Field s2p{576, 8};
inline constexpr Field s3t{584, 2};
inline constexpr Field s3p{586, 8};
inline constexpr Field ZA{594, 2};
inline constexpr Field KuKa{596, 6};
inline constexpr Field ReMatch{602, 10};
inline constexpr Field BaNa{612, 40};
inline constexpr Field Blz{652, 10};
inline constexpr Field Ktn{662, 16};
inline constexpr Field ZuoAll{678, 20};  // Integers `Zuo`(1) to `Zuo`(10)
inline constexpr Field branchesHead{698, 4};          // Long: chain "b"
inline constexpr Field Res702{702, 4};
inline constexpr Field furtherAddressesHead{706, 4};  // Long: chain "W"
inline constexpr Field contactsHead{710, 4};          // Long: chain "K"
inline constexpr Field Res714{714, 4};
inline constexpr Field zAnm{718, 4};                  // Long: chain "T", the remark
inline constexpr Field Res722{722, 4};
inline constexpr Field contactPersonsHead{726, 4};    // Long: chain "A"
inline constexpr Field LiefNr{730, 10};
inline constexpr Field LockFlg{740, 6};
inline constexpr Field UIDNrTail{746, 4};  // characters 13-16 of the UID number
inline constexpr Field KdSeit{750, 4};     // Long day number
inline constexpr Field MtgNr{754, 10};
inline constexpr Field KoStNr{764, 10};
inline constexpr Field mailIdsHead{774, 4};  // Long: chain "s"
inline constexpr Field LndKen{778, 2};
inline constexpr Field AdrArt{780, 2};
inline constexpr Field ExpOutL{782, 2};
inline constexpr Field ImpOutL{784, 2};
inline constexpr Field filler{786, 111};

// `Zuo`(i), i = 1 to 10.
constexpr Field Zuo(int i) { return element(ZuoAll, 2, i); }

inline constexpr LayoutField kFields[] = {
    {Nr, kText},        {KdNr, kText},      {UIDNr, kText},     {Anr, kText},
    {Nam1, kText},      {Nam2, kText},      {Nam3, kText},      {Str, kText},
    {pf, kText},        {PLZ, kText},       {Ort, kText},       {Tel1, kText},
    {Tel2, kText},      {Fax, kText},       {Email, kText},     {www, kText},
    {Herold, kText},    {KSV, kText},       {FBNr, kText},      {Bon, kNumber},
    {FGr, kNumber},     {QKen, kNumber},    {PrFl, kNumber},    {s1t, kNumber},
    {s1p, kNumber},     {s2t, kNumber},     {s2p, kNumber},     {s3t, kNumber},
    {s3p, kNumber},     {ZA, kText},        {KuKa, kText},      {ReMatch, kText},
    {BaNa, kText},      {Blz, kText},       {Ktn, kText},       {ZuoAll, kNumber},
    {branchesHead, kNumber}, {Res702, kNumber}, {furtherAddressesHead, kNumber},
    {contactsHead, kNumber}, {Res714, kNumber}, {zAnm, kNumber}, {Res722, kNumber},
    {contactPersonsHead, kNumber}, {LiefNr, kText}, {LockFlg, kText}, {UIDNrTail, kText},
    {KdSeit, kNumber},  {MtgNr, kText},     {KoStNr, kText},    {mailIdsHead, kNumber},
    {LndKen, kText},    {AdrArt, kNumber},  {ExpOutL, kNumber}, {ImpOutL, kNumber},
    {filler, kFiller},
};
static_assert(tilesRecord(kFields, kLength));
}  // namespace ADRV3Satz

namespace ADRSatz {
inline constexpr int kLength = 502;
inline constexpr int kSlotLength = 520;
inline constexpr int kFirstDataRecord = 3;

inline constexpr Field Nr{1, 10};  // address number, the key, upper case
inline constexpr Field KdNr{11, 10};
inline constexpr Field UIDNr{21, 12};
inline constexpr Field Anr{33, 15};
inline constexpr Field Nam1{48, 30};
inline constexpr Field Nam2{78, 30};
inline constexpr Field Str{108, 30};
inline constexpr Field pf{138, 20};
inline constexpr Field PLZ{158, 7};
inline constexpr Field Ort{165, 30};
inline constexpr Field Tel1{195, 30};
inline constexpr Field Tel2{225, 30};
inline constexpr Field Fax{255, 30};
inline constexpr Field Email{285, 30};
inline constexpr Field Res315{315, 75};  // three texts of 25
inline constexpr Field BrAll{390, 60};   // `Br1` to `Br10`, 6 characters each
inline constexpr Field remarkHead{450, 4};          // Long: chain "T" in "STAMM___.OFF"
inline constexpr Field Res454{454, 4};
inline constexpr Field Res458{458, 2};
inline constexpr Field contactPersonsHead{460, 4};  // Long: chain "A"
inline constexpr Field Res464{464, 12};  // six Integers
inline constexpr Field Res476{476, 2};
inline constexpr Field Res478{478, 6};
inline constexpr Field filler{484, 19};

// `Br1` to `Br10`: Br(i), i = 1 to 10.
constexpr Field Br(int i) { return element(BrAll, 6, i); }

inline constexpr LayoutField kFields[] = {
    {Nr, kText},       {KdNr, kText},     {UIDNr, kText},   {Anr, kText},
    {Nam1, kText},     {Nam2, kText},     {Str, kText},     {pf, kText},
    {PLZ, kText},      {Ort, kText},      {Tel1, kText},    {Tel2, kText},
    {Fax, kText},      {Email, kText},    {Res315, kText},  {BrAll, kText},
    {remarkHead, kNumber}, {Res454, kNumber}, {Res458, kNumber},
    {contactPersonsHead, kNumber}, {Res464, kNumber}, {Res476, kText},
    {Res478, kText},   {filler, kFiller},
};
static_assert(tilesRecord(kFields, kLength));
}  // namespace ADRSatz

}  // namespace bau::layout
