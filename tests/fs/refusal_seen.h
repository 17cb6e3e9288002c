#pragma once
// What a user is told of a change of a record file: the first input/output
// dialog's message, or the error raised, or the failure the change returns;
// "" where it was done. Run in the user's own process.

#include "core/automation_error.h"
#include "core/status.h"
#include "platform/dialog/scripted_dialog_host.h"
#include "records/error01_form.h"

#include <functional>
#include <memory>
#include <string>

namespace bau::test {

inline std::string refusalSeen(const std::function<Status()>& change) {
    std::string seen;
    auto host = std::make_shared<ScriptedDialogHost>();
    for (int i = 0; i < 4; ++i)
        host->form({FormAction::call([&](FormModel& f) {
            if (seen.empty()) seen = dynamic_cast<Error01Frm&>(f).control("L1", 4).Caption();
        })});
    setDialogHost(host);
    try {
        const Status s = change();
        if (seen.empty() && !s.ok()) seen = std::to_string(s.code) + " " + s.detail;
    } catch (const AutomationError& e) {
        seen = e.description();
    }
    return seen;
}

}  // namespace bau::test
