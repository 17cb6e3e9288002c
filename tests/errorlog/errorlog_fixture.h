#pragma once
// A fresh apartment whose server file lies in a temporary folder, so that the
// error log and the server-wide event log are written there.

#include "platform/dialog/scripted_dialog_host.h"
#include "platform/system/system_info_twin.h"
#include "platform/textservice/textdienst.h"
#include "tests/support/forked.h"
#include "tests/support/test_support.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace bau::test {

class ServerFolderTest : public ApartmentTest {
protected:
    void SetUp() override {
        ApartmentTest::SetUp();
        system_ = std::make_shared<SystemInfoTwin>();
        system_->folder = server_.folder();
        setSystemInfo(system_);
    }

    // Boxes answered by a script, with the three texts of the error boxes:
    // 17205 "Fehler", 17200 "Nummer", 16775 "Modul".
    std::shared_ptr<ScriptedDialogHost> scriptedBoxes() {
        auto dialogs = std::make_shared<ScriptedDialogHost>();
        setDialogHost(dialogs);
        auto texts = std::make_shared<ScriptedTextService>();
        texts->setText(17205, "Fehler");
        texts->setText(17200, "Nummer");
        texts->setText(16775, "Modul");
        setTextdienst(texts);
        return dialogs;
    }

    std::string logPath() const { return server_.folder() + "libbauserver.LOG"; }

    static std::string slurp(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void spit(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }

    TempDir server_;
    std::shared_ptr<SystemInfoTwin> system_;
};

}  // namespace bau::test
