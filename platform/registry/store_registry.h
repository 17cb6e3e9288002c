#pragma once
// The registry calls over a hive store: key handles, access rights and the
// Windows results, the same for the files of real use and the memory of the
// test twin.
//
// A handle names a key by its path, not by a place in memory: every call
// reads the hive as it is now, so a value another process wrote is seen at
// once, and a key deleted meanwhile gives ERROR_KEY_DELETED. The two hive
// handles are always open, for writing. A call that would leave a hive as
// it is writes nothing; opening an existing key for writing only proves
// that the hive could be written.

#include "platform/registry/hive_store.h"
#include "platform/registry/registry.h"

#include <map>
#include <memory>

namespace bau::reg {

class StoreRegistry : public Registry {
public:
    explicit StoreRegistry(std::shared_ptr<HiveStore> store);

    int32_t openKey(HKEY parent, std::string_view subKey, HKEY& result) override;
    int32_t createKey(HKEY parent, std::string_view subKey, HKEY& result) override;
    int32_t closeKey(HKEY key) override;
    int32_t queryValue(HKEY key, std::string_view name, uint32_t& type, std::string& data) override;
    int32_t setValue(HKEY key, std::string_view name, uint32_t type, std::string_view data) override;
    int32_t setValuesUnlessMarked(HKEY key, std::string_view marker, const std::vector<NamedValue>& values) override;
    int32_t deleteValue(HKEY key, std::string_view name) override;
    int32_t enumValue(HKEY key, uint32_t index, std::size_t nameRoom, std::size_t dataRoom,
                      std::string& name, uint32_t& type, std::string& data) override;
    int32_t enumKey(HKEY key, uint32_t index, std::size_t nameRoom, std::string& name) override;
    int32_t deleteKey(HKEY parent, std::string_view subKey) override;

private:
    struct OpenKey {
        std::string location;
        HKEY hive = 0;
        KeyPath path;
        bool writable = false;
    };

    // The key a handle stands for; nullptr (false) for an unknown handle.
    const OpenKey* find(HKEY handle);
    bool resolve(HKEY handle, OpenKey& key);
    HKEY issue(OpenKey key);
    // Reads the hive of `key` and finds the key in it.
    int32_t readKey(const OpenKey& key, HiveSnapshot& tree, const HiveKey*& found);
    int32_t readHandle(HKEY handle, HiveSnapshot& tree, const HiveKey*& found);
    // Changes the key of `key` under the store's lock.
    int32_t changeKey(const OpenKey& key, const std::function<int32_t(HiveKey&)>& change);
    int32_t changeHandle(HKEY handle, const std::function<int32_t(HiveKey&)>& change);

    std::shared_ptr<HiveStore> store_;
    std::map<HKEY, OpenKey> open_;
    OpenKey hiveKey_{{}, 0, {}, true};  // a hive handle, at the store's place now
    HKEY next_ = 0x100;
};

// The default of real use: hives as files under the home folder.
std::shared_ptr<Registry> makeFileRegistry();
// Hives in memory, empty at the start.
std::shared_ptr<Registry> makeMemoryRegistry();

}  // namespace bau::reg
