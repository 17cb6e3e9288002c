#pragma once
// The table of a table field (524, 537) built into the server: one row per
// content entry of the chain (117 characters each, as stored: four cells,
// flags and a format code), separators ("-") as lines under the row before,
// columns two fifths and one fifth of the usable page width each.

#include "platform/textserver/skriptor.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bau {

// Empties Value once a table is to be built. Entries after the first empty
// block count for nothing; a short or damaged entry reads as blanks past
// its end.
void txTabelleBauen(Skriptor_4& tx, const std::vector<std::string>& eintraege, int32_t tabelle, int32_t nTXFieldID,
                    std::string& Value);

}  // namespace bau
