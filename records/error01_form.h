#pragma once
// `Error01Frm`: the modal dialog through which the trapped file routines ask
// what to do after a failed step -- Abbrechen (0), Wiederholen (1),
// Ignorieren (2) -- and which prints an error report listing the open
// channels (Drucken). A headless form: the dialog host shows it and presses
// its buttons. Every showing uses a fresh form, so nothing of an earlier
// showing (an error object, a message) carries over.

#include "platform/dialog/form_model.h"
#include "core/status.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bau {

class Error01Frm : public FormModel {
public:
    Error01Frm();

    // `ErrObj`: copies the error's number and description.
    void setErrObj(int32_t number, const std::string& description);
    // `ErrInProc`: stored with every "|" replaced by CR LF.
    void setErrInProc(const std::string& text);
    void setIntErrMld(const std::string& text) { intErrMld_ = text; }
    void setIntErrNr(int16_t nr) { intErrNr_ = nr; }
    // `Buttons`: four characters after padding or cutting; character k is "1"
    // to enable Abbrechen, Wiederholen, Ignorieren, Drucken.
    void setButtons(const std::string& buttons);
    int16_t ErrAntw() const { return errAntw_; }

    const std::string& ErrInProc() const { return errInProc_; }
    const std::string& Buttons() const { return buttons_; }

    // The report as Drucken prints it, line by line (for the printer and for
    // a look at it).
    std::vector<std::string> reportLines();

protected:
    void Form_Load() override;
    void Click(Control& c) override;
    void KeyDown(Control* c, int16_t& keyCode, int16_t shift) override;

private:
    void printReport();

    bool hasErr_ = false;
    int32_t errNr_ = 0;
    std::string errDesc_;
    std::string errInProc_;
    std::string intErrMld_;
    int16_t intErrNr_ = 0;
    std::string buttons_ = "    ";
    int16_t errAntw_ = 0;
};

}  // namespace bau
