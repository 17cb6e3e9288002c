/*
 * Wraps another registry, records the calls made through it and can make chosen ones fail. Each
 * call is first described as a record, then checked against the planned faults, and reaches the
 * inner registry only when no fault applies. The record is kept with its result either way.
 * Handles come from the inner registry; a map beside them remembers the path each was opened with,
 * so records show paths instead of numbers. The helpers that prepare or inspect contents talk to
 * the inner registry directly, so they neither appear in the record nor use up a fault.
 */
#include "platform/registry/registry_twin.h"

#include "platform/registry/hive_store.h"
#include "platform/registry/store_registry.h"

namespace bau::reg {

RegistryTwin::RegistryTwin(std::shared_ptr<Registry> inner)
    : inner_(inner ? std::move(inner) : makeMemoryRegistry()) {}

// `first` counts matching calls from 1, starting when the fault is added. A negative `count` makes
// it last until the faults are cleared.
void RegistryTwin::fail(Op op, int32_t code, int first, int count) {
    faults_.push_back(Fault{op, code, first, count});
}

void RegistryTwin::failAny(int32_t code, int first, int count) {
    faults_.push_back(Fault{std::nullopt, code, first, count});
}

void RegistryTwin::clearFaults() { faults_.clear(); }

// Every matching fault counts the call, even when an earlier one has already supplied the code. If
// several hit at once, the one added first decides, and the call adds one to the number of hits.
int32_t RegistryTwin::faultFor(Op op) {
    int32_t code = 0;
    for (Fault& f : faults_) {
        if (f.op && *f.op != op) continue;
        ++f.seen;
        // With first 2 and count 3, the matching calls 2, 3 and 4 fail and the fifth goes through.
        bool hit = f.seen >= f.first && (f.count < 0 || f.seen < f.first + f.count);
        if (hit && code == 0) code = f.code;
    }
    if (code) ++faultsHit_;
    return code;
}

// A hive gives its own name, an open key the path it was opened with. A handle that is neither,
// such as one already closed, shows as "?".
std::string RegistryTwin::keyName(HKEY handle, std::string_view subKey) const {
    std::string name;
    if (const char* hive = hiveName(handle)) name = hive;
    else if (auto it = names_.find(handle); it != names_.end()) name = it->second;
    else name = "?";
    if (!subKey.empty()) name += "\\" + std::string(subKey);
    return name;
}

// The record is added after the forwarded call returns, so `forward` can still fill in what came
// back. It is then moved into the list, which is why the result is read from there.
int32_t RegistryTwin::pass(Call call, const std::function<int32_t(Call&)>& forward) {
    call.result = faultFor(call.op);
    if (!call.result) call.result = forward(call);
    calls_.push_back(std::move(call));
    return calls_.back().result;
}

int32_t RegistryTwin::openOrCreate(Op op, HKEY parent, std::string_view subKey, HKEY& result) {
    // Cleared first, so a planned fault leaves no old handle with the caller.
    result = 0;
    return pass({op, keyName(parent, subKey)}, [&](Call& call) {
        int32_t rc = op == Op::OpenKey ? inner_->openKey(parent, subKey, result)
                                       : inner_->createKey(parent, subKey, result);
        // Keeps the full path for later calls: "Firma" opened below the handle of
        // "HKEY_CURRENT_USER\Software" is recorded as "HKEY_CURRENT_USER\Software\Firma".
        if (!rc) names_[result] = call.key;
        return rc;
    });
}

int32_t RegistryTwin::openKey(HKEY parent, std::string_view subKey, HKEY& result) {
    return openOrCreate(Op::OpenKey, parent, subKey, result);
}

int32_t RegistryTwin::createKey(HKEY parent, std::string_view subKey, HKEY& result) {
    return openOrCreate(Op::CreateKey, parent, subKey, result);
}

int32_t RegistryTwin::closeKey(HKEY key) {
    return pass({Op::CloseKey, keyName(key)}, [&](Call&) {
        int32_t rc = inner_->closeKey(key);
        // The record took its path before this, so it still names the key. A close that fails,
        // planned or real, keeps the name.
        if (!rc) names_.erase(key);
        return rc;
    });
}

int32_t RegistryTwin::queryValue(HKEY key, std::string_view name, uint32_t& type, std::string& data) {
    // A planned fault skips the inner call, so the outputs are emptied here and the caller finds
    // no leftovers from an earlier query.
    type = REG_NONE;
    data.clear();
    return pass({Op::QueryValue, keyName(key), std::string(name)}, [&](Call& call) {
        int32_t rc = inner_->queryValue(key, name, type, data);
        call.type = type;
        return rc;
    });
}

int32_t RegistryTwin::setValue(HKEY key, std::string_view name, uint32_t type, std::string_view data) {
    // Records the data as the caller passed it, before the store adds a missing terminator.
    return pass({Op::SetValue, keyName(key), std::string(name), type, std::string(data)},
                [&](Call&) { return inner_->setValue(key, name, type, data); });
}

int32_t RegistryTwin::deleteValue(HKEY key, std::string_view name) {
    return pass({Op::DeleteValue, keyName(key), std::string(name)},
                [&](Call&) { return inner_->deleteValue(key, name); });
}

int32_t RegistryTwin::enumValue(HKEY key, uint32_t index, std::size_t nameRoom, std::size_t dataRoom,
                                std::string& name, uint32_t& type, std::string& data) {
    name.clear();
    data.clear();
    type = REG_NONE;
    return pass({Op::EnumValue, keyName(key)}, [&](Call& call) {
        int32_t rc = inner_->enumValue(key, index, nameRoom, dataRoom, name, type, data);
        // Known only after the call, so a planned fault leaves the name empty in the record. The
        // index is not recorded.
        call.name = name;
        call.type = type;
        return rc;
    });
}

int32_t RegistryTwin::enumKey(HKEY key, uint32_t index, std::size_t nameRoom, std::string& name) {
    name.clear();
    return pass({Op::EnumKey, keyName(key)}, [&](Call& call) {
        int32_t rc = inner_->enumKey(key, index, nameRoom, name);
        call.name = name;
        return rc;
    });
}

int32_t RegistryTwin::deleteKey(HKEY parent, std::string_view subKey) {
    // The parent's path and the sub-key are recorded apart, unlike opening and creating, which
    // join them into one path.
    return pass({Op::DeleteKey, keyName(parent), std::string(subKey)},
                [&](Call&) { return inner_->deleteKey(parent, subKey); });
}

void RegistryTwin::put(HKEY hive, std::string_view key, std::string_view name, uint32_t type,
                       std::string_view data) {
    HKEY handle = 0;
    // Creates missing keys on the way, so contents can be prepared in any order.
    if (inner_->createKey(hive, key, handle) != ERROR_SUCCESS) return;
    (void)inner_->setValue(handle, name, type, data);
    (void)inner_->closeKey(handle);
}

void RegistryTwin::putText(HKEY hive, std::string_view key, std::string_view name, std::string_view text) {
    put(hive, key, name, REG_SZ, textData(text));
}

std::optional<RegistryTwin::Stored> RegistryTwin::peek(HKEY hive, std::string_view key, std::string_view name) {
    HKEY handle = 0;
    if (inner_->openKey(hive, key, handle) != ERROR_SUCCESS) return std::nullopt;
    Stored stored{};
    int32_t rc = inner_->queryValue(handle, name, stored.type, stored.data);
    (void)inner_->closeKey(handle);
    // A missing key and a missing value give the same empty answer; hasKey tells them apart.
    if (rc != ERROR_SUCCESS) return std::nullopt;
    return stored;
}

bool RegistryTwin::hasKey(HKEY hive, std::string_view key) {
    HKEY handle = 0;
    if (inner_->openKey(hive, key, handle) != ERROR_SUCCESS) return false;
    (void)inner_->closeKey(handle);
    return true;
}

}  // namespace bau::reg
