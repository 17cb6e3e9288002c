#pragma once
// The count a cursor walks by: the header's `LetzterSatz`, capped at the
// records the file holds. A damaged count beyond the end would have a
// cursor walk records that are not there (read as NUL) up to the count.

#include "core/record.h"
#include "records/channels.h"

#include <cstdint>
#include <functional>
#include <string>

namespace bau {

// `count` (as read from the header of the file on `kanal`) capped at the
// last record the file holds, a short last one included. The damage is
// reported to the error object (62, `source`) once per open of the file.
int32_t heldCount(const Kanal& kanal, int32_t count, const std::string& source);

// The same for a file kept in key order whose records hold their key at
// `key` (`inKeyOrder`, where given, says whether the file is in key order
// now). A last record whose key is all NUL (an append a power cut cut
// short, which refuses every insert and removal, records/record_shift.h)
// is told too (62, `source`, the file and record named), unless the open
// told of such a record already (records/keyless_records.h). The key is
// read once for each count the open meets, so a walk reads nothing more,
// and `inKeyOrder` is asked only of a key found NUL.
int32_t heldCount(const Kanal& kanal, int32_t count, const std::string& source, const Field& key,
                  const std::function<bool()>& inKeyOrder = nullptr);

}  // namespace bau
