#pragma once
// Where the hives are kept. A store hands out a copy of a hive to read and
// changes a hive as one step: `update` runs the change on the hive as it is
// at that moment, under the store's write lock, and keeps the result, so two
// writers (threads or processes) never lose each other's values.

#include "platform/registry/hive_tree.h"
#include "platform/registry/registry.h"

#include <functional>
#include <map>
#include <string>

namespace bau::reg {

// A change that succeeded but altered nothing; the store skips the write.
inline constexpr int32_t kUnchanged = -1;

// "HKEY_CURRENT_USER" or "HKEY_LOCAL_MACHINE"; nullptr for any other handle.
const char* hiveName(HKEY hive);

class HiveStore {
public:
    virtual ~HiveStore() = default;
    // The place the store works on now; a key handle keeps the place it was
    // opened in (the file store's home folder, read at each open).
    virtual std::string location() const = 0;
    // A missing hive reads as an empty tree.
    virtual int32_t read(const std::string& location, HKEY hive, HiveTree& tree) = 0;
    using Change = std::function<int32_t(HiveTree&)>;
    // Keeps the changed hive when `change` returns ERROR_SUCCESS.
    virtual int32_t update(const std::string& location, HKEY hive, const Change& change) = 0;
};

// Hives in memory, for the test twin.
class MemoryHiveStore : public HiveStore {
public:
    std::string location() const override { return {}; }
    int32_t read(const std::string&, HKEY hive, HiveTree& tree) override {
        tree = hives_[hive];
        return ERROR_SUCCESS;
    }
    int32_t update(const std::string&, HKEY hive, const Change& change) override {
        HiveTree copy = hives_[hive];
        int32_t rc = change(copy);
        if (rc == kUnchanged) return ERROR_SUCCESS;
        if (rc == ERROR_SUCCESS) hives_[hive] = std::move(copy);
        return rc;
    }

private:
    std::map<HKEY, HiveTree> hives_;
};

}  // namespace bau::reg
