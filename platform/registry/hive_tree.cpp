/*
 * Looks up, adds and removes keys and values in a hive held in memory. A path is split into names,
 * and the tree walks them from the root, one sub-key lookup per name. Each lookup goes through the
 * name index of its list, so an append or removal must be followed by the matching index call
 * before the next search. Keys and values live by value in vectors, so a pointer or reference to
 * one lasts only until its list changes.
 */
#include "platform/registry/hive_tree.h"

#include "platform/codepage/codepage.h"
#include "platform/registry/registry.h"

namespace bau::reg {

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    if (a == b) return true;  // as a rule a name is given as it was created
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upperCp1252(static_cast<unsigned char>(a[i])) != upperCp1252(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string capitals(std::string_view text) { return upperCp1252(text); }

KeyPath splitKeyPath(std::string_view path) {
    KeyPath parts;
    std::size_t start = 0;
    // For "\A\\B" the empty parts at 0 and 3 are dropped, leaving "A" and "B". A path that ends in
    // "\" gets one more round with start equal to the size, which adds nothing.
    while (start <= path.size()) {
        std::size_t end = path.find('\\', start);
        if (end == std::string_view::npos) end = path.size();
        if (end > start) parts.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::string joinKeyPath(const KeyPath& path) {
    std::string out;
    for (const auto& part : path) {
        if (!out.empty()) out += '\\';
        out += part;
    }
    return out;
}

HiveKey* HiveKey::subKey(std::string_view n) {
    std::size_t at = subKeyIndex_.find(subKeys, n);
    return at < subKeys.size() ? &subKeys[at] : nullptr;
}

const HiveKey* HiveKey::subKey(std::string_view n) const { return const_cast<HiveKey*>(this)->subKey(n); }

HiveValue* HiveKey::value(std::string_view n) {
    std::size_t at = valueIndex_.find(values, n);
    return at < values.size() ? &values[at] : nullptr;
}

const HiveValue* HiveKey::value(std::string_view n) const { return const_cast<HiveKey*>(this)->value(n); }

bool HiveKey::setValue(std::string_view n, uint32_t type, std::string_view data) {
    std::string stored(data);
    // Done before the comparison below, so writing "abc" over a stored "abc" with its NUL counts
    // as no change. Empty text is stored as a single NUL.
    if (isTextType(type) && (stored.empty() || stored.back() != '\0')) stored += '\0';
    if (HiveValue* v = value(n)) {
        if (v->type == type && v->data == stored) return false;
        v->type = type;
        v->data = std::move(stored);
        return true;
    }
    values.push_back(HiveValue{std::string(n), type, std::move(stored)});
    valueIndex_.appended(values);
    return true;
}

bool HiveKey::deleteValue(std::string_view n) {
    std::size_t at = valueIndex_.find(values, n);
    if (at == values.size()) return false;
    values.erase(values.begin() + static_cast<std::ptrdiff_t>(at));
    // The items behind the gap moved down by one, so their indexed positions would now name the
    // wrong value.
    valueIndex_.rebuild(values);
    return true;
}

HiveKey& HiveKey::addSubKey(std::string_view n) {
    // May move the sibling keys in memory: pointers to them taken earlier are then invalid.
    subKeys.emplace_back(n);
    subKeyIndex_.appended(subKeys);
    return subKeys.back();
}

bool HiveKey::deleteSubKey(std::string_view n) {
    std::size_t at = subKeyIndex_.find(subKeys, n);
    if (at == subKeys.size()) return false;
    subKeys.erase(subKeys.begin() + static_cast<std::ptrdiff_t>(at));
    subKeyIndex_.rebuild(subKeys);
    return true;
}

HiveKey* HiveTree::find(const KeyPath& path) {
    HiveKey* key = &root;
    for (const auto& part : path) {
        key = key->subKey(part);
        if (!key) return nullptr;
    }
    return key;
}

const HiveKey* HiveTree::find(const KeyPath& path) const {
    return const_cast<HiveTree*>(this)->find(path);
}

HiveKey& HiveTree::create(const KeyPath& path) {
    HiveKey* key = &root;
    for (const auto& part : path) {
        HiveKey* next = key->subKey(part);
        // Growing this list moves only the children of `key`, never `key` itself, so the walk down
        // stays valid.
        if (!next) next = &key->addSubKey(part);
        key = next;
    }
    return *key;
}

}  // namespace bau::reg
