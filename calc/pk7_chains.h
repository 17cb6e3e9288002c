#pragma once
// What the calculation store ".PK7" holds: 128-byte follow-up blocks of
// several chain kinds, each with its chunk length and the place of its head,
// and the apportionment records of the positions among them. The shapes of
// the blocks are the record layer's (`kPK7`, `kPK7Unkeyed` in
// records/side_files.h); this table says which kind uses which.

#include "layouts/k7_line.h"
#include "records/side_files.h"

#include <array>

namespace bau {

struct PK7Kette {
    char art;            // kind letter of the chain
    int chunk;           // chunk length
    const char* inhalt;  // what the chain holds
    const char* kopf;    // where its head is kept
};

inline constexpr std::array<PK7Kette, 9> kPK7Ketten{{
    {'K', 102, "calculation sheet of one position", "the position's LVSatz, position 270"},
    {'V', 117, "global calculation variables", ".PLV record 4, position 301"},
    {'W', 117, "goods-group table", ".PLV record 4, position 133"},
    {'Z', 117, "surcharges", ".PLV record 4, position 125"},
    {'G', 117, "device factors per equipment kind", ".PLV record 4, position 129"},
    {'H', 117, "controlling: main groups", ".PLV record 4, position 137"},
    {'g', 117, "controlling: groups", ".PLV record 4, position 141"},
    {'k', 117, "controlling: cost types", ".PLV record 4, position 145"},
    {'B', 117, "controlling: BAS entries", ".PLV record 4, position 149"},
}};

// The sheets' chunk is the keyed shape of the store; every other kind has
// no owner key. The apportionment records (`UMLSatz`, 128 bytes) lie
// between the blocks, numbered under the same header lock.
static_assert(kPK7Ketten[0].chunk == layout::K7Chunk::kLength && layout::kPK7.chunkLength == layout::K7Chunk::kLength &&
              layout::kPK7.ownerKeyLength == 15);
static_assert(kPK7Ketten[1].chunk == layout::kPK7Unkeyed.chunkLength);

}  // namespace bau
