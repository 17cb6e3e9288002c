#pragma once
// One hive in memory: a tree of keys with their values, in the order of
// creation. Both stores (file and memory) load and change hives in this form;
// the lookups here are where names compare without regard to case.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bau::reg {

struct HiveValue {
    std::string name;
    uint32_t type = 0;
    std::string data;
};

struct HiveKey {
    std::string name;
    std::vector<HiveValue> values;
    std::vector<HiveKey> subKeys;

    HiveKey* subKey(std::string_view n);
    const HiveKey* subKey(std::string_view n) const;
    HiveValue* value(std::string_view n);
    const HiveValue* value(std::string_view n) const;
    // Replaces a value of the same name (keeping its place and its name's
    // case) or appends a new one. Text data gets its terminator here.
    void setValue(std::string_view n, uint32_t type, std::string_view data);
    bool deleteValue(std::string_view n);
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
    // Finds or creates the key and every missing key above it.
    HiveKey& create(const KeyPath& path);
    bool empty() const { return root.values.empty() && root.subKeys.empty(); }
};

}  // namespace bau::reg
