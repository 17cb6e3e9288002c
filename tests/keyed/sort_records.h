#pragma once
// Records for the tests of a file sort: each its key (the first
// `kSortKeyWidth` bytes), its number and a pattern of its own to the end, so
// that a record lost, doubled or torn shows.

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace bau::test {

inline constexpr int16_t kSortKeyWidth = 10;

// `count` records of `length` bytes, their keys in a random order drawn from
// `seed`, or in key order.
inline std::string sortRecords(int32_t count, int16_t length, unsigned seed, bool inKeyOrder = false) {
    std::vector<int> keys(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) keys[std::size_t(i)] = 100000 + i;
    if (!inKeyOrder) std::shuffle(keys.begin(), keys.end(), std::mt19937(seed));
    std::string bytes;
    for (int i = 0; i < count; ++i) {
        std::string r = "K" + std::to_string(keys[std::size_t(i)]);
        r.resize(kSortKeyWidth, ' ');
        r += "#" + std::to_string(i) + "#";
        for (int at = int(r.size()); at < length; ++at) r += char('a' + (i * 7 + at) % 26);
        bytes += r;
    }
    return bytes;
}

}  // namespace bau::test
