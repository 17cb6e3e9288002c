/*
 * Maps a key to a record number, either as a sorted array searched by halves or as a hash table
 * with linear probing. An empty slot table marks the sorted form; the first key added out of
 * ascending order builds the table, and nothing here turns it back. In both forms the entries keep
 * their order of adding and point into one shared text.
 */
#include "quantities/element_position_directory.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace bau {

uint64_t PositionsVerzeichnis::hash(std::string_view key) {
    // Eight bytes at a time: a position number is at most 14 characters, so
    // two rounds of a multiply-xorshift mix.
    uint64_t h = 0x9E3779B97F4A7C15ull ^ key.size();
    for (std::size_t i = 0; i < key.size(); i += 8) {
        uint64_t w = 0;
        std::memcpy(&w, key.data() + i, std::min<std::size_t>(8, key.size() - i));
        h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
        h ^= h >> 31;
    }
    return h * 0x94D049BB133111EBull;
}

namespace {

constexpr uint32_t kIndexMask = (uint32_t{1} << 24) - 1;

// Probing starts from the low bits of the hash, so the tag takes the top byte: keys that meet in a
// slot can still differ in it.
uint32_t tagOf(uint64_t h) { return uint32_t(h >> 56) << 24; }

// Slots for n keys at a load of at most three quarters.
std::size_t slotsFor(std::size_t n) { return std::max<std::size_t>(16, std::bit_ceil(n + n / 3 + 1)); }

}  // namespace

void PositionsVerzeichnis::reserve(std::size_t n) {
    n = std::min(n, kMaxEntries);
    entries_.reserve(n);
    keys_.reserve(n * 8);
    // Slots allocated here would end the sorted form, so only an existing table grows.
    if (!sorted() && slotsFor(n) > slots_.size()) rehash(slotsFor(n));
}

std::size_t PositionsVerzeichnis::slotOf(std::string_view key, uint64_t h) const {
    const std::size_t mask = slots_.size() - 1;
    const uint32_t tag = tagOf(h);
    // Ends because slotsFor leaves empty slots: 11 keys give 11 + 3 + 1 = 15, so 16 slots; 12 give
    // 17, so 32.
    for (std::size_t s = h & mask;; s = (s + 1) & mask) {
        const uint32_t slot = slots_[s];
        const uint32_t i = slot & kIndexMask;
        if (i == 0 || ((slot & ~kIndexMask) == tag && keyOf(entries_[i - 1]) == key)) return s;
    }
}

void PositionsVerzeichnis::rehash(std::size_t slots) {
    slots_.assign(slots, 0);
    const std::size_t mask = slots - 1;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const uint64_t h = hash(keyOf(entries_[i]));
        // The entries are distinct, so the first empty slot serves without comparing keys.
        std::size_t s = h & mask;
        while (slots_[s] != 0) s = (s + 1) & mask;
        slots_[s] = tagOf(h) | uint32_t(i + 1);
    }
}

bool PositionsVerzeichnis::add(std::string_view key, int32_t record) {
    if (entries_.size() >= kMaxEntries) return false;
    if (sorted()) {
        const int order = entries_.empty() ? 1 : key.compare(keyOf(entries_.back()));
        if (order == 0) return false;  // the first of a repeated number stays
        if (order > 0) {
            entries_.push_back({uint32_t(keys_.size()), uint32_t(key.size()), record});
            keys_.append(key);
            return true;
        }
        // The capacity includes the keys announced through reserve, so the table is sized for them
        // at once.
        rehash(slotsFor(entries_.capacity() + 1));  // out of order: from now on by hash
    }
    // With 16 slots the twelfth key needs 32 and gets 64, which keeps rebuilding rare.
    if (slotsFor(entries_.size() + 1) > slots_.size()) rehash(slotsFor(entries_.size() + 1) * 2);
    const uint64_t h = hash(key);
    const std::size_t s = slotOf(key, h);
    if (slots_[s] != 0) return false;
    entries_.push_back({uint32_t(keys_.size()), uint32_t(key.size()), record});
    keys_.append(key);
    slots_[s] = tagOf(h) | uint32_t(entries_.size());
    return true;
}

int32_t PositionsVerzeichnis::find(std::string_view key) const {
    if (sorted()) {
        const auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                                         [&](const Entry& e, std::string_view k) { return keyOf(e) < k; });
        return it != entries_.end() && keyOf(*it) == key ? it->record : 0;
    }
    const uint32_t i = slots_[slotOf(key, hash(key))] & kIndexMask;
    return i == 0 ? 0 : entries_[i - 1].record;
}

}  // namespace bau
