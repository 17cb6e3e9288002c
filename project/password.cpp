#include "project/password.h"

#include "base/variant.h"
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

}  // namespace

void DateiPasswortLesenSchreiben(int16_t modus, const std::string& basisPfad, std::string& passwort, int16_t Art) {
    const PasswortFeld f = feldVon(Art);
    if (modus == 2 && zuLang(passwort)) return;
    std::string name = basisPfad + f.endung;
    // The open and the read wait out another user's hold once between them.
    const share::OneWaitPerCall eineWartezeit;
    Kanal kanal;
    int32_t anz = 0;
    bool warOffen = false;
    DB_Open(name, access::kRecordsShared, kanal, anz, warOffen);
    if (modus == 1) {
        // Read once another user's insert or delete is over: the read would
        // fail on the lock such a change holds while its records move.
        RangeHold lesen;
        (void)lesen.takeWaiting(kanal, 0, kWholeFile, kChangeWait);
        // A never-set field of NUL bytes trims to nothing: no password.
        passwort = util::QPTrim(feldText(kanal, kPasswortSatz, f.satzlaenge, f.feld));
        verwuerfeln(passwort);
    } else if (modus == 2) {
        std::string verwuerfelt = passwort;
        verwuerfeln(verwuerfelt);
        (void)feldSchreiben(kanal, kPasswortSatz, f.satzlaenge, f.feld, Variant(verwuerfelt));
    }
    DB_Close(kanal, warOffen);
}

bool DateiPasswortPruefen(int16_t Aktion, const std::string& basisPfad, std::string& neuesPasswort, int16_t Art,
                          std::optional<int16_t> altPwd) {
    if (Aktion == kAktionSetzen && zuLang(neuesPasswort)) {
        zuLangMelden();
        return false;
    }
    std::string gespeichert;
    DateiPasswortLesenSchreiben(1, basisPfad, gespeichert, Art);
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
