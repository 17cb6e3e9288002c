#pragma once
// One hive in memory: a tree of keys with their values, in the order of
// creation. Both stores (file and memory) load and change hives in this form;
// the lookups here are where names compare without regard to case.
//
// Invariants
// - `values` and `subKeys` are read freely but changed only through the
//   methods of HiveKey, which keep the name index of a long list in step:
//   a key with many sub-keys or values finds one by name without walking its
//   siblings, so a change stays proportional to the size of the hive.
// - No key lies deeper than kMaxKeyDepth below the hive (the platform's
//   registry stops there too); `create` is only called with shorter paths,
//   which the parser and the registry calls check first.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace bau::reg {

// Deepest key path a hive holds.
inline constexpr std::size_t kMaxKeyDepth = 512;

// Positions in a list of named items by the capitals of their names. Short
// lists are walked (cheaper than hashing); from kIndexFrom items on the
// index is kept.
class NameIndex {
public:
    static constexpr std::size_t kIndexFrom = 16;

    template <class Item>
    std::size_t find(const std::vector<Item>& items, std::string_view name) const;
    // `items` has just had its last item appended.
    template <class Item>
    void appended(const std::vector<Item>& items);
    // `items` lost an item in the middle: positions behind it moved.
    template <class Item>
    void rebuild(const std::vector<Item>& items);

private:
    std::unordered_map<std::string, std::size_t> positions_;
};

struct HiveValue {
    std::string name;
    uint32_t type = 0;
    std::string data;
};

struct HiveKey {
    HiveKey() = default;
    explicit HiveKey(std::string_view n) : name(n) {}

    std::string name;
    std::vector<HiveValue> values;
    std::vector<HiveKey> subKeys;

    HiveKey* subKey(std::string_view n);
    const HiveKey* subKey(std::string_view n) const;
    HiveValue* value(std::string_view n);
    const HiveValue* value(std::string_view n) const;
    // Replaces a value of the same name (keeping its place and its name's
    // case) or appends a new one. Text data gets its terminator here. False
    // when a value of that name held this type and data already.
    bool setValue(std::string_view n, uint32_t type, std::string_view data);
    bool deleteValue(std::string_view n);
    // Appends a new sub-key (the name must not be taken) and returns it.
    HiveKey& addSubKey(std::string_view n);
    bool deleteSubKey(std::string_view n);

private:
    NameIndex valueIndex_;
    NameIndex subKeyIndex_;
};

// A key path as its names; empty parts (doubled or outer "\") are dropped.
using KeyPath = std::vector<std::string>;
KeyPath splitKeyPath(std::string_view path);
std::string joinKeyPath(const KeyPath& path);

// Names compare as Windows does: letters of Windows-1252 without case.
bool sameName(std::string_view a, std::string_view b);
// The text in capitals of Windows-1252 (the form names compare in).
std::string capitals(std::string_view text);

struct HiveTree {
    HiveKey root;

    HiveKey* find(const KeyPath& path);
    const HiveKey* find(const KeyPath& path) const;
    // Finds or creates the key and every missing key above it; `path` holds
    // at most kMaxKeyDepth names.
    HiveKey& create(const KeyPath& path);
    bool empty() const { return root.values.empty() && root.subKeys.empty(); }
};

template <class Item>
std::size_t NameIndex::find(const std::vector<Item>& items, std::string_view name) const {
    if (items.size() < kIndexFrom) {
        for (std::size_t i = 0; i < items.size(); ++i)
            if (sameName(items[i].name, name)) return i;
        return items.size();
    }
    auto it = positions_.find(capitals(name));
    return it == positions_.end() ? items.size() : it->second;
}

template <class Item>
void NameIndex::appended(const std::vector<Item>& items) {
    if (items.size() < kIndexFrom) return;
    if (items.size() == kIndexFrom) return rebuild(items);
    positions_.emplace(capitals(items.back().name), items.size() - 1);
}

template <class Item>
void NameIndex::rebuild(const std::vector<Item>& items) {
    positions_.clear();
    if (items.size() < kIndexFrom) return;
    positions_.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) positions_.emplace(capitals(items[i].name), i);
}

}  // namespace bau::reg
