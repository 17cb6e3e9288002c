#pragma once
// Inside the chain packers: reading and writing a chunk array through
// DB_Folgedaten. Not for other callers.

#include "records/follow_chain.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bau::packing {

struct ChainArgs {
    int16_t chunkLength;
    const std::string& kind;
    const std::string& key;
    const Kanal& kanal;
    int32_t& Anz;
    std::vector<int32_t>& Bloecke;
};

// Reads the chain at Bloecke[1] with room for `capacity` chunks into
// Daten[1..n].
ChainResult readChunks(const ChainArgs& a, std::size_t capacity, std::vector<std::string>& Daten, int16_t& n);

// Writes Daten[1..n] as the chain.
ChainResult writeChunks(const ChainArgs& a, std::vector<std::string>& Daten, int16_t n);

// Reads the chain at Bloecke[1] with room for `capacity` chunks as one
// stored form of n * C bytes.
ChainResult readStored(const ChainArgs& a, std::size_t capacity, std::string& stored, int16_t& n);

// Writes a stored form of n * C bytes as the chain of n chunks.
ChainResult writeStored(const ChainArgs& a, std::string_view stored, int16_t n);

// Sets the head to 0: the owner has no chain.
void clearHead(std::vector<int32_t>& Bloecke);

// The bytes of a field in a stored chunk; fewer (or none) where the chunk
// is short, as from a block a read check refused.
std::string_view fieldOf(std::string_view chunk, int pos, int width);

}  // namespace bau::packing
