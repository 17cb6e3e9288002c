#include "platform/registry/hive_tree.h"

#include "platform/codepage/codepage.h"
#include "platform/registry/registry.h"

#include <algorithm>

namespace bau::reg {

namespace {

template <class Vec>
auto findNamed(Vec& items, std::string_view n) -> decltype(&items[0]) {
    for (auto& item : items)
        if (sameName(item.name, n)) return &item;
    return nullptr;
}

}  // namespace

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upperCp1252(static_cast<unsigned char>(a[i])) != upperCp1252(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string capitals(std::string_view text) { return upperCp1252(text); }

KeyPath splitKeyPath(std::string_view path) {
    KeyPath parts;
    std::size_t start = 0;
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

HiveKey* HiveKey::subKey(std::string_view n) { return findNamed(subKeys, n); }
const HiveKey* HiveKey::subKey(std::string_view n) const { return findNamed(subKeys, n); }
HiveValue* HiveKey::value(std::string_view n) { return findNamed(values, n); }
const HiveValue* HiveKey::value(std::string_view n) const { return findNamed(values, n); }

void HiveKey::setValue(std::string_view n, uint32_t type, std::string_view data) {
    std::string stored(data);
    if (isTextType(type) && (stored.empty() || stored.back() != '\0')) stored += '\0';
    if (HiveValue* v = value(n)) {
        v->type = type;
        v->data = std::move(stored);
        return;
    }
    values.push_back(HiveValue{std::string(n), type, std::move(stored)});
}

bool HiveKey::deleteValue(std::string_view n) {
    auto it = std::find_if(values.begin(), values.end(),
                           [&](const HiveValue& v) { return sameName(v.name, n); });
    if (it == values.end()) return false;
    values.erase(it);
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
        if (!next) {
            key->subKeys.push_back(HiveKey{part, {}, {}});
            next = &key->subKeys.back();
        }
        key = next;
    }
    return *key;
}

}  // namespace bau::reg
