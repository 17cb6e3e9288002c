#pragma once
// Where the hives are kept. A store hands out the hive as it is now, to read,
// and changes a hive as one step: `update` runs the change on a copy of the
// hive as it is at that moment, under the store's write lock, and keeps the
// result, so two writers (threads or processes) never lose each other's
// values. A hive handed out is never changed afterwards; a change makes a
// new one.

#include "platform/registry/hive_tree.h"
#include "platform/registry/registry.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace bau::reg {

// A change that succeeded but altered nothing; the store skips the write.
inline constexpr int32_t kUnchanged = -1;

// "HKEY_CURRENT_USER" or "HKEY_LOCAL_MACHINE"; nullptr for any other handle.
const char* hiveName(HKEY hive);

using HiveSnapshot = std::shared_ptr<const HiveTree>;

class HiveStore {
public:
    virtual ~HiveStore() = default;
    // The place the store works on now; a key handle keeps the place it was
    // opened in (the file store's home folder, read at each open).
    virtual std::string location() const = 0;
    // A missing hive reads as an empty tree.
    virtual int32_t read(const std::string& location, HKEY hive, HiveSnapshot& tree) = 0;
    // A change that returns anything but ERROR_SUCCESS has left the tree as
    // it was (the store may keep it).
    using Change = std::function<int32_t(HiveTree&)>;
    // Keeps the changed hive when `change` returns ERROR_SUCCESS.
    virtual int32_t update(const std::string& location, HKEY hive, const Change& change) = 0;
    // ERROR_SUCCESS when a change of `hive` could be kept now, without
    // making one.
    virtual int32_t checkWritable(const std::string& location, HKEY hive) = 0;
};

// Hives in memory, for the test twin.
class MemoryHiveStore : public HiveStore {
public:
    std::string location() const override { return {}; }
    int32_t read(const std::string&, HKEY hive, HiveSnapshot& tree) override {
        tree = current(hive);
        return ERROR_SUCCESS;
    }
    int32_t update(const std::string&, HKEY hive, const Change& change) override {
        auto copy = std::make_shared<HiveTree>(*current(hive));
        int32_t rc = change(*copy);
        if (rc == kUnchanged) return ERROR_SUCCESS;
        if (rc == ERROR_SUCCESS) hives_[hive] = std::move(copy);
        return rc;
    }
    int32_t checkWritable(const std::string&, HKEY) override { return ERROR_SUCCESS; }

private:
    const HiveSnapshot& current(HKEY hive) {
        HiveSnapshot& tree = hives_[hive];
        if (!tree) tree = std::make_shared<const HiveTree>();
        return tree;
    }
    std::map<HKEY, HiveSnapshot> hives_;
};

}  // namespace bau::reg
