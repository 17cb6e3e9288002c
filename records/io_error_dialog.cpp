#include "records/io_error_dialog.h"

#include "core/apartment.h"
#include "core/automation_error.h"
#include "base/event_log.h"
#include "base/strings.h"
#include "platform/dialog/dialog_host.h"
#include "platform/fs/share_modes.h"
#include "records/channel_table.h"
#include "records/error01_form.h"

namespace bau {

namespace {
struct DialogState {
    std::string fehlerKontext;
    // The step's file: by name, or (name empty) by its channel.
    std::string schrittDatei;
    Kanal schrittKanal;
    LogEventHook logEvent;
    int aufrufe = 0;  // GiveUpEndsCall alive
    bool aufgegeben = false;
    std::string aufgegebeneDatei;
};
PerApartment<DialogState> gDialog;

std::string schrittDatei(const DialogState& d) {
    if (!d.schrittDatei.empty()) return d.schrittDatei;
    if (const KanalEintrag* e = liveEntry(d.schrittKanal)) return RTrim(e->Pfad);
    return d.fehlerKontext;
}

// After a question: the user has heard of the refusal, so what the call
// does next, a step repeated or the next one, waits out another user's hold
// anew. Not so once the call is given up: its Abbrechen at another user's
// hold is kept with the step's file, and the call asks and waits no more.
void nachDerFrage(bool abbrechen, const Status& failure) {
    DialogState& d = *gDialog;
    if (d.aufgegeben) return;
    if (abbrechen && d.aufrufe > 0 && failure.code == err::kPermissionDenied) {
        d.aufgegeben = true;
        d.aufgegebeneDatei = schrittDatei(d);
        return;
    }
    share::renewWait();
}

// Shows a prepared dialog and reads its answer. A dialog that fails to show
// (its texts or the host raising an error) is answered with Abbrechen: no
// one could choose anything else.
int16_t show(Error01Frm& frm, const std::string& buttons) {
    // The user gave the call up already: it asks nothing more.
    if (gDialog->aufgegeben) return antwort::kAbbrechen;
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

// The question after a failed step, and its answer.
int16_t ask(const Status& error, const std::string& buttons) {
    Error01Frm frm;
    // The error's own description where the server gave it one, else the
    // number's standard text: a platform error's detail is for the log.
    std::string beschreibung = error.described ? error.detail : errorText(error.code);
    if (beschreibung.empty()) beschreibung = error.detail;
    frm.setErrObj(error.code, beschreibung);
    return show(frm, buttons);
}
}  // namespace

std::string& FehlerKontext() { return gDialog->fehlerKontext; }

void setStepFile(const std::string& name) {
    gDialog->schrittDatei = name;
    gDialog->schrittKanal = {};
}

void setStepFile(const Kanal& kanal) {
    gDialog->schrittDatei.clear();
    gDialog->schrittKanal = kanal;
}

GiveUpEndsCall::GiveUpEndsCall() {
    DialogState& d = *gDialog;
    if (d.aufrufe++ == 0) d.aufgegeben = false;
}

GiveUpEndsCall::~GiveUpEndsCall() {
    // The apartment may have been reset inside the call.
    DialogState& d = *gDialog;
    if (d.aufrufe > 0 && --d.aufrufe == 0) {
        d.aufgegeben = false;
        d.aufgegebeneDatei.clear();
    }
}

bool GiveUpEndsCall::aufgegeben() const { return gDialog->aufgegeben; }

std::string GiveUpEndsCall::datei() const { return gDialog->aufgegebeneDatei; }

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
        const int16_t answer = ask(failure, buttons);
        TrapAnswer trap = TrapAnswer::Abort;
        if (answer == antwort::kWiederholen && buttons[1] == '1') trap = TrapAnswer::Retry;
        if (answer == antwort::kIgnorieren && buttons[2] == '1') trap = TrapAnswer::Ignore;
        nachDerFrage(trap == TrapAnswer::Abort, failure);
        return trap;
    };
}

int16_t askAfterIoError(const Status& error, const std::string& buttons) {
    const int16_t answer = ask(error, buttons);
    nachDerFrage(answer == antwort::kAbbrechen, error);
    return answer;
}

int16_t askAfterInternalError(int16_t intErrNr, const std::string& intErrMld, const std::string& buttons) {
    Error01Frm frm;
    frm.setIntErrNr(intErrNr);
    frm.setIntErrMld(intErrMld);
    return show(frm, buttons);
}

}  // namespace bau
