#pragma once
// The supplier-rating record `LiefBeurtSatz` of "STAMM___.ADB": file kind 52,
// 256-byte slots, data from record 2, sorted by the 68-character key made of
// the match code (10), the site (43) and the trade (15) at 1-68, compared
// byte by byte. The rating fills 244 bytes of its slot: 240 bytes of rating
// and the head of its text chain.

#include "core/layout.h"

namespace bau::layout::LiefBeurtSatz {

inline constexpr int kLength = 244;
inline constexpr int kSlotLength = 256;
inline constexpr int kFirstDataRecord = 2;

inline constexpr Field AdrMatch{1, 10};
inline constexpr Field Baust{11, 43};
inline constexpr Field Gew{54, 15};
inline constexpr Field Key{1, 68};  // AdrMatch, Baust and Gew together
inline constexpr Field SubBL{69, 30};
inline constexpr Field SubPol{99, 30};
inline constexpr Field EigBL{129, 30};
inline constexpr Field EigOBL{159, 30};
inline constexpr Field eUser{189, 6};
inline constexpr Field Edat{195, 4};        // Long day number
inline constexpr Field uUser{199, 6};
inline constexpr Field uDat{205, 4};        // Long day number
inline constexpr Field LstEdtUser{209, 6};
inline constexpr Field LstEdtDat{215, 4};   // Long day number
inline constexpr Field NoteAll{219, 20};    // `Note`(1) to `Note`(10), Integers, mark x 100
inline constexpr Field GesNote{239, 2};     // Integer, total mark x 100
inline constexpr Field textHead{241, 4};    // Long: chain "L" in "STAMM___.ADF"

// `Note`(i), i = 1 to 10.
constexpr Field Note(int i) { return element(NoteAll, 2, i); }

inline constexpr LayoutField kFields[] = {
    {AdrMatch, kText},   {Baust, kText},       {Gew, kText},         {SubBL, kText},
    {SubPol, kText},     {EigBL, kText},       {EigOBL, kText},      {eUser, kText},
    {Edat, kNumber},     {uUser, kText},       {uDat, kNumber},      {LstEdtUser, kText},
    {LstEdtDat, kNumber}, {NoteAll, kNumber},  {GesNote, kNumber},   {textHead, kNumber},
};
static_assert(tilesRecord(kFields, kLength));
static_assert(Key.pos == AdrMatch.pos && lastPos(Key) == lastPos(Gew));

}  // namespace bau::layout::LiefBeurtSatz

// The ratings of a project: chain "l" of ".PLT" (owner key empty, chunk 117),
// three entries per rating, rating i in entries 3i-2, 3i-1 and 3i; each
// rating's text is a chain " " of ".PLT" (chunk 117). The head of chain "l"
// is a Long at bytes 123-126 of record 6 of ".PLV".
namespace bau::layout::LiefBeurtEintrag {

inline constexpr int kLength = 117;
inline constexpr int kRatings = 50;
inline constexpr int kEntriesPerRating = 3;
inline constexpr int32_t kPLVSatz = 6;
inline constexpr Field kopf{123, 4};  // in ".PLV" record 6 (384 bytes)

// The first entry.
namespace Erster {
inline constexpr Field AdrMatch{1, 10};
inline constexpr Field Baust{11, 43};
inline constexpr Field Gew{54, 15};
inline constexpr Field SubBL{69, 30};
inline constexpr Field nulls{99, 19};
inline constexpr LayoutField kFields[] = {
    {AdrMatch, kText}, {Baust, kText}, {Gew, kText}, {SubBL, kText}, {nulls, kFiller},
};
static_assert(tilesRecord(kFields, kLength));
}  // namespace Erster

// The second entry.
namespace Zweiter {
inline constexpr Field SubPol{1, 30};
inline constexpr Field EigBL{31, 30};
inline constexpr Field EigOBL{61, 30};
inline constexpr Field eUser{91, 6};
inline constexpr Field Edat{97, 4};   // Long day number
inline constexpr Field uUser{101, 6};
inline constexpr Field uDat{107, 4};  // Long day number
inline constexpr Field nulls{111, 7};
inline constexpr LayoutField kFields[] = {
    {SubPol, kText}, {EigBL, kText}, {EigOBL, kText}, {eUser, kText},
    {Edat, kNumber}, {uUser, kText}, {uDat, kNumber}, {nulls, kFiller},
};
static_assert(tilesRecord(kFields, kLength));
}  // namespace Zweiter

// The third entry.
namespace Dritter {
inline constexpr Field blanks{1, 6};
inline constexpr Field nulls1{7, 4};
inline constexpr Field NoteAll{11, 20};     // `Note`(1) to `Note`(10), Integers, mark x 100
inline constexpr Field GesNote{31, 2};      // Integer, total mark x 100
inline constexpr Field textHead{33, 4};     // Long: chain " " of ".PLT", 0 = no text
inline constexpr Field nulls2{37, 64};
inline constexpr Field LstEdtUser{101, 6};
inline constexpr Field LstEdtDat{107, 4};   // Long day number
inline constexpr Field nulls3{111, 7};
constexpr Field Note(int i) { return element(NoteAll, 2, i); }
inline constexpr LayoutField kFields[] = {
    {blanks, kText},     {nulls1, kFiller},     {NoteAll, kNumber},  {GesNote, kNumber}, {textHead, kNumber},
    {nulls2, kFiller},   {LstEdtUser, kText},   {LstEdtDat, kNumber}, {nulls3, kFiller},
};
static_assert(tilesRecord(kFields, kLength));
}  // namespace Dritter

}  // namespace bau::layout::LiefBeurtEintrag
