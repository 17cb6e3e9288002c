/*
 * Runs a password dialog in steps: aktion_ holds the current step, and OK repeats it after a wrong
 * entry, moves on to the next or ends the showing. The action, the passwords and the caption kind
 * have to be set before the form is shown, because loading picks the first step from them. Both
 * ways out only hide the form, so the caller can still read the result flag and the entry before
 * it unloads the form.
 */
#include "project/password_form.h"

#include "base/form_scaling.h"
#include "base/host_form.h"
#include "base/qv4.h"
#include "base/strings.h"
#include "platform/helperservice/hilfsdienst.h"
#include "platform/textservice/textdienst.h"

namespace bau {

namespace {

constexpr int16_t kKeyEnter = 13;
constexpr int16_t kKeyEscape = 27;
constexpr int16_t kKeyF1 = 112;
constexpr int16_t kVerify = 1;
constexpr int16_t kSet = 2;
constexpr int16_t kConfirm = 3;
constexpr int32_t kTitelHinweis = 780;
constexpr int32_t kFalschesPasswort = 23480;
constexpr int32_t kUngleich = 23485;
constexpr int32_t kStyleExclamation = 48;
// The system metric of a window frame's width: the buttons keep that far
// from the centre.
constexpr Long kMetrikRahmen = 32;
// The label control's property that load sets to 0 on both labels.
constexpr const char* kLabelProperty = "1745027150";

std::string text(int32_t nr) { return textdienst().GetText(nr); }

}  // namespace

// The entry field's input type is the box's own; its Tag stays empty, so
// the input-field routines take it as free text, as typed.
frmPWDAbrfage::frmPWDAbrfage() : InputFieldForm("frmPWDAbrfage", "M") {
    move(0, 0, 4770, 1965);
    addControl("L1", ControlKind::Label, 0).move(720, 225, 3735, 255);
    control("L1", 0).setCaption("Diese Datei ist mit einem Passwort geschützt!");
    addControl("L1", ControlKind::Label, 1).move(720, 540, 3735, 255);
    control("L1", 1).setCaption("Bitte geben Sie das Passwort ein:");
    addControl("SE1", ControlKind::QvTextBox).move(1740, 945, 1695, 255);
    control("SE1").setProperty("InputType", "A");
    addControl("Pic1", ControlKind::PictureBox).move(120, 225, 480, 480);
    addControl("Cmd1", ControlKind::CommandButton, 0).move(1440, 1440, 1035, 312);
    control("Cmd1", 0).setCaption("&OK");
    addControl("Cmd1", ControlKind::CommandButton, 1).move(2640, 1440, 1035, 312);
    control("Cmd1", 1).setCaption("&Abbrechen");
}

// Reads the entry field itself, not a saved copy, so the field must still hold the accepted entry
// when the dialog hides.
std::string frmPWDAbrfage::GetNewPassWrd() const { return Trim(control("SE1").Text()); }

void frmPWDAbrfage::Form_Load() {
    move(Left(), Top(), 4850, 2200);
    L_FormAnpassen(*this);
    LeerProzedur2(*this, MDIMain());
    control("L1", 0).setProperty(kLabelProperty, "0");
    control("L1", 1).setProperty(kLabelProperty, "0");
    // Starts as not OK, so only an accepted entry in this showing can turn the result to -1.
    unloadOK_ = 0;
    gemerkt_ = 0;
    if (!oldPwd_.empty() && aktion_ == kSet) {
        // The old password must be given before a new one is taken.
        gemerkt_ = kSet;
        aktion_ = kVerify;
    } else if (aktion_ == kSet) {
        // With no old password there is nothing to verify: the new one already came in through
        // LetNewPassWrd and only has to be typed again.
        vergleich_ = newPwd_;
        aktion_ = kConfirm;
    }
    zeigeSchritt(aktion_);
    anordnen();
    setFocus(control("SE1"));
}

void frmPWDAbrfage::zeigeSchritt(int16_t aktion) {
    Control& oben = control("L1", 0);
    Control& unten = control("L1", 1);
    switch (aktion) {
    case kVerify:
        oben.setCaption(text(4480));
        unten.setCaption(text(altPwd_ == -1 ? 23440 : 23445));
        // The text numbers lie 5 apart: kind 1 gives 23450, kind 3 gives 23450 + 5 * 2 = 23460.
        // Another kind leaves the caption as it is.
        if (captionArt_ >= 1 && captionArt_ <= 3) setCaption(text(23450 + 5 * (captionArt_ - 1)));
        break;
    case kSet:
        oben.setCaption(text(23465));
        unten.setCaption("");
        setCaption(text(23470));
        break;
    case kConfirm:
        oben.setCaption(text(4485));
        unten.setCaption(text(4490));
        setCaption(text(23475));
        break;
    default:
        break;
    }
    control("Cmd1", 0).setCaption(text(820));
    control("Cmd1", 1).setCaption(text(815));
}

// Centres the labels and the entry field and puts the buttons on either side of the middle, two
// frame widths apart. At a form width of 4850 and a label width of 3735 the label starts at 2425 -
// 1867 = 558.
void frmPWDAbrfage::anordnen() {
    const int32_t mitte = Width() / 2;
    Long metrik = kMetrikRahmen;
    const int32_t rahmen = L_SystemMetrikTwips(metrik);
    for (Control* c : {&control("L1", 0), &control("L1", 1), &control("SE1")})
        c->setLeft(mitte - c->Width() / 2);
    Control& ok = control("Cmd1", 0);
    Control& nein = control("Cmd1", 1);
    ok.setLeft(mitte - rahmen - ok.Width());
    nein.setLeft(mitte + rahmen);
    Control& bild = control("Pic1");
    bild.setTop(control("L1", 0).Top());
    // Halves the space left of the upper label, so the label must have its final place by now.
    bild.setLeft((control("L1", 0).Left() - bild.Width()) / 2);
}

void frmPWDAbrfage::Click(Control& c) {
    if (c.Name() != "Cmd1") return;
    if (c.Index() == 0) ok();
    if (c.Index() == 1) abbrechen();
}

void frmPWDAbrfage::KeyDown(Control*, int16_t& keyCode, int16_t) {
    if (keyCode == kKeyEnter) {
        // The key is cleared so that it is not handled again as input to the field.
        keyCode = 0;
        ok();
    } else if (keyCode == kKeyEscape) {
        keyCode = 0;
        abbrechen();
    } else if (keyCode == kKeyF1) {
        hilfsdienst().KontextHilfe(*this, "", "");
    }
}

void frmPWDAbrfage::abbrechen() {
    unloadOK_ = 0;
    Hide();
}

void frmPWDAbrfage::eingabeLeeren() { control("SE1").setText(""); }

// Leaves aktion_ alone, so the next OK checks the same step again, with an empty field.
void frmPWDAbrfage::falsch(int32_t meldung) {
    (void)textdienst().MeldungZeigen(kTitelHinweis, meldung, kStyleExclamation);
    eingabeLeeren();
}

void frmPWDAbrfage::ok() {
    // Taken untrimmed: if "abc" is expected, "abc" with a blank behind it is a wrong entry.
    const std::string eingabe = control("SE1").Text();
    switch (aktion_) {
    case kVerify:
        if (eingabe != oldPwd_) {
            falsch(kFalschesPasswort);
            setFocus(control("SE1"));
            return;
        }
        // A set gemerkt_ means the verified password was only the first stage of a change. The
        // field is emptied so the old password does not stand there as the new one, and the return
        // keeps the dialog open.
        if (gemerkt_ > 0) {
            eingabeLeeren();
            vergleich_ = newPwd_;
            aktion_ = kConfirm;
            zeigeSchritt(aktion_);
            return;
        }
        break;
    case kSet:
        vergleich_ = eingabe;
        aktion_ = kConfirm;
        eingabeLeeren();
        zeigeSchritt(aktion_);
        return;
    case kConfirm:
        // A mismatch stays in the confirm step; the old password is not asked for again.
        if (eingabe != vergleich_) {
            falsch(kUngleich);
            vergleich_ = newPwd_;
            zeigeSchritt(aktion_);
            setFocus(control("SE1"));
            return;
        }
        break;
    default:
        break;
    }
    // Reached only when no step asked for another entry; the flag is set before the form hides.
    unloadOK_ = -1;
    Hide();
}

}  // namespace bau
