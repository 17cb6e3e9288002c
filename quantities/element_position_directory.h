#pragma once
// `PositionsVerzeichnis`: the position numbers of a template bill of
// quantities, right-trimmed, each with its record number. Keys are exact
// and case-sensitive; a number met twice keeps its first record. The keys
// live in one block of text and the table holds small entries, so building
// a directory of 10,000 positions allocates a few times instead of once per
// position: it is built at every open of an element list.
// A bill kept sorted by its numbers (the usual case) needs no table: while
// the keys come in ascending order they are searched by halves, and the
// first key out of order builds the hash table over those before it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bau {

class PositionsVerzeichnis {
public:
    static constexpr std::size_t kMaxEntries = (std::size_t{1} << 24) - 1;
    void reserve(std::size_t n);
    // False (and nothing changed) when the key is there already, or when
    // the directory holds kMaxEntries keys.
    bool add(std::string_view key, int32_t record);
    // The record of the key; 0 when the directory lacks it.
    int32_t find(std::string_view key) const;
    std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        uint32_t offset;
        uint32_t length;
        int32_t record;
    };
    static uint64_t hash(std::string_view key);
    std::string_view keyOf(const Entry& e) const { return std::string_view(keys_).substr(e.offset, e.length); }
    // The slot of the key, or of the empty slot where it belongs.
    std::size_t slotOf(std::string_view key, uint64_t h) const;
    void rehash(std::size_t slots);
    bool sorted() const { return slots_.empty(); }

    std::string keys_;
    std::vector<Entry> entries_;
    // Entry index + 1 in the low 24 bits (0: an empty slot), 8 bits of the
    // key's hash above, so a probe compares keys only when those agree. Four
    // bytes a slot keep the table of a large template in the cache.
    std::vector<uint32_t> slots_;
};

}  // namespace bau
