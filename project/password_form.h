#pragma once
// `frmPWDAbrfage`: the modal prompt for a file's password. It verifies the
// stored password (action 1), takes a new one (action 2) and has it typed a
// second time (action 3); when a password is to be changed on a file that
// has one, the old one must be given first, and the dialog then goes on to
// the confirm step without closing. A headless form: the dialog host shows
// it and types and presses for the user.
//
// Entries are compared exactly as typed (blanks and case count); only
// OK with a matching entry or cancel ends a showing, and a wrong entry is
// answered by a message and a new try. Nothing of an entry is ever logged.
// The entry field is the suite's input box and runs the input-field
// routines (free text, form kind "M"); the form is adapted when it loads.

#include "base/input_form.h"

#include <cstdint>
#include <string>

namespace bau {

class frmPWDAbrfage : public InputFieldForm {
public:
    frmPWDAbrfage();

    void LetAktion(int16_t aktion) { aktion_ = aktion; }
    void LetOldPassWrd(const std::string& pwd) { oldPwd_ = pwd; }
    void LetNewPassWrd(const std::string& pwd) { newPwd_ = pwd; }
    void LetPwdCaption(int16_t art) { captionArt_ = art; }
    void LetAltPwd(int16_t alt) { altPwd_ = alt; }
    // -1 when the showing ended with OK, 0 otherwise.
    int16_t GetUnloadOK() const { return unloadOK_; }
    // The entry field's text, trimmed of blanks on both sides.
    std::string GetNewPassWrd() const;

protected:
    void Form_Load() override;
    void Click(Control& c) override;
    void KeyDown(Control* c, int16_t& keyCode, int16_t shift) override;

private:
    void zeigeSchritt(int16_t aktion);
    void ok();
    void abbrechen();
    void eingabeLeeren();
    void falsch(int32_t meldung);
    void anordnen();

    int16_t aktion_ = 0;
    std::string oldPwd_;
    std::string newPwd_;
    std::string vergleich_;
    int16_t gemerkt_ = 0;
    int16_t altPwd_ = 0;
    int16_t captionArt_ = 0;
    int16_t unloadOK_ = 0;
};

}  // namespace bau
