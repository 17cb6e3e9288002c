// Entering and leaving an input field: entry colours and the text at entry,
// number formatting taken off and put back, times normalised, dates
// completed and checked.

#include "base/input_fields.h"

#include "base/date_text.h"
#include "base/format.h"
#include "base/key_send.h"
#include "base/numbers.h"
#include "base/settings.h"
#include "base/strings.h"
#include "base/text_helpers.h"
#include "platform/dialog/desktop.h"
#include "platform/helperservice/hilfsdienst.h"
#include "platform/textservice/textdienst.h"
#include "platform/utility/dates.h"
#include "platform/utility/text_ops.h"

namespace bau {

namespace {

constexpr int32_t kErstesJahr = 1920;

// The part of a date text as a whole number; 0 when it is none.
int32_t teilZahl(const std::string& teil) {
    Variant v(teil);
    return G_ZahlKonvert(v, "I").toLong();
}

// dd.mm.yy with a year below 50 becomes dd.mm.20yy. A text shorter than the
// ten places of the date mask is taken as if blank-filled to them.
void jahrhundertErgaenzen(std::string& text) {
    std::string voll = text;
    if (voll.size() < 10) voll.resize(10, ' ');
    std::string jahr = Right(voll, 4);
    util::ReplaceChar(jahr, '_', ' ');
    jahr = RTrim(jahr);
    if (jahr.size() == 2 && Val(jahr) < 50) text = voll.substr(0, 6) + "20" + jahr + voll.substr(10);
}

void zeitNormalisieren(Control& box) {
    const std::string roh = Trim(box.ClipText());
    if (roh == "2400" || roh == "24") {
        box.setText("24:00");
        return;
    }
    box.setText(Left(util::Num2Time(util::Time2Num(box.Text())), 5));
}

}  // namespace

void L_Beep() {
    if (einstellungen().glBeep) desktop().beep();
}

void L_FocusSetzen(Control& control) {
    if (control.Visible() && control.Enabled()) control.SetFocus();
}

void L_EinfuegeModus(Control& box) {
    if (!desktop().keyDown(vk::kMenu) && box.Insert()) {
        L_TasteSenden(vk::kInsert);
        box.setInsert(false);
    }
}

void L_GotFocus(Control& box) {
    InputFieldState& z = inputFieldState();
    if (z.glFokusGesperrt) return;
    const Einstellungen& e = einstellungen();
    if (isNumberTag(box.Tag())) box.setText(hilfsdienst().TextErsetzen(box.Text(), e.glTausenderTrenner, ""));
    if (box.Mask().empty()) box.setText(RTrim(box.Text()));
    z.glAlterText = box.Text();
    if (!box.ReadOnly()) {
        box.setBackColor(e.glHfE);
        box.setForeColor(e.glVfE);
    }
    L_EinfuegeModus(box);
    box.setSelStart(0);
}

void L_LostFocus(Control& box) {
    if (inputFieldState().glFokusGesperrt) return;
    const std::string tag = box.Tag();
    if (!(!tag.empty() && tag[0] == '\\') && isNumberTag(tag)) {
        std::string t = util::Compact(box.Text());
        t = IsNumeric(t) ? Format(CDbl(t), tag) : std::string();
        box.setText(t);
    }
    const std::string typ = UCase(tag);
    if (typ == "T" && !Trim(box.ClipText()).empty()) zeitNormalisieren(box);
    if (typ == "D") {
        std::string text = box.Text();
        jahrhundertErgaenzen(text);
        box.setText(text);
        if (!RTrim(box.ClipText()).empty()) {
            box.setText(L_DatumPruefen(Variant(box.Text())).toString());
            if (RTrim(box.ClipText()).empty()) L_FocusSetzen(box);
        }
    }
    if (box.SelLength() > 0) {
        box.setSelStart(0);
        box.setSelLength(0);
    }
    box.setBackColor(syscolor::kWindowBackground);
    box.setForeColor(syscolor::kWindowText);
    box.setInsert(einstellungen().glInsert);
}

Variant L_DatumPruefen(const Variant& datum) {
    const std::string d = datum.toString();
    const int32_t tag = teilZahl(Left(d, 2));
    const int32_t monat = teilZahl(Mid(d, 4, 2));
    const int32_t jahr = teilZahl(Right(d, 4));
    // A real calendar day, from 1920 up to the last day a stored day
    // number can hold.
    const bool gueltig = jahr >= kErstesJahr && util::isValidDate(jahr, monat, tag) &&
                         util::dayNumberFromYmd(jahr, monat, tag) <= kLastDay;
    if (gueltig) return datum;
    desktop().beep();
    textdienst().MeldungZeigen(inputMessage::kTitle, inputMessage::kDateRefused, inputMessage::kStyle);
    return Variant("");
}

}  // namespace bau
