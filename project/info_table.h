#pragma once
// The project's info table: up to 20 rows of a name (30 characters) and a
// value (60 characters), kept as chain "i" of ".PLT" (chunk length 117, no
// owner key) whose head stands in ".PLV" record 2.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace bau {

inline constexpr std::size_t kInfoZeilen = 20;
using InfoTabelle = std::array<std::array<std::string, 2>, kInfoZeilen>;

// Mode 1 reads the chain at `Bloecke[1]` into the rows (a head below 1 gives
// empty rows; rows beyond the chain stay as they are); mode 2 writes rows 1
// to the last one that holds anything, and leaves the head in `Bloecke[1]`
// (0 when no row holds anything). Through the project's ".PLT" channel.
void PositionsInfoLesenSchreiben(int32_t modus, std::vector<int32_t>& Bloecke, InfoTabelle& tabelle);

}  // namespace bau
