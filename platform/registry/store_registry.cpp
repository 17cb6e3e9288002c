/*
 * Answers registry calls by turning a handle into a location, a hive and a path, then looking that
 * path up in the tree the store hands out. Queries go through readHandle and readKey to a
 * snapshot; changes go through changeHandle and changeKey, which give the store's update a
 * callback. That callback answers ERROR_SUCCESS for a changed tree, kUnchanged for one left alone,
 * or an error. openKey and createKey add handles to open_, and closeKey takes them out.
 */
#include "platform/registry/store_registry.h"

#include "platform/registry/file_hive_store.h"
#include "platform/registry/hive_text.h"


namespace bau::reg {

StoreRegistry::StoreRegistry(std::shared_ptr<HiveStore> store) : store_(std::move(store)) {}

// The pointer for a hive handle leads to the one shared hiveKey_, which the next hive lookup
// overwrites; one for an issued handle holds until closeKey erases the entry. Use it at once, or
// take a copy through resolve.
const StoreRegistry::OpenKey* StoreRegistry::find(HKEY handle) {
    if (hiveName(handle)) {
        hiveKey_.location = store_->location();
        hiveKey_.hive = handle;
        return &hiveKey_;
    }
    auto it = open_.find(handle);
    return it == open_.end() ? nullptr : &it->second;
}

// Copies the entry so that the caller can lengthen the path without touching the open handle's
// own; for an unknown handle, key keeps what it had.
bool StoreRegistry::resolve(HKEY handle, OpenKey& key) {
    const OpenKey* found = find(handle);
    if (found) key = *found;
    return found != nullptr;
}

HKEY StoreRegistry::issue(OpenKey key) {
    HKEY handle = next_;
    // Handles run 0x100, 0x104, 0x108; closing one does not step the counter back, so a stale
    // handle does not come to mean a newer key.
    next_ += 4;
    open_.emplace(handle, std::move(key));
    return handle;
}

// found points into tree, so the caller must keep the snapshot for as long as it uses the key.
int32_t StoreRegistry::readKey(const OpenKey& key, HiveSnapshot& tree, const HiveKey*& found) {
    found = nullptr;
    if (int32_t rc = store_->read(key.location, key.hive, tree)) return rc;
    found = tree->find(key.path);
    return found ? ERROR_SUCCESS : ERROR_KEY_DELETED;
}

int32_t StoreRegistry::readHandle(HKEY handle, HiveSnapshot& tree, const HiveKey*& found) {
    found = nullptr;
    const OpenKey* key = find(handle);
    return key ? readKey(*key, tree, found) : ERROR_INVALID_HANDLE;
}

int32_t StoreRegistry::changeHandle(HKEY handle, const std::function<int32_t(HiveKey&)>& change) {
    const OpenKey* key = find(handle);
    return key ? changeKey(*key, change) : ERROR_INVALID_HANDLE;
}

int32_t StoreRegistry::changeKey(const OpenKey& key, const std::function<int32_t(HiveKey&)>& change) {
    if (!key.writable) return ERROR_ACCESS_DENIED;
    return store_->update(key.location, key.hive, [&](HiveTree& tree) {
        HiveKey* found = tree.find(key.path);
        return found ? change(*found) : ERROR_KEY_DELETED;
    });
}

int32_t StoreRegistry::openKey(HKEY parent, std::string_view subKey, HKEY& result) {
    result = 0;
    OpenKey key;
    if (!resolve(parent, key)) return ERROR_INVALID_HANDLE;
    for (auto& part : splitKeyPath(subKey)) key.path.push_back(std::move(part));
    if (key.path.size() > kMaxKeyDepth) return ERROR_FILE_NOT_FOUND;
    HiveSnapshot tree;
    const HiveKey* found;
    int32_t rc = readKey(key, tree, found);
    // readKey reports a missing path as a deleted key, which fits a handle issued earlier; for a
    // path being opened, the key simply is not there.
    if (rc == ERROR_KEY_DELETED) return ERROR_FILE_NOT_FOUND;
    if (rc) return rc;
    // The copy took over the parent's right to write, which a hive handle has; without this line
    // setValue would work through a key opened for reading.
    key.writable = false;
    result = issue(std::move(key));
    return ERROR_SUCCESS;
}

int32_t StoreRegistry::createKey(HKEY parent, std::string_view subKey, HKEY& result) {
    result = 0;
    OpenKey key;
    if (!resolve(parent, key)) return ERROR_INVALID_HANDLE;
    if (!key.writable) return ERROR_ACCESS_DENIED;
    for (auto& part : splitKeyPath(subKey)) {
        if (!isStorableKeyName(part)) return ERROR_INVALID_PARAMETER;
        key.path.push_back(std::move(part));
    }
    if (key.path.size() > kMaxKeyDepth) return ERROR_INVALID_PARAMETER;
    // Start-up relies on this call to learn whether the settings can be
    // written at all: a key that exists already is not written again, but
    // the store must show that it could be.
    HiveSnapshot tree;
    int32_t rc = store_->read(key.location, key.hive, tree);
    if (rc == ERROR_SUCCESS && tree->find(key.path)) {
        rc = store_->checkWritable(key.location, key.hive);
    } else if (rc == ERROR_SUCCESS) {
        tree.reset();  // lets the store change its kept hive in place
        bool created = false;
        rc = store_->update(key.location, key.hive, [&](HiveTree& now) {
            // Another process may have made the key since the read above. created then stays
            // false, and checkWritable below gives the proof that the skipped write did not.
            if (now.find(key.path)) return kUnchanged;
            now.create(key.path);
            created = true;
            return ERROR_SUCCESS;
        });
        if (rc == ERROR_SUCCESS && !created) rc = store_->checkWritable(key.location, key.hive);
    }
    if (rc) return rc;
    result = issue(std::move(key));
    return ERROR_SUCCESS;
}

int32_t StoreRegistry::closeKey(HKEY key) {
    if (hiveName(key)) return ERROR_SUCCESS;
    return open_.erase(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

int32_t StoreRegistry::queryValue(HKEY handle, std::string_view name, uint32_t& type, std::string& data) {
    type = REG_NONE;
    data.clear();
    HiveSnapshot tree;
    const HiveKey* found;
    if (int32_t rc = readHandle(handle, tree, found)) return rc;
    const HiveValue* value = found->value(name);
    if (!value) return ERROR_FILE_NOT_FOUND;
    type = value->type;
    data = value->data;
    return ERROR_SUCCESS;
}

int32_t StoreRegistry::setValue(HKEY handle, std::string_view name, uint32_t type, std::string_view data) {
    return changeHandle(handle, [&](HiveKey& k) { return k.setValue(name, type, data) ? ERROR_SUCCESS : kUnchanged; });
}

int32_t StoreRegistry::setValuesUnlessMarked(HKEY handle, std::string_view marker,
                                             const std::vector<NamedValue>& values) {
    // Looked at under the hive's lock, so a copy another process made (and
    // a setting it changed after) just before stays as it is.
    return changeHandle(handle, [&](HiveKey& k) {
        // An empty marker drops the test, and a marker that is there with empty text does not hold
        // the copy back either.
        if (!marker.empty()) {
            const HiveValue* m = k.value(marker);
            if (m != nullptr && !textOf(m->data).empty()) return kUnchanged;
        }
        bool changed = false;
        // setValue stands left of the || so that it runs for each value; the other way round, the
        // first change would keep the rest from being written.
        for (const NamedValue& v : values) changed = k.setValue(v.name, v.type, v.data) || changed;
        return changed ? ERROR_SUCCESS : kUnchanged;
    });
}

int32_t StoreRegistry::deleteValue(HKEY handle, std::string_view name) {
    return changeHandle(handle, [&](HiveKey& k) {
        return k.deleteValue(name) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

int32_t StoreRegistry::enumValue(HKEY handle, uint32_t index, std::size_t nameRoom, std::size_t dataRoom,
                                 std::string& name, uint32_t& type, std::string& data) {
    name.clear();
    data.clear();
    type = REG_NONE;
    HiveSnapshot tree;
    const HiveKey* found;
    if (int32_t rc = readHandle(handle, tree, found)) return rc;
    if (index >= found->values.size()) return ERROR_NO_MORE_ITEMS;
    const HiveValue& value = found->values[index];
    type = value.type;
    // The name's room includes a terminator, the data's does not: a name of 9 bytes needs nameRoom
    // 10, while 10 bytes of data fit dataRoom 10. On ERROR_MORE_DATA the type is set, but name and
    // data stay empty.
    if (value.name.size() >= nameRoom || value.data.size() > dataRoom) return ERROR_MORE_DATA;
    name = value.name;
    data = value.data;
    return ERROR_SUCCESS;
}

int32_t StoreRegistry::enumKey(HKEY handle, uint32_t index, std::size_t nameRoom, std::string& name) {
    name.clear();
    HiveSnapshot tree;
    const HiveKey* found;
    if (int32_t rc = readHandle(handle, tree, found)) return rc;
    if (index >= found->subKeys.size()) return ERROR_NO_MORE_ITEMS;
    const std::string& sub = found->subKeys[index].name;
    if (sub.size() >= nameRoom) return ERROR_MORE_DATA;
    name = sub;
    return ERROR_SUCCESS;
}

int32_t StoreRegistry::deleteKey(HKEY parent, std::string_view subKey) {
    OpenKey key;
    if (!resolve(parent, key)) return ERROR_INVALID_HANDLE;
    KeyPath rest = splitKeyPath(subKey);
    if (rest.empty()) return ERROR_INVALID_PARAMETER;
    // For A\B\C, last becomes C and the path grows by A and B, so the change runs on B, the key
    // above the one to go.
    std::string last = rest.back();
    rest.pop_back();
    key.path.insert(key.path.end(), rest.begin(), rest.end());
    const bool through = !rest.empty();
    int32_t rc = changeKey(key, [&](HiveKey& above) {
        const HiveKey* gone = above.subKey(last);
        if (!gone) return ERROR_FILE_NOT_FOUND;
        if (!gone->subKeys.empty()) return ERROR_ACCESS_DENIED;
        above.deleteSubKey(last);
        return ERROR_SUCCESS;
    });
    // A missing key on the way down is a missing key, not a vanished handle.
    return through && rc == ERROR_KEY_DELETED ? ERROR_FILE_NOT_FOUND : rc;
}

std::shared_ptr<Registry> makeFileRegistry() {
    return std::make_shared<StoreRegistry>(std::make_shared<FileHiveStore>());
}

std::shared_ptr<Registry> makeMemoryRegistry() {
    return std::make_shared<StoreRegistry>(std::make_shared<MemoryHiveStore>());
}

}  // namespace bau::reg
