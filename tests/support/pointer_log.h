#pragma once
// What the host form's mouse pointer did around a run: every pointer set
// ("11", "0"), and the pointer shown at each progress call ("progress 1 at
// 11") and at each message box ("box at 0"), in order. Made after the
// test's apartment is fresh: the hooks live in the apartment.

#include "base/host_form.h"
#include "platform/dialog/scripted_dialog_host.h"

#include <string>
#include <vector>

namespace bau::test {

class PointerLog {
public:
    PointerLog() {
        MDIMain().setPointerHook([this](int16_t p) { entries.push_back(std::to_string(p)); });
        MDIMain().setProgressHook([this](int16_t aktion, int32_t, int32_t, const std::string&) {
            entries.push_back("progress " + std::to_string(aktion) + " at " + pointer());
        });
    }
    ~PointerLog() {
        MDIMain().setPointerHook({});
        MDIMain().setProgressHook({});
    }
    PointerLog(const PointerLog&) = delete;
    PointerLog& operator=(const PointerLog&) = delete;

    static std::string pointer() { return std::to_string(MDIMain().MousePointer()); }

    std::vector<std::string> entries;
};

// A scripted host that notes the pointer each message box is shown with.
class PointerNotingHost : public ScriptedDialogHost {
public:
    explicit PointerNotingHost(PointerLog& log) : log_(log) {}
    int16_t messageBox(const std::string& text, int32_t style, const std::string& title) override {
        log_.entries.push_back("box at " + PointerLog::pointer());
        return ScriptedDialogHost::messageBox(text, style, title);
    }

private:
    PointerLog& log_;
};

}  // namespace bau::test
