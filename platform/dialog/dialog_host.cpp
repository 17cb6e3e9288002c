/*
 * Answers message boxes, file dialogs and modal forms without a user, through a replaceable host
 * for each apartment. The default host settles at construction whether it accepts or cancels; an
 * echo function, if set, receives each outcome as text.
 */
#include "platform/dialog/dialog_host.h"

#include "core/apartment.h"

#include <cstdlib>
#include <string_view>

namespace bau {

namespace {

struct DialogState {
    std::shared_ptr<DialogHost> host;
};
PerApartment<DialogState> dialogState;

}  // namespace

int16_t cancellingAnswer(int32_t style) {
    // The low four bits hold the button set; icon flags lie above them. Style 36, vbYesNo (4) plus
    // vbQuestion (32), is masked to 4 and gives vbNo.
    switch (style & 15) {
        case vbOKOnly: return vbOK;
        case vbAbortRetryIgnore: return vbAbort;
        case vbYesNo: return vbNo;
        default: return vbCancel;
    }
}

int16_t acceptingAnswer(int32_t style) {
    switch (style & 15) {
        case vbOKOnly:
        case vbOKCancel: return vbOK;
        case vbAbortRetryIgnore: return vbIgnore;
        case vbYesNoCancel:
        case vbYesNo: return vbYes;
        // Retry/Cancel ends up here, so it is answered with Cancel in the accepting mode too.
        default: return vbCancel;
    }
}

void endShowing(FormModel& form) {
    // The form may already have left its modal state during beginModal; then there is nothing to
    // close.
    if (!form.modalActive()) return;
    if (!form.closeBox()) form.Hide();
}

DefaultDialogHost::DefaultDialogHost() {
    const char* v = std::getenv("BAUSERVER_DIALOG_ANSWER");
    if (v && std::string_view(v) == "accept") answer_ = DefaultAnswer::Accept;
}

int16_t DefaultDialogHost::messageBox(const std::string& text, int32_t style, const std::string& title) {
    int16_t answer = answer_ == DefaultAnswer::Accept ? acceptingAnswer(style) : cancellingAnswer(style);
    if (echo_) echo_("[" + title + "] " + text + " -> " + std::to_string(answer));
    return answer;
}

void DefaultDialogHost::showModal(FormModel& form) {
    form.beginModal();
    if (echo_) echo_("[" + form.Name() + "] " + form.Caption() + " -> geschlossen");
    endShowing(form);
}

std::optional<std::string> DefaultDialogHost::fileDialog(const FileDialogRequest& request) {
    std::optional<std::string> chosen;
    if (answer_ == DefaultAnswer::Accept) chosen = proposedPath(request);
    if (echo_) echo_("[" + request.DialogTitle + "] " + (chosen ? *chosen : std::string("abgebrochen")));
    return chosen;
}

DialogHost& dialogHost() {
    DialogState& s = *dialogState;
    // Created on first use, and again after setDialogHost was given a null pointer.
    if (!s.host) s.host = std::make_shared<DefaultDialogHost>();
    return *s.host;
}

void setDialogHost(std::shared_ptr<DialogHost> host) { dialogState->host = std::move(host); }

}  // namespace bau
