// KonvertLänderCode: addresses whose postal code still carries a country
// prefix ("A-1010") get the country id and the bare postal code.

#include "addresses/adr_engine.h"

#include "addresses/address_layout.h"
#include "addresses/engine_support.h"
#include "addresses/master_by_key.h"
#include "base/strings.h"
#include "platform/utility/text_ops.h"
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
    GetIndexADR();
    for (int32_t nr = kFirstSatz; nr <= ind_; ++nr) {
        std::string bytes;
        raiseIfFailed(readRecord(master_, nr, bytes), "KonvertLänderCode");
        bytes.resize(std::size_t(kADRSatzLen), '\0');
        Record work(std::move(bytes));
        if (!convert(work)) continue;
        // Converted as stored now, under one lock with the write, and found
        // by its match code: another user may have edited the address or
        // moved it since it was read.
        int32_t record = nr;
        (void)updateAddressByKey(master_, work.text(A::Nr), record, [](std::string& stored) {
            Record now(std::move(stored));
            (void)convert(now);
            stored = std::move(now.bytes());
        });
    }
}

}  // namespace bau
