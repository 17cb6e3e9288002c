#pragma once
// A form whose input boxes (QvTextBox) route their four events to the
// input-field routines, as every dialog of the server connects them. The
// form kind goes to L_KeyDown ("M": Up and Down move between fields).

#include "platform/dialog/form_model.h"

#include <string>

namespace bau {

class InputFieldForm : public FormModel {
public:
    InputFieldForm(std::string name, std::string formArt);
    const std::string& formArt() const { return formArt_; }

protected:
    void GotFocus(Control& c) override;
    void LostFocus(Control& c) override;
    void ControlKeyDown(Control& c, int16_t& keyCode, int16_t& shift) override;
    void ControlKeyPress(Control& c, int16_t& keyAscii) override;

private:
    std::string formArt_;
};

}  // namespace bau
