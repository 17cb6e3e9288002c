/*
 * Passes the events of QvTextBox controls on to the input-field routines and ignores other kinds
 * of control. Key codes travel by reference, so a key that a routine sets to 0 is also 0 for the
 * form's caller.
 */
#include "base/input_form.h"

#include "base/input_fields.h"

namespace bau {

namespace {
bool isInputBox(const Control& c) { return c.kind() == ControlKind::QvTextBox; }
}  // namespace

InputFieldForm::InputFieldForm(std::string name, std::string formArt)
    : FormModel(std::move(name)), formArt_(std::move(formArt)) {}

void InputFieldForm::GotFocus(Control& c) {
    if (isInputBox(c)) L_GotFocus(c);
}

void InputFieldForm::LostFocus(Control& c) {
    if (isInputBox(c)) L_LostFocus(c);
}

void InputFieldForm::ControlKeyDown(Control& c, int16_t& keyCode, int16_t& shift) {
    if (isInputBox(c)) L_KeyDown(formArt_, c, keyCode, shift);
}

void InputFieldForm::ControlKeyPress(Control& c, int16_t& keyAscii) {
    if (isInputBox(c)) L_KeyPress(c, keyAscii);
}

}  // namespace bau
