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
    // The scan follows the match codes, the master being sorted by them:
    // another user's insert moves addresses already seen up into the
    // numbers ahead, a delete moves the next one down behind the scan, and
    // the count is read at each step for addresses past the first count.
    // Records nr - 1 and nr in one read: another user's shift cannot come
    // between the two.
    auto readPair = [&](int32_t nr, Record& before, Record& at) {
        std::string bytes;
        raiseIfFailed(readBytes(master_, int64_t(nr - 2) * kADRSatzLen + 1, std::size_t(2 * kADRSatzLen), bytes),
                      "KonvertLänderCode");
        bytes.resize(std::size_t(2 * kADRSatzLen), '\0');
        before = Record(bytes.substr(0, std::size_t(kADRSatzLen)));
        at = Record(bytes.substr(std::size_t(kADRSatzLen)));
    };
    bool seen = false;
    std::string last;  // the code of the address looked at last
    Record before, work;
    for (int32_t nr = kFirstSatz;; ++nr) {
        GetIndexADR();
        // Past the end, a delete may still have moved the last addresses
        // down behind the scan.
        if (nr > ind_) {
            if (!seen || ind_ < kFirstSatz) break;
            readPair(ind_, before, work);
            if (work.text(A::Nr) <= last) break;
            nr = ind_;
        } else {
            readPair(nr, before, work);
        }
        if (seen) {
            if (work.text(A::Nr) <= last) continue;  // seen already
            if (nr > kFirstSatz && before.text(A::Nr) > last) {
                nr -= 2;  // the next one not seen moved down behind the scan
                continue;
            }
        }
        seen = true;
        last = work.text(A::Nr);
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
