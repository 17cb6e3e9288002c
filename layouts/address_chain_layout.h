#pragma once
// The entries of the address chains in "STAMM___.ADF" (one 363-character
// chunk per entry under the match code, 373 for the branch catalogue) and
// record 2 of "STAMM___.ADR", the head of the branch catalogue.

#include "core/layout.h"

namespace bau::layout {

// Record 2 of the master: the head of chain "B" and its entry count.
namespace BranchCatalogueHead {
inline constexpr Field head{1, 4};   // Long
inline constexpr Field count{5, 2};  // Integer
inline constexpr int kWrittenLength = 768;  // bytes 769-896 are never written
}  // namespace BranchCatalogueHead

// Chain "b": the branch numbers of an address, 60 slots of 6 characters.
namespace AddressBranches {
inline constexpr int kSlots = 60;
inline constexpr int kSlotWidth = 6;
inline constexpr Field all{1, kSlots * kSlotWidth};
constexpr Field slot(int i) { return element(all, kSlotWidth, i); }
}  // namespace AddressBranches

// Chain "B": one catalogue entry per block (no owner key).
namespace BranchCatalogueEntry {
inline constexpr int kLength = 373;
inline constexpr Field number{1, 6};
inline constexpr Field designation{7, 50};
inline constexpr Field text{57, 200};
inline constexpr Field filler{257, 117};
inline constexpr LayoutField kFields[] = {
    {number, kText}, {designation, kText}, {text, kText}, {filler, kFiller}};
static_assert(tilesRecord(kFields, kLength));
}  // namespace BranchCatalogueEntry

// Chain "A": `AnspPersSatz`, one contact person per block.
namespace AnspPersSatz {
inline constexpr int kLength = 363;
inline constexpr Field apAnr{1, 20};
inline constexpr Field apNam1{21, 30};
inline constexpr Field apNam2{51, 30};
inline constexpr Field apFkt{81, 20};
inline constexpr Field apAbt{101, 10};
inline constexpr Field apGDat{111, 4};  // Long day number
inline constexpr Field apTel1{115, 30};
inline constexpr Field apTel2{145, 30};
inline constexpr Field apEmail{175, 50};
inline constexpr Field apFax{225, 30};
inline constexpr Field apSex{255, 1};
inline constexpr Field apHob{256, 30};
inline constexpr Field apKenn{286, 6};
inline constexpr Field apZuoAll{292, 20};  // Integers `apZuo`(1) to `apZuo`(10)
inline constexpr Field apzAnm{312, 4};     // Long: head of the remark chain "a"
inline constexpr Field filler{316, 48};
constexpr Field apZuo(int z) { return element(apZuoAll, 2, z); }
inline constexpr LayoutField kFields[] = {
    {apAnr, kText},   {apNam1, kText}, {apNam2, kText},   {apFkt, kText},   {apAbt, kText},
    {apGDat, kNumber}, {apTel1, kText}, {apTel2, kText},  {apEmail, kText}, {apFax, kText},
    {apSex, kText},   {apHob, kText},  {apKenn, kText},   {apZuoAll, kNumber}, {apzAnm, kNumber},
    {filler, kFiller}};
static_assert(tilesRecord(kFields, kLength));
}  // namespace AnspPersSatz

// Chain "W": one further address per block.
namespace FurtherAddressEntry {
inline constexpr int kLength = 363;
inline constexpr Field match{1, 10};
inline constexpr Field remark{11, 40};
inline constexpr Field filler{51, 313};
inline constexpr LayoutField kFields[] = {{match, kText}, {remark, kText}, {filler, kFiller}};
static_assert(tilesRecord(kFields, kLength));
}  // namespace FurtherAddressEntry

// Chain "K": `KontaktSatz`, one contact per block. The numbers of a new
// entry are NUL bytes, as are the number fields of the template.
namespace KontaktSatz {
inline constexpr int kLength = 363;
inline constexpr Field koDat{1, 4};     // Long day number
inline constexpr Field koZeit{5, 4};    // Long time number
inline constexpr Field koArt{9, 2};     // Integer
inline constexpr Field koThem{11, 50};
inline constexpr Field koAnsp{61, 30};
inline constexpr Field koWer{91, 30};
inline constexpr Field konxtD{121, 4};
inline constexpr Field konxtZ{125, 4};
inline constexpr Field konxtArt{129, 2};
inline constexpr Field konxtAnsp{131, 30};
inline constexpr Field koStat{161, 2};
inline constexpr Field KozAnm{163, 4};  // Long: head of the remark chain "k"
inline constexpr Field filler{167, 197};
inline constexpr LayoutField kFields[] = {
    {koDat, kNumber},  {koZeit, kNumber},  {koArt, kNumber},     {koThem, kText},
    {koAnsp, kText},   {koWer, kText},     {konxtD, kNumber},    {konxtZ, kNumber},
    {konxtArt, kNumber}, {konxtAnsp, kText}, {koStat, kNumber},  {KozAnm, kNumber},
    {filler, kFiller}};
static_assert(tilesRecord(kFields, kLength));
}  // namespace KontaktSatz

}  // namespace bau::layout
