// The key events of the input fields: the typed-character filter by field
// type (L_KeyPress) and the paste check, the editing shortcuts and the arrow
// keys (L_KeyDown).

#include "base/input_fields.h"

#include "base/key_send.h"
#include "base/settings.h"
#include "base/strings.h"
#include "platform/clipboard/clipboard.h"
#include "platform/dialog/desktop.h"
#include "platform/helperservice/hilfsdienst.h"
#include "platform/textservice/textdienst.h"
#include "platform/utility/text_ops.h"

#include <algorithm>

namespace bau {

namespace {

constexpr const char* kZiffern = "1234567890";
// Czech letters that keep their case in a capitals field.
constexpr Integer kTschechischOhneGross[] = {236, 154, 232, 248, 158, 233, 250, 249};

// With gross set, L_KeyPress first turns the character into a capital and then looks it up in
// zeichen, so such a set needs to hold only the capitals.
struct Filter {
    std::string zeichen;
    bool gross = false;
};

// The key filter's type of the field and the set of characters it admits.
Filter filterFuer(const std::string& tag) {
    const InputFieldState& z = inputFieldState();
    std::string typ;
    if (tag.empty())
        typ = "a";
    else if (isNumberTag(tag))
        typ = "#";
    else
        typ = tag;
    // This test comes after the number test because a field's own characters may include "#", "0",
    // "+" or "-": the Tag "\+-" was taken for a number field above and becomes "\" here.
    if (!tag.empty() && tag[0] == '\\') typ = "\\";

    if (typ == "A") return {z.glZeichenA, true};
    if (typ == "a") return {z.glZeichenA, false};
    if (typ == "M" || typ == "m") return {z.glZeichenM, true};
    if (typ == "F" || typ == "f") return {z.glZeichenF, false};
    if (typ == "Z") return {"1234567890 ", false};
    if (typ == "D" || typ == "d" || typ == "T" || typ == "t") return {kZiffern, false};
    if (typ == "J" || typ == "j") return {"xX ", false};
    if (typ == "#") return {z.glZeichenNum, false};
    if (typ == "\\") {
        // A Tag of a single backslash leaves an empty set: nothing is typed.
        std::string eigene = tag.substr(1);
        // The first of the field's own characters decides on capitals: with "\XY" a typed x
        // becomes X and is admitted, with "\xY" letters stay as typed.
        const bool gross = !eigene.empty() && eigene[0] >= 'A' && eigene[0] <= 'Z';
        return {eigene, gross};
    }
    // A Tag of no known type gets an empty set, so L_KeyPress drops whatever it looks up there.
    return {};
}

// A number field keeps one decimal separator; a second one typed
// moves it to the caret.
void dezimalTrenner(Control& box, Integer& c) {
    const std::string& trenner = einstellungen().glDezimalTrenner;
    if (trenner == "," && c == '.') c = ',';
    if (trenner == "." && c == ',') c = '.';
    const Long p = InStr(box.Text(), std::string(1, static_cast<char>(c)));
    const int32_t k = box.SelStart();
    if (p == 0) return;
    // p counts from 1 and the caret k from 0, so here the separator stands just right of the caret
    // and the key merely steps over it.
    if (p == k + 1) {
        c = 0;
        box.setSelStart(k + 1);
        return;
    }
    // The old separator is removed by a queued Delete, so doEvents must run before the caret is
    // placed for the new one. In "12,34" with the caret at 4, p is 3: Delete leaves "1234", the
    // caret goes to 3 and the typed comma gives "123,4". A separator right of the caret leaves k
    // unchanged.
    box.setSelStart(p - 1);
    L_TasteSenden(vk::kDelete);
    FormModel::doEvents();
    box.setSelStart(p > k + 1 ? k : k - 1);
}

// A yes/no field holds "X" or a blank.
void jaNein(Control& box, Integer& c) {
    if (c == ' ') {
        // An empty text sorts below a blank, so both count as no and turn into X. Any greater text
        // is cleared, and the blank itself is then typed.
        if (box.Text() <= std::string(" "))
            c = 'X';
        else
            box.setText("");
    } else if (c == 'J' || c == 'j' || c == 'x') {
        c = 'X';
    } else if (c == 'N' || c == 'n') {
        // The N stays in c and is dropped later by the set check, as this field admits only x, X
        // and the blank.
        box.setText("");
    }
}

// The set a paste must keep to, by the first character of the Tag. A free
// text field (empty Tag) takes set A, as typing there does.
std::string einfuegeZeichen(const std::string& tag) {
    const InputFieldState& z = inputFieldState();
    const char t = tag.empty() ? '\0' : tag[0];
    switch (t) {
        case '\0':
        case 'A':
        case 'a': return z.glZeichenA;
        case 'M':
        case 'm': return z.glZeichenM;
        case 'F':
        case 'f': return z.glZeichenF;
        case 'Z': return kZiffern;
        case '#':
        case '0':
        case '+':
        case '-': return z.glZeichenNum;
        case 'J':
        case 'j': return "xX";
        // A pasted date may bring its dots along, which the typing filter does not admit.
        case 'D':
        case 'd': return "1234567890.";
        default: return tag;
    }
}

bool freierText(const std::string& tag) { return tag.empty() || tag[0] == 'A' || tag[0] == 'a'; }

// Runs the shortcut for a key pressed with Ctrl. Only the undo case sets k and s to 0; after the
// others the key goes on unchanged.
void strgTaste(Control& box, Integer& k, Integer& s) {
    const std::string& tag = box.Tag();
    switch (k) {
        case 'Y':
            if (!box.ReadOnly()) box.setText("");
            break;
        case 'D':
            // Shift+End selects from the caret to the end and Delete removes the selection, so the
            // two keys must be queued in this order.
            L_TasteSenden(vk::kEnd, Variant(Integer(1)));
            L_TasteSenden(vk::kDelete);
            break;
        case 'K':
            if (tag.empty() || tag[0] == 'a') box.setText(LCase(box.Text()));
            break;
        case 'G': box.setText(UCase(box.Text())); break;
        case 'R':
            if (box.MaxLength() > 10 && freierText(tag)) {
                InputFieldState& z = inputFieldState();
                // The lock keeps the focus routines from reformatting the box or replacing
                // glAlterText while the editor has the focus. SetFocus stands before the unlock so
                // that a focus event it raises is ignored too.
                z.glFokusGesperrt = true;
                Control* zurueck = &box;
                hilfsdienst().TextfeldBearbeiten(1, zurueck);
                if (zurueck) zurueck->SetFocus();
                z.glFokusGesperrt = false;
            }
            break;
        case 'Z':
            if (!box.ReadOnly()) {
                // Goes back to the text L_GotFocus stored at entry, in one step however many edits
                // were made since.
                box.setText(inputFieldState().glAlterText);
                k = 0;
                s = 0;
            }
            break;
        default: break;
    }
}

}  // namespace

// The order of the steps matters: the separator and yes/no handling may rewrite the character or
// set it to 0, capitals come next, and only the result is looked up in the set.
void L_KeyPress(Control& box, Integer& zeichen, bool* behalten) {
    Integer& c = zeichen;
    if (c == 13 || c == 27) {
        c = 0;
        return;
    }
    const std::string tag = box.Tag();
    if (tag == "L") {
        L_Beep();
        c = 0;
        // Takes back the entry colour that L_GotFocus gives a box that is not read-only.
        box.setBackColor(syscolor::kWindowBackground);
        return;
    }
    const Filter filter = filterFuer(tag);
    const bool nummer = !tag.empty() && tag[0] != '\\' && isNumberTag(tag);
    if (nummer && (c == '.' || c == ',')) dezimalTrenner(box, c);
    if (tag == "J" || tag == "j") jaNein(box, c);

    if (c > 0 && filter.gross) {
        const bool tschechisch = inputFieldState().glZeichenSprache == "Tschechien";
        const bool bleibt = tschechisch && std::find(std::begin(kTschechischOhneGross), std::end(kTschechischOhneGross),
                                                     c) != std::end(kTschechischOhneGross);
        if (!bleibt) c = upperByte(static_cast<unsigned char>(c));
    }

    if (c == 9) return;
    // Ctrl+C, Ctrl+V, Ctrl+X and Ctrl+Y arrive as these control codes and must leave before the
    // set check; a paste has its own check in L_KeyDown.
    if (c == 3 || c == 22 || c == 24 || c == 25) {
        if (behalten) *behalten = true;
        return;
    }
    if (behalten) *behalten = true;
    if (c > 0 && c != 8 && filter.zeichen.find(static_cast<char>(c)) == std::string::npos) {
        c = 0;
        if (behalten) *behalten = false;
    }
}

void L_KeyDown(const std::string& formArt, Control& box, Integer& taste, Integer& umschalt) {
    Integer& k = taste;
    Integer& s = umschalt;
    // A modifier pressed by itself is dropped; the steps below see modifiers only as the mask in
    // s.
    if (k == vk::kShift || k == vk::kControl || k == vk::kMenu) {
        k = 0;
        s = 0;
        return;
    }
    if ((s == kShiftMask && k == vk::kInsert) || (s == kCtrlMask && k == 'V')) {
        const std::string text = clipboardText().value_or("");
        if (util::NotInstr(1, text, einfuegeZeichen(box.Tag())) > 0) {
            L_Beep();
            textdienst().MeldungZeigen(inputMessage::kTitle, inputMessage::kPasteRefused, inputMessage::kStyle);
            // After Ctrl+V, s still holds the Ctrl mask and strgTaste is entered, but with k at 0
            // it finds no shortcut.
            k = 0;
            box.SetFocus();
        }
    }
    // Must stand before the Ctrl dispatch, so that Alt+Backspace restores the text at entry just
    // as Ctrl+Z does.
    if (s == kAltMask && k == vk::kBack) {
        k = 'Z';
        s = kCtrlMask;
    }
    if (s == kCtrlMask) strgTaste(box, k, s);
    if (formArt == "M") {
        if (k == vk::kDown) L_TasteSenden(vk::kTab);
        if (k == vk::kUp) L_TasteSenden(vk::kTab, Variant(Integer(1)));
    }
    if (formArt == "T" && s == kShiftMask && k == vk::kTab) {
        s = kAltMask;
        k = vk::kLeft;
    }
}

}  // namespace bau
