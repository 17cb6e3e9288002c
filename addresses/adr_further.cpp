// The further addresses of the current address (chain "W"): references to
// other addresses of the master by match code, each with a short remark.

#include "addresses/adr_engine.h"

#include "layouts/address_chain_layout.h"
#include "layouts/address_layout.h"
#include "addresses/engine_support.h"
#include "addresses/master_by_key.h"
#include "base/strings.h"
#include "records/keyed_file.h"
#include "records/record_shift.h"

namespace bau {

namespace {
namespace A = layout::ADRV3Satz;
namespace W = layout::FurtherAddressEntry;
}  // namespace

void ADRV3Cls::GetwAdr(FurtherRows& wAdr) {
    blocksW_.assign(std::size_t(kAnzWAdr) + 2, 0);
    blocksW_[1] = head(A::furtherAddressesHead);
    std::vector<std::string> chunks;
    const int16_t n = readChain('W', ownerKey(), blocksW_, std::size_t(kAnzWAdr), chunks);
    for (int16_t i = 1; i <= n; ++i) {
        if (std::size_t(i) >= wAdr.size()) raiseSubscript("GetwAdr");
        std::string c = chunks[std::size_t(i)];
        c.resize(std::size_t(W::kLength), '\0');
        wAdr[std::size_t(i)] = {c.substr(std::size_t(W::match.pos - 1), std::size_t(W::match.width)),
                                c.substr(std::size_t(W::remark.pos - 1), std::size_t(W::remark.width))};
    }
}

void ADRV3Cls::PutwAdr(const FurtherRows& wAdr) {
    if (wAdr.size() < std::size_t(kAnzWAdr) + 1) raiseSubscript("PutwAdr");
    int16_t n = kAnzWAdr;
    while (n >= 1 && Trim(wAdr[std::size_t(n)][0]).empty()) --n;
    std::vector<std::string> chunks(std::size_t(n) + 1);
    for (int16_t i = 1; i <= n; ++i) {
        std::string entry = std::string(std::size_t(W::filler.pos - 1), ' ') + std::string(std::size_t(W::filler.width), '\0');
        const std::string match = Left(wAdr[std::size_t(i)][0], W::match.width);
        const std::string remark = Left(wAdr[std::size_t(i)][1], W::remark.width);
        MidAssign(entry, W::match.pos, Long(match.size()), match);
        MidAssign(entry, W::remark.pos, Long(remark.size()), remark);
        chunks[std::size_t(i)] = std::move(entry);
    }
    setHead(A::furtherAddressesHead, writeChain('W', ownerKey(), blocksW_, chunks, n));
}

void ADRV3Cls::wAdrBez(const std::string& AdrMatch, std::vector<std::string>& wAdr) {
    if (Trim(AdrMatch).empty()) return;
    // The code is compared as given: only the stored form of 10 characters,
    // as GetwAdr returns it, can match.
    if (AdrMatch.size() != std::size_t(A::Nr.width) || ind_ < kFirstSatz) return;
    std::string key = AdrMatch;
    int32_t position = 0;
    bool found = false;
    DB_SearchKey(key, ind_, 51, master_, position, found, false);
    // Read by its code, the search result only where to look first: another
    // user may have shifted the master since the search, putting a
    // neighbour at the number, or added the address past the count read.
    std::string bytes;
    if (readAddressByKey(master_, key, position, bytes) == ByKeyOutcome::KeyGone) return;
    bytes.resize(std::size_t(kADRSatzLen), '\0');
    const Record r(std::move(bytes));
    if (wAdr.size() < 4) wAdr.resize(4);
    wAdr[1] = RTrim(r.text(A::Nam1)) + " " + RTrim(r.text(A::Nam2)) + " " + RTrim(r.text(A::Nam3));
    wAdr[2] = r.text(A::PLZ);
    wAdr[3] = r.text(A::Ort);
}

}  // namespace bau
