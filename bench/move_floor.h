#pragma once
// The floor of a build in random key order: the same inserts into a sorted
// file of fixed records, done as memmove in a buffer kept in memory (each
// key found by halves, the tail moved up by one record, the record put in
// the gap). A build through the file layer can come near this, not below.

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace bau::bench {

// Returns a byte of the result, so the work cannot be left out.
inline char memmoveBuild(const std::vector<std::string>& keys, std::size_t recordLength) {
    std::vector<char> file(keys.size() * recordLength, ' ');
    char* const base = file.data();
    std::size_t count = 0;
    for (const std::string& key : keys) {
        std::size_t lo = 0, hi = count;
        while (lo < hi) {
            const std::size_t mid = lo + (hi - lo) / 2;
            if (std::memcmp(base + mid * recordLength, key.data(), key.size()) < 0) lo = mid + 1;
            else hi = mid;
        }
        char* const slot = base + lo * recordLength;
        std::memmove(slot + recordLength, slot, (count - lo) * recordLength);
        std::memset(slot, ' ', recordLength);
        std::memcpy(slot, key.data(), key.size());
        ++count;
    }
    return file[recordLength / 2];
}

}  // namespace bau::bench
