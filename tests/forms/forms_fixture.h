#pragma once
// A fresh apartment with an in-memory registry, a recording text service and
// the settings the input fields read, and a small form of input boxes that a
// test drives as a person would.

#include "base/input_fields.h"
#include "base/input_form.h"
#include "base/settings.h"
#include "base/startup_steps.h"
#include "platform/dialog/desktop.h"
#include "platform/registry/keys.h"
#include "platform/registry/registry_twin.h"
#include "platform/system/system_info_twin.h"
#include "platform/textservice/textdienst.h"
#include "tests/support/test_support.h"

#include <memory>
#include <string>

namespace bau::test {

// Two input boxes and a button, in that tab order.
class EingabeTestForm : public InputFieldForm {
public:
    explicit EingabeTestForm(std::string formArt = "") : InputFieldForm("frmEingabe", std::move(formArt)) {
        addControl("txtEins", ControlKind::QvTextBox);
        addControl("txtZwei", ControlKind::QvTextBox);
        addControl("cmdOK", ControlKind::CommandButton);
    }
};

class FormsTest : public ApartmentTest {
protected:
    void SetUp() override {
        ApartmentTest::SetUp();
        registry_ = std::make_shared<reg::RegistryTwin>();
        setRegistry(registry_);
        setSystemInfo(std::make_shared<SystemInfoTwin>());
        texte_ = std::make_shared<ScriptedTextService>();
        setTextdienst(texte_);
        Einstellungen& e = einstellungen();
        e.glRegProgramm = regkeys::kRegProgramm;
        e.glProduktCode = "QV4_4";
        e.glDezimalTrenner = ",";
        e.glTausenderTrenner = ".";
        e.glBeep = true;
        e.glInsert = true;
        e.glHfE = 0x00E0FFFF;
        e.glVfE = 0x00000080;
        sprache("Austria");
    }

    // The UI language as the character sets read it; rebuilds the sets.
    void sprache(const std::string& s) {
        registry_->putText(reg::HKEY_CURRENT_USER, regkeys::kRegProgramm, "QV4_4_Sprache", s);
        G_InitZeichen();
    }

    // Shows the form and puts the focus into a box with the given Tag and text.
    Control& feld(EingabeTestForm& f, const std::string& tag, const std::string& text = "",
                  const std::string& name = "txtEins") {
        Control& c = f.control(name);
        c.setTag(tag);
        c.setText(text);
        if (!f.modalActive()) f.beginModal();
        f.focus(name);
        return c;
    }

    // Messages shown through the text service ("MeldungZeigen 780 17020").
    int meldungen(const std::string& call) const {
        int n = 0;
        for (const std::string& c : texte_->calls()) n += c == call;
        return n;
    }

    std::shared_ptr<reg::RegistryTwin> registry_;
    std::shared_ptr<ScriptedTextService> texte_;
};

}  // namespace bau::test
