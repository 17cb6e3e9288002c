#pragma once
// A fresh apartment whose address folder and program folder are temporary
// folders, with an in-memory registry, a scripted dialog host and the error
// reports of the apartment's error object collected.

#include "addresses/adr_engine.h"
#include "addresses/adr_v3.h"
#include "layouts/address_layout.h"
#include "base/error_object.h"
#include "base/settings.h"
#include "platform/dialog/scripted_dialog_host.h"
#include "platform/registry/keys.h"
#include "platform/registry/registry_twin.h"
#include "platform/system/system_info_twin.h"
#include "tests/support/test_support.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace bau::test {

struct Reported {
    int32_t nr;
    std::string source;
    bool operator==(const Reported&) const = default;
};

class AddressTest : public ApartmentTest {
protected:
    void SetUp() override {
        ApartmentTest::SetUp();
        registry_ = std::make_shared<reg::RegistryTwin>();
        setRegistry(registry_);
        setSystemInfo(std::make_shared<SystemInfoTwin>());
        registry_->putText(reg::HKEY_CURRENT_USER, regkeys::kRegCommon, "glAdrPf", adr_.folder());
        registry_->putText(reg::HKEY_CURRENT_USER, regkeys::kRegProgramm, "glPrjPf", adr_.folder());
        registry_->putText(reg::HKEY_CURRENT_USER, regkeys::kRegProgramm, "glExePf", exe_.folder());
        registry_->putText(reg::HKEY_CURRENT_USER, regkeys::kRegProgramm, "QV4_4_Sprache", "Austria");
        registry_->putText(reg::HKEY_CURRENT_USER, regkeys::kRegProgramm, "QV4_4_PRNSprache", "Austria");
        dialogs_ = std::make_shared<ScriptedDialogHost>();
        setDialogHost(dialogs_);
        fehler_ = Fehler::create();
        fehler_->subscribe([this](Long& nr, std::string& source, std::string&) { reports_.push_back({nr, source}); });
        // The engine alone needs only the folders.
        einstellungen().glAdrPf = adr_.folder();
        einstellungen().glExePf = exe_.folder();
    }

    // An engine on the master, opened as the public class opens it.
    std::unique_ptr<ADRV3Cls> engine(int16_t access = 101) {
        auto e = std::make_unique<ADRV3Cls>();
        e->OpenADR(access);
        return e;
    }

    // Inserts the codes through an engine of its own.
    void addresses(const std::vector<std::string>& codes) {
        auto e = engine();
        for (std::string code : codes) EXPECT_GT(e->NewADR(code), 0) << code;
        e->CloseADR();
    }

    std::string bytes(const std::string& name) const {
        std::ifstream in(adr_.path() / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string master() const { return bytes("STAMM___.ADR"); }
    std::string record(int32_t nr) const {
        return master().substr(std::size_t(nr - 1) * 896, 896);
    }
    // The match codes of the data records, in file order.
    std::vector<std::string> codes() const {
        const std::string m = master();
        std::vector<std::string> out;
        for (std::size_t at = 2 * 896; at + 896 <= m.size(); at += 896) out.push_back(m.substr(at, 10));
        return out;
    }

    std::vector<std::string> boxTexts() const {
        std::vector<std::string> texts;
        for (const ShownDialog& d : dialogs_->messageBoxes()) texts.push_back(d.text);
        return texts;
    }

    TempDir adr_, exe_;
    std::shared_ptr<reg::RegistryTwin> registry_;
    std::shared_ptr<ScriptedDialogHost> dialogs_;
    std::shared_ptr<Fehler> fehler_;
    std::vector<Reported> reports_;
};

}  // namespace bau::test
