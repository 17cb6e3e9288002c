#include "records/io_error_dialog.h"

#include "core/apartment.h"
#include "core/automation_error.h"
#include "base/event_log.h"
#include "platform/dialog/dialog_host.h"
#include "platform/fs/share_modes.h"
#include "records/error01_form.h"

namespace bau {

namespace {
struct DialogState {
    std::string fehlerKontext;
    LogEventHook logEvent;
    int32_t abgebrochen = 0;
};
PerApartment<DialogState> gDialog;

// Shows a prepared dialog and reads its answer. A dialog that fails to show
// (its texts or the host raising an error) is answered with Abbrechen: no
// one could choose anything else.
int16_t show(Error01Frm& frm, const std::string& buttons) {
    try {
        frm.setErrInProc(FehlerKontext());
        frm.setButtons(buttons);
        dialogHost().showModal(frm);
        int16_t antwort = frm.ErrAntw();
        frm.Unload();
        return antwort;
    } catch (const AutomationError&) {
        return antwort::kAbbrechen;
    }
}
}  // namespace

std::string& FehlerKontext() { return gDialog->fehlerKontext; }

int32_t& abgebrochenBeiFehler() { return gDialog->abgebrochen; }

LogEventHook& logEventHook() { return gDialog->logEvent; }

void logEvent(int32_t nr, const std::string& text, const std::string& quelle, int16_t flag) {
    const LogEventHook& hook = gDialog->logEvent;
    if (!hook) {
        (void)LogEvent(nr, text, quelle, flag);  // never fails the caller
        return;
    }
    try {
        hook(nr, text, quelle, flag);
    } catch (const AutomationError&) {
        // the event is lost; the dialog goes on
    }
}

Asker dialogAsker(std::string buttons) {
    buttons.resize(4, ' ');
    return [buttons](const Status& failure) {
        const int16_t answer = askAfterIoError(failure, buttons);
        if (answer == antwort::kWiederholen && buttons[1] == '1') return TrapAnswer::Retry;
        if (answer == antwort::kIgnorieren && buttons[2] == '1') return TrapAnswer::Ignore;
        gDialog->abgebrochen = failure.code;
        return TrapAnswer::Abort;
    };
}

int16_t askAfterIoError(const Status& error, const std::string& buttons) {
    Error01Frm frm;
    // The error's own description where the server gave it one, else the
    // number's standard text: a platform error's detail is for the log.
    std::string beschreibung = error.described ? error.detail : errorText(error.code);
    if (beschreibung.empty()) beschreibung = error.detail;
    frm.setErrObj(error.code, beschreibung);
    const int16_t answer = show(frm, buttons);
    // The user has heard of the refusal: what the call does next, a step
    // repeated or the next one, waits out another user's hold anew.
    share::renewWait();
    return answer;
}

int16_t askAfterInternalError(int16_t intErrNr, const std::string& intErrMld, const std::string& buttons) {
    Error01Frm frm;
    frm.setIntErrNr(intErrNr);
    frm.setIntErrMld(intErrMld);
    return show(frm, buttons);
}

}  // namespace bau
