#pragma once
// The file-kind codes (`DateiArt`) of the keyed files: for each code the
// record length, the first data record, where the key lies and how the
// keyed insert builds a new record of the kind. Codes 1 to 4 (and 102) are
// the resource files, 10 the measurement sheets, 20 the offer register,
// 50 the older address store ("STAMM___.OFA", 520-byte slots), 51 the
// address master, 52 the supplier ratings, 70 the elements, 90 the search
// table; the rest are kinds that only the clients read and write. Any other
// code is unknown: a search reports not found and an insert writes nothing.

#include "core/record.h"

#include <cstdint>
#include <string_view>

namespace bau {

struct DateiArtInfo {
    int16_t code;
    int recordLength;     // bytes read for each probe; the slot a new record fills
    int32_t firstRecord;  // first data record searched, lowest slot of a new key
    Field key;            // where the key lies in the record
    bool insertable;      // false: search only (codes 6 and 7)
};

// The kind of a code, or nullptr for an unknown one.
const DateiArtInfo* dateiArtInfo(int16_t code);

// The new record of an insertable kind for `key` (upper-cased and padded to
// the key width): cleared as the kind's records are, with the key, the
// creation day, the user and the kind's own marks set. Its length is the
// kind's record length; a rating (code 52) fills its whole 256-byte slot, so
// nothing of an earlier occupant of the slot survives.
Record newRecordOfKind(const DateiArtInfo& kind, std::string_view key);

}  // namespace bau
