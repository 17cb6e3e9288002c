#pragma once
// The behaviour of the server's input fields. A form routes the four events
// of each input box to these routines (input_form.h does it for a whole
// form); the field's type is the text of its Tag, read at every event:
// empty free text, "L" locked, a number format (any of "#0+-"), "Z" digits,
// "A"/"a" text in capitals or as typed, "M"/"m" and "F"/"f" restricted
// texts, "D"/"d" date, "T"/"t" time, "J"/"j" yes/no ("X" or blank), and
// "\" followed by a field's own characters.
//
// Invariants:
// - The character sets are rebuilt by every start-up (G_InitZeichen).
// - glAlterText is the text of the field that got the focus last;
//   glFokusGesperrt is true only while the field editor runs (Ctrl+R), and
//   the focus routines do nothing meanwhile.
// - Keys the routines send go through the apartment's key queue and reach
//   the box after the current event; only the Delete of the decimal
//   separator's move is waited for.

#include "base/basic_types.h"
#include "base/variant.h"
#include "platform/dialog/form_model.h"

#include <string>

namespace bau {

struct InputFieldState {
    std::string glZeichenA;
    std::string glZeichenM;
    std::string glZeichenNum;
    std::string glZeichenF;
    // The UI language as the character sets read it (not glSprache).
    std::string glZeichenSprache;
    std::string glAlterText;
    bool glFokusGesperrt = false;
};

// The input-field state of the calling apartment.
InputFieldState& inputFieldState();

// Whether the Tag makes a number field: it holds any of "#", "0", "+", "-".
bool isNumberTag(const std::string& tag);

// The text service's numbers of the input fields' messages.
namespace inputMessage {
inline constexpr int32_t kTitle = 780;
inline constexpr int32_t kDateRefused = 17020;
inline constexpr int32_t kPasteRefused = 18970;
inline constexpr int32_t kStyle = 48;  // exclamation mark, OK only
}  // namespace inputMessage

// Filters a typed character by the field type; `zeichen` becomes 0 when the
// key is dropped. `behalten` receives whether the key stays (untouched for
// Enter, Escape, Tab and a locked field).
void L_KeyPress(Control& box, Integer& zeichen, bool* behalten = nullptr);

// Paste check, editing shortcuts and arrow keys. Setting both to 0 drops the
// key. Form kind "M" lets Up and Down move between fields, "T" turns
// Shift+Tab into Alt+Left.
void L_KeyDown(const std::string& formArt, Control& box, Integer& taste, Integer& umschalt);

void L_GotFocus(Control& box);
void L_LostFocus(Control& box);
void L_EinfuegeModus(Control& box);
// The system beep when the setting glBeep is on.
void L_Beep();
// Sets the focus to the control when it is visible and enabled.
void L_FocusSetzen(Control& control);
// The date text when it is a real calendar date from 1920 up to the last
// stored day; otherwise the empty text, after a beep and a message.
Variant L_DatumPruefen(const Variant& datum);

}  // namespace bau
