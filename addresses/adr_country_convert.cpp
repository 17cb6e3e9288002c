// KonvertLänderCode: addresses whose postal code still carries a country
// prefix ("A-1010") get the country id and the bare postal code.

#include "addresses/adr_engine.h"

#include "layouts/address_layout.h"
#include "addresses/engine_support.h"
#include "addresses/master_by_key.h"
#include "base/strings.h"
#include "platform/utility/text_ops.h"
#include "records/file_header.h"
#include "records/record_shift.h"

namespace bau {

namespace {

namespace A = layout::ADRV3Satz;

// The country id of an old prefix; "" for a prefix that names none.
std::string countryOfPrefix(const std::string& prefix) {
    if (prefix == "A") return "AT";
    if (prefix == "D") return "DE";
    if (prefix == "CZ") return "CZ";
    return {};
}

// Converts the record in place; false when it stays as it is.
bool convert(Record& r) {
    if (!Trim(r.text(A::LndKen)).empty()) return false;
    const std::vector<std::string> parts = util::ParseString(r.text(A::PLZ), "-");
    if (parts.size() < 2) return false;
    const std::string country = countryOfPrefix(parts[0]);
    if (country.empty()) return false;
    r.setText(A::PLZ, parts[1]);
    r.setText(A::LndKen, country);
    return true;
}

}  // namespace

void ADRV3Cls::KonvertLänderCode() {
    if (fileReadOnly_) {
        reportReadOnly("ADRV3Cls:KonvertLänderCode");
        return;
    }
    // One read from the header on gives the count and every address as they
    // stood at one moment (another user's shift cannot come inside a read);
    // some records more than the count read before cover inserts made since.
    // Each address is then converted as stored at its write, under one lock
    // with the write and found by its match code wherever other users'
    // inserts and deletes have moved it since.
    GetIndexADR();
    constexpr int32_t kSpare = 64;
    std::string bytes;
    raiseIfFailed(readBytes(master_, 1, std::size_t(std::max(ind_, kFirstSatz) + kSpare) * kADRSatzLen, bytes),
                  "KonvertLänderCode");
    if (bytes.size() < std::size_t(kADRSatzLen)) return;
    const int32_t count = Record(bytes.substr(0, std::size_t(kADRSatzLen))).int32(layout::DateiKopf::LetzterSatz.pos);
    for (int32_t nr = kFirstSatz; nr <= count; ++nr) {
        const std::size_t at = std::size_t(nr - 1) * std::size_t(kADRSatzLen);
        if (at + std::size_t(kADRSatzLen) > bytes.size()) {
            // More inserts than the spare records since the count was read:
            // the rest is read afresh (its addresses come after those seen).
            std::string rest;
            raiseIfFailed(readBytes(master_, int64_t(at) + 1, std::size_t(count - nr + 1) * kADRSatzLen, rest),
                          "KonvertLänderCode");
            bytes.resize(at);
            bytes += rest;
            if (at + std::size_t(kADRSatzLen) > bytes.size()) break;
        }
        Record work(bytes.substr(at, std::size_t(kADRSatzLen)));
        if (!convert(work)) continue;
        int32_t record = nr;
        (void)updateAddressByKey(master_, work.text(A::Nr), record, [](std::string& stored) {
            Record now(std::move(stored));
            (void)convert(now);
            stored = std::move(now.bytes());
        });
    }
    GetIndexADR();
}

}  // namespace bau
