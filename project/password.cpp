#include "project/password.h"

#include "base/variant.h"
#include "core/automation_error.h"
#include "platform/dialog/dialog_host.h"
#include "platform/textservice/textdienst.h"
#include "platform/utility/scramble.h"
#include "platform/utility/text_ops.h"
#include "project/header_fields.h"
#include "project/password_form.h"
#include "platform/fs/file_system.h"
#include "platform/fs/share_modes.h"
#include "records/channels.h"
#include "records/record_window.h"

namespace bau {

namespace {

struct PasswortFeld {
    const char* endung;
    int16_t satzlaenge;
    Field feld;
};

constexpr int32_t kPasswortSatz = 2;
constexpr int32_t kTitelHinweis = 780;
constexpr int16_t kAktionSetzen = 2;

PasswortFeld feldVon(int16_t art) {
    switch (art) {
    case 2: return {".PAV", 128, Field{10, 15}};
    case 3: return {".PAV", 128, Field{25, 15}};
    default: return {".PLV", 384, Field{305, 15}};
    }
}

// The two passes; each is its own inverse, so reading applies the same.
void verwuerfeln(std::string& text) {
    const util::ScrambleKeys& keys = util::scrambleKeys();
    util::Encrypt2(text, keys.passwordKeyA);
    util::Encrypt2(text, keys.passwordKeyB);
}

bool zuLang(const std::string& passwort) { return passwort.size() > kPasswortMaxLaenge; }

void zuLangMelden() {
    (void)dialogHost().messageBox("Das Passwort darf höchstens 15 Zeichen lang sein.", vbExclamation,
                                  textdienst().GetText(kTitelHinweis));
}

// Opens the file of the field on a channel of its own, lets `arbeit` read
// or write the field and closes the file again. False when the user gave
// the open up at the error dialog or the field's access failed. The open
// and the access wait out another user's hold once between them.
template <class F>
bool amFeld(const std::string& basisPfad, const PasswortFeld& f, F&& arbeit) {
    std::string name = basisPfad + f.endung;
    const share::OneWaitPerCall eineWartezeit;
    Kanal kanal;
    int32_t anz = 0;
    bool warOffen = false;
    DB_Open(name, access::kRecordsShared, kanal, anz, warOffen);
    if (kanal.nr < 1) return false;
    bool ok = false;
    try {
        ok = arbeit(kanal);
    } catch (const AutomationError&) {
        ok = false;
    }
    DB_Close(kanal, warOffen);
    return ok;
}

// The stored password, or false when it could not be read: nobody can then
// tell a set password from none, so a check refuses rather than let the
// file be opened without it.
bool gespeichertesPasswort(const std::string& basisPfad, int16_t Art, std::string& passwort) {
    const PasswortFeld f = feldVon(Art);
    return amFeld(basisPfad, f, [&](const Kanal& kanal) {
        // Read once another user's insert or delete is over: the read would
        // fail on the lock such a change holds while its records move.
        RangeHold lesen;
        (void)lesen.takeWaiting(kanal, 0, kWholeFile, kChangeWait);
        // A never-set field of NUL bytes trims to nothing: no password.
        passwort = util::QPTrim(feldText(kanal, kPasswortSatz, f.satzlaenge, f.feld));
        verwuerfeln(passwort);
        return true;
    });
}

}  // namespace

void DateiPasswortLesenSchreiben(int16_t modus, const std::string& basisPfad, std::string& passwort, int16_t Art) {
    if (modus == 1) {
        if (!gespeichertesPasswort(basisPfad, Art, passwort)) passwort.clear();
        return;
    }
    if (modus != 2 || zuLang(passwort)) return;
    const PasswortFeld f = feldVon(Art);
    (void)amFeld(basisPfad, f, [&](const Kanal& kanal) {
        std::string verwuerfelt = passwort;
        verwuerfeln(verwuerfelt);
        return feldSchreiben(kanal, kPasswortSatz, f.satzlaenge, f.feld, Variant(verwuerfelt));
    });
}

bool DateiPasswortPruefen(int16_t Aktion, const std::string& basisPfad, std::string& neuesPasswort, int16_t Art,
                          std::optional<int16_t> altPwd) {
    if (Aktion == kAktionSetzen && zuLang(neuesPasswort)) {
        zuLangMelden();
        return false;
    }
    std::string gespeichert;
    if (!gespeichertesPasswort(basisPfad, Art, gespeichert)) return false;
    if (gespeichert.empty() && Aktion == 1) return true;

    frmPWDAbrfage form;
    form.LetAktion(Aktion);
    form.LetOldPassWrd(gespeichert);
    form.LetNewPassWrd(neuesPasswort);
    form.LetPwdCaption(Art);
    form.LetAltPwd(altPwd.value_or(0));
    dialogHost().showModal(form);
    const bool ok = form.GetUnloadOK() == -1;
    neuesPasswort = form.GetNewPassWrd();
    form.Unload();
    if (!ok) return false;
    if (Aktion == kAktionSetzen && zuLang(neuesPasswort)) {
        zuLangMelden();
        return false;
    }
    if (Aktion == kAktionSetzen) DateiPasswortLesenSchreiben(2, basisPfad, neuesPasswort, Art);
    return true;
}

}  // namespace bau
