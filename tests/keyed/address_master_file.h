#pragma once
// An address master of 300 addresses of 896 bytes, keys "K00010" to
// "K03000" in steps of 10, for the tests of records a power cut left
// without their key: its constants, its keys, and its records' keys as the
// bytes on disk hold them.

#include "platform/dialog/scripted_dialog_host.h"
#include "tests/keyed/keyed_fixture.h"

#include <cstdio>
#include <string>
#include <vector>

namespace bau::test {

class AddressMasterFile : public KeyedTest {
public:
    static constexpr int16_t kAddresses = 51;  // ".ADR": data from record 3, key 1-10
    static constexpr int kLength = 896;
    static constexpr int32_t kFirst = 3;
    static constexpr int kStored = 300;
    inline static const std::string kName = "STAMM___.ADR";
    inline static const std::string kNul = "<NUL>";

    static std::string keyOf(int i) {
        char k[16];
        std::snprintf(k, sizeof k, "K%05d", 10 * (i + 1));
        return k;
    }
    static std::vector<std::string> oldKeys() {
        std::vector<std::string> keys;
        for (int i = 0; i < kStored; ++i) keys.push_back(keyOf(i));
        return keys;
    }

protected:
    void SetUp() override {
        KeyedTest::SetUp();
        setDialogHost(std::make_shared<ScriptedDialogHost>());
    }

    // The stored keys in order, a NUL one as "<NUL>".
    std::vector<std::string> storedKeys() const {
        std::vector<std::string> out;
        for (const std::string& k : keys(kName, kAddresses))
            out.push_back(k.find_first_not_of('\0') == std::string::npos ? kNul : k);
        return out;
    }
};

}  // namespace bau::test
