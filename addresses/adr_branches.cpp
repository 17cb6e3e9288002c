// The branches of an address (chain "b"), the company's branch catalogue
// (chain "B", headed by record 2 of the master), the branch dictionary built
// from it, and the mail-client ids of an address (chain "s").

#include "addresses/adr_engine.h"

#include "layouts/address_chain_layout.h"
#include "layouts/address_layout.h"
#include "addresses/engine_support.h"
#include "base/strings.h"
#include "core/automation_error.h"
#include "core/status.h"
#include "platform/dialog/dialog_host.h"
#include "platform/utility/number_images.h"
#include "records/record_shift.h"

namespace bau {

namespace {
namespace A = layout::ADRV3Satz;
namespace S = layout::AddressBranches;
namespace E = layout::BranchCatalogueEntry;
namespace H = layout::BranchCatalogueHead;
}  // namespace

// Fills the caller's table from the address's single block of chain "b". Rows count from 1, and
// the table's size decides how many slots are looked at. AnzahlBranchen counts the filled slots
// and is not the last filled position: with only slots 1 and 3 filled it is 2. Designations come
// from the dictionary, so BRAVerzInit has to run first. The block list kept in blocksb_ is what
// PutAdrBra later reuses.
void ADRV3Cls::GetAdrBra(BranchRows& AdrBra, int16_t& AnzahlBranchen) {
    blocksb_.assign(3, 0);
    blocksb_[1] = head(A::branchesHead);
    std::vector<std::string> chunks;
    const int16_t n = readChain('b', ownerKey(), blocksb_, 1, chunks);
    const std::string content = n >= 1 ? chunks[1] : std::string();
    AnzahlBranchen = 0;
    for (std::size_t i = 1; i < AdrBra.size(); ++i) {
        AdrBra[i][0] = Mid(content, S::slot(int(i)).pos, S::kSlotWidth);
        const std::string number = RTrim(AdrBra[i][0]);
        if (number.empty()) continue;
        ++AnzahlBranchen;
        // A number the catalogue lacks gets an empty designation and stays
        // out of the dictionary.
        const std::string* designation = dictionaryFind(number);
        // The designation is set for filled slots only; for an empty slot this column keeps what
        // the caller had in it.
        AdrBra[i][1] = designation ? *designation : std::string();
    }
}

// Prepares a list without blocks, so that PutAdrBra can write an address whose branches were not
// read before.
void ADRV3Cls::DimAdrBraPtr() { blocksb_.assign(3, 0); }

// Needs an earlier GetAdrBra or DimAdrBraPtr for the same address, since blocksb_ names the blocks
// the write reuses.
void ADRV3Cls::PutAdrBra(const std::vector<std::string>& AdrBra) {
    // Entry 0 is unused, so a full table has one entry more than there are slots.
    if (AdrBra.size() > std::size_t(S::kSlots) + 1)
        throw AutomationError(err::kIllegalCall, "ADRV3Cls:PutAdrBra", errorText(err::kIllegalCall));
    if (blocksb_.empty()) raiseSubscript("PutAdrBra");
    std::string content(std::size_t(S::all.width + 3), ' ');
    for (std::size_t i = 1; i < AdrBra.size(); ++i) {
        // Cut to the slot's width, a long number cannot run into the next slot; a short one keeps
        // the blanks behind it.
        const std::string number = Left(AdrBra[i], S::kSlotWidth);
        MidAssign(content, S::slot(int(i)).pos, Long(number.size()), number);
    }
    std::vector<std::string> chunks{std::string(), content};
    setHead(A::branchesHead, writeChain('b', ownerKey(), blocksb_, chunks, 1));
}

// Reads the catalogue's first block and entry count from record 2, then follows the chain. Row 0
// stays empty, and there are as many further rows as blocks were really read, whatever the stored
// count says.
void ADRV3Cls::GetBRA(CatalogueRows& Branchen) {
    std::string headBytes;
    raiseIfFailed(readRecord(master_, 2, headBytes, H::kWrittenLength), "GetBRA");
    // A short read is filled up with NUL, so that the cuts below stay inside the string and yield
    // 0.
    headBytes.resize(std::size_t(H::kWrittenLength), '\0');
    const int32_t first = util::CVL(headBytes.substr(std::size_t(H::head.pos - 1), 4));
    const int16_t count = std::max<int16_t>(util::CVI(headBytes.substr(std::size_t(H::count.pos - 1), 2)), 0);
    // One place for each block, the unused entry 0 and the closing 0: a count of 3 gives five
    // entries.
    blocksB_.assign(std::size_t(count) + 2, 0);
    blocksB_[1] = first;
    std::vector<std::string> chunks;
    const int16_t n = readChain('B', "", blocksB_, std::size_t(count), chunks);
    Branchen.assign(std::size_t(n) + 1, {});
    for (int16_t i = 1; i <= n; ++i) {
        const std::string& c = chunks[std::size_t(i)];
        Branchen[std::size_t(i)] = {RTrim(Mid(c, E::number.pos, E::number.width)),
                                    RTrim(Mid(c, E::designation.pos, E::designation.width)),
                                    RTrim(Mid(c, E::text.pos, E::text.width))};
    }
}

// Replaces the whole catalogue by rows 1 and up; an empty table or one with row 0 alone stores
// none. Call GetBRA before each PutBRA to have the old blocks reused, because BRAVerzInit at the
// end empties the block list.
void ADRV3Cls::PutBRA(const CatalogueRows& Branchen) {
    const int16_t n = int16_t(Branchen.empty() ? 0 : Branchen.size() - 1);
    if (blocksB_.size() < std::size_t(n) + 2) blocksB_.resize(std::size_t(n) + 2, 0);
    std::vector<std::string> chunks(std::size_t(n) + 1);
    for (int16_t i = 1; i <= n; ++i) {
        Record entry(std::string(std::size_t(E::filler.pos - 1), ' ') + std::string(std::size_t(E::filler.width), '\0'));
        const auto& row = Branchen[std::size_t(i)];
        for (auto [field, value] : {std::pair{E::number, &row[0]}, std::pair{E::designation, &row[1]},
                                    std::pair{E::text, &row[2]}}) {
            const std::string part = Left(*value, field.width);
            MidAssign(entry.bytes(), field.pos, Long(part.size()), part);
        }
        chunks[std::size_t(i)] = entry.bytes();
    }
    // The chain is written before record 2, as its first block is known only afterwards.
    const int32_t first = writeChain('B', "", blocksB_, chunks, n);
    std::string headBytes(std::size_t(H::kWrittenLength), '\0');
    headBytes.replace(std::size_t(H::head.pos - 1), 4, util::MKL(n > 0 ? first : 0));
    headBytes.replace(std::size_t(H::count.pos - 1), 2, util::MKI(n));
    raiseIfFailed(writeInRecord(master_, 2, 1, headBytes), "PutBRA");
    // The dictionary is rebuilt from the stored catalogue, so that later look-ups give the new
    // designations.
    BRAVerzInit();
}

void ADRV3Cls::BRAVerzInit() {
    branches_.clear();
    CatalogueRows work;
    GetBRA(work);
    for (std::size_t i = 1; i < work.size(); ++i) {
        // Of several entries with one number the first wins; each further one is reported and left
        // out.
        if (dictionaryFind(work[i][0]) != nullptr) {
            dialogHost().messageBox("Branche " + work[i][0] + " " + work[i][1] + " doppelt vorhanden!",
                                    vbExclamation, "Achtung");
            continue;
        }
        dictionaryAdd(work[i][0], work[i][1]);
    }
    blocksB_.clear();
}

// Only trailing blanks are dropped for the search, as in the catalogue's keys; leading ones count.
// A blank or unknown number gives "".
std::string ADRV3Cls::GetBrBez(const std::string& BrNr) const {
    if (Trim(BrNr).empty()) return {};
    const std::string* designation = dictionaryFind(RTrim(BrNr));
    return designation ? *designation : std::string();
}

void ADRV3Cls::GetBrNrBez(BranchRows& Branchen) const {
    // With an empty dictionary the caller's table is left untouched, not emptied.
    if (branches_.empty()) return;
    Branchen.assign(branches_.size() + 1, {});
    for (std::size_t i = 0; i < branches_.size(); ++i) Branchen[i + 1] = {branches_[i].first, branches_[i].second};
}

void ADRV3Cls::dictionaryAdd(const std::string& key, const std::string& value) { branches_.emplace_back(key, value); }

// Exact comparison, in catalogue order. The pointer leads into branches_ and holds only until the
// next dictionaryAdd or BRAVerzInit.
const std::string* ADRV3Cls::dictionaryFind(const std::string& key) const {
    for (const auto& [k, v] : branches_)
        if (k == key) return &v;
    return nullptr;
}

// Aktion 1 reads the ids, 2 writes them. A write needs a read of the same address before it,
// because longText takes the blocks to reuse from blockss_.
void ADRV3Cls::OutlookID(int16_t Aktion, std::string& ids) {
    if (Aktion != 1 && Aktion != 2) return;
    int32_t h = head(A::mailIdsHead);
    longText('s', "OutlookID", Aktion, blockss_, h, ids);
    if (Aktion == 2) setHead(A::mailIdsHead, h);
}

}  // namespace bau
