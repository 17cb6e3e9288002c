#pragma once
// The registry's scriptable twin for tests: it passes every call on to an
// inner registry (hives in memory unless another is given), records each
// call with its result, and fails the calls it was told to fail.
//
//   auto twin = std::make_shared<reg::RegistryTwin>();
//   twin->putText(reg::HKEY_LOCAL_MACHINE, kRegCommon, "glAdrPf", "/x/");
//   twin->fail(reg::RegistryTwin::Op::CreateKey, reg::ERROR_ACCESS_DENIED);
//   setRegistry(twin);
//
// A failed call is not passed on: it changes nothing and returns the code.

#include "platform/registry/registry.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bau::reg {

class RegistryTwin : public Registry {
public:
    enum class Op { OpenKey, CreateKey, CloseKey, QueryValue, SetValue, DeleteValue, EnumValue, EnumKey, DeleteKey };

    struct Call {
        Op op;
        std::string key = {};   // hive name and path, e.g. "HKEY_CURRENT_USER\Software\..."
        std::string name = {};  // value name (or sub-key of DeleteKey)
        uint32_t type = 0;
        std::string data = {};  // written data (SetValue)
        int32_t result = 0;
    };

    explicit RegistryTwin(std::shared_ptr<Registry> inner = nullptr);

    // Fails `count` calls of `op` (-1: all of them) with `code`, starting with
    // the `first`-th call of `op` made after this request (1 = the next one).
    // Without an `op` the calls of every kind count.
    void fail(Op op, int32_t code, int first = 1, int count = -1);
    void failAny(int32_t code, int first = 1, int count = -1);
    void clearFaults();
    // The number of calls that failed by request so far; a fault-simulation
    // loop stops when a run no longer hits its fault.
    int faultsHit() const { return faultsHit_; }

    const std::vector<Call>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }

    // Setting up and inspecting hives without handles (not recorded).
    void put(HKEY hive, std::string_view key, std::string_view name, uint32_t type, std::string_view data);
    void putText(HKEY hive, std::string_view key, std::string_view name, std::string_view text);
    struct Stored {
        uint32_t type;
        std::string data;
    };
    std::optional<Stored> peek(HKEY hive, std::string_view key, std::string_view name);
    bool hasKey(HKEY hive, std::string_view key);

    int32_t openKey(HKEY parent, std::string_view subKey, HKEY& result) override;
    int32_t createKey(HKEY parent, std::string_view subKey, HKEY& result) override;
    int32_t closeKey(HKEY key) override;
    int32_t queryValue(HKEY key, std::string_view name, uint32_t& type, std::string& data) override;
    int32_t setValue(HKEY key, std::string_view name, uint32_t type, std::string_view data) override;
    int32_t deleteValue(HKEY key, std::string_view name) override;
    int32_t enumValue(HKEY key, uint32_t index, std::size_t nameRoom, std::size_t dataRoom,
                      std::string& name, uint32_t& type, std::string& data) override;
    int32_t enumKey(HKEY key, uint32_t index, std::size_t nameRoom, std::string& name) override;
    int32_t deleteKey(HKEY parent, std::string_view subKey) override;

private:
    struct Fault {
        std::optional<Op> op;
        int32_t code;
        int first;
        int count;
        int seen = 0;
    };

    // The fault code for this call of `op`, or 0 to pass it on.
    int32_t faultFor(Op op);
    std::string keyName(HKEY handle, std::string_view subKey = {}) const;
    // Fails the call when a fault is due, else forwards it; records it either way.
    int32_t pass(Call call, const std::function<int32_t(Call&)>& forward);
    int32_t openOrCreate(Op op, HKEY parent, std::string_view subKey, HKEY& result);

    std::shared_ptr<Registry> inner_;
    std::vector<Fault> faults_;
    int faultsHit_ = 0;
    std::vector<Call> calls_;
    std::map<HKEY, std::string> names_;  // open handles and their key names
};

}  // namespace bau::reg
