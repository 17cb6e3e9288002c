#pragma once
// The project's info table: rows of a name (30 characters) and a value (60
// characters), kept as chain "i" of ".PLT" (chunk length 117, no owner key)
// whose head stands in ".PLV" record 2. `PRJ.GetInfoVariablen` reads 20 rows.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace bau {

inline constexpr std::size_t kInfoZeilen = 20;
using InfoZeile = std::array<std::string, 2>;
using InfoTabelle = std::array<InfoZeile, kInfoZeilen>;

// The capacity in rows is the block list's upper bound minus 1 (no more than
// the table's rows). Mode 1 reads the chain at `Bloecke[1]` into the rows (a
// head below 1 empties every row; rows beyond the chain stay as they are);
// mode 2 writes rows 1 to the last one that holds anything, and leaves the
// head in `Bloecke[1]` (0 when no row holds anything; the old head when the
// chain could not be written). Through a ".PLT" channel of the call's own.
void PositionsInfoLesenSchreiben(int32_t modus, std::vector<int32_t>& Bloecke, std::span<InfoZeile> tabelle);

}  // namespace bau
