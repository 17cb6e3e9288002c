#pragma once
// A fresh apartment with an in-memory registry and a scripted machine.

#include "base/settings.h"
#include "platform/registry/keys.h"
#include "platform/registry/registry_twin.h"
#include "platform/system/system_info_twin.h"
#include "tests/support/test_support.h"

#include <memory>
#include <string>

namespace bau::test {

class StartupTest : public ApartmentTest {
protected:
    void SetUp() override {
        ApartmentTest::SetUp();
        registry_ = std::make_shared<reg::RegistryTwin>();
        setRegistry(registry_);
        system_ = std::make_shared<SystemInfoTwin>();
        setSystemInfo(system_);
    }

    void user(const char* key, const char* name, const std::string& text) {
        registry_->putText(reg::HKEY_CURRENT_USER, key, name, text);
    }
    void machine(const char* key, const char* name, const std::string& text) {
        registry_->putText(reg::HKEY_LOCAL_MACHINE, key, name, text);
    }
    // The text of a user value; "<fehlt>" when there is none.
    std::string userText(const char* key, const std::string& name) {
        auto v = registry_->peek(reg::HKEY_CURRENT_USER, key, name);
        return v ? reg::textOf(v->data) : "<fehlt>";
    }
    // Both marker values, so that start-up copies nothing.
    void userHasKeys() {
        user(regkeys::kRegCommon, "glAdrPf", "/adr/");
        user(regkeys::kRegProgramm, "glPrjPf", "/prj/");
    }

    static constexpr const char* kCommon = regkeys::kRegCommon;
    static constexpr const char* kProgramm = regkeys::kRegProgramm;

    std::shared_ptr<reg::RegistryTwin> registry_;
    std::shared_ptr<SystemInfoTwin> system_;
};

}  // namespace bau::test
