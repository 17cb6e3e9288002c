#pragma once
// The count a cursor walks by: the header's `LetzterSatz`, capped at the
// records the file holds. A damaged count beyond the end would have a
// cursor walk records that are not there (read as NUL) up to the count.

#include "records/channels.h"

#include <cstdint>
#include <string>

namespace bau {

// `count` (as read from the header of the file on `kanal`) capped at the
// last record the file holds, a short last one included. The damage is
// reported to the error object (62, `source`) once per open of the file.
int32_t heldCount(const Kanal& kanal, int32_t count, const std::string& source);

}  // namespace bau
