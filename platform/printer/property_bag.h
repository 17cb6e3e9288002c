#pragma once
// The platform's persistable property bag: named values written in order and
// read back by name. The print set-up hands one to the print preview.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace bau {

using BagValue = std::variant<std::string, int16_t, int32_t, double, bool>;

class PropertyBag {
public:
    // Writes a value; a name written again keeps its place and takes the new value.
    void WriteProperty(const std::string& name, BagValue value) {
        for (auto& e : entries_)
            if (e.first == name) {
                e.second = std::move(value);
                return;
            }
        entries_.emplace_back(name, std::move(value));
    }
    std::optional<BagValue> ReadProperty(const std::string& name) const {
        for (const auto& e : entries_)
            if (e.first == name) return e.second;
        return std::nullopt;
    }
    const std::vector<std::pair<std::string, BagValue>>& entries() const { return entries_; }

private:
    std::vector<std::pair<std::string, BagValue>> entries_;
};

}  // namespace bau
