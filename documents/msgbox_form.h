#pragma once
// `QV4MsgBoxV4Frm`: the server's own modal message box. Its style is coded
// as the platform's message box: button set (Style And 15), icon (And 240),
// default button (And 3840). `ShowCheckDialog` adds a "don't show again"
// tick box; a ticked box stores "1" under the dialog's id in the user's
// registry key "<program key>\DontShowAgain", and later calls with that id
// return the caller's default at once.
//
// Invariants: the dialog id reaches one showing of ShowCheckDialog only, so
// a later ShowDialog never shows a tick box whose tick would not be kept.
// The box sizes itself from the measured message text: up to half the
// screen wide, then wrapped. A showing ended without a button returns 0.
//
// Each load starts from the design layout (no tick or text size left from an
// earlier showing). Text is measured with the printer surface's metrics and
// wrapping, in pixels of the desktop's screen. Without a default button the
// focus goes to the first visible button; with no button, to none.

#include "base/basic_types.h"
#include "platform/dialog/form_model.h"

#include <array>
#include <string>

namespace bau {

class QV4MsgBoxV4Frm : public FormModel {
public:
    QV4MsgBoxV4Frm();

    Long ShowDialog(const std::string& strText, Long nButtons, const std::string& strTitle);
    Long ShowCheckDialog(const std::string& strText, const std::string& strDialogId, Long nButtons,
                         const std::string& strTitle, Long nDefaultValue);

    // The button table as the last load built it.
    struct Schaltflaeche {
        Long value = 0;
        std::string caption;
        bool visible = false;
    };
    Integer buttonCount() const { return count_; }
    const Schaltflaeche& button(Integer index) const { return table_[std::size_t(index)]; }
    Integer defaultButton() const { return defaultButton_; }
    bool iconFlag() const { return iconFlag_; }
    bool dontShowAgain() const { return dontShowAgain_; }

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Click(Control& c) override;

private:
    void designLayout();
    void TextGroesseBerechnen();
    void IconSetzen();
    void ButtonsAufbauen();
    void SteuerelementeAnordnen();
    void StandardButtonSetzen();

    std::string title_, text_;
    Long style_ = 0;
    Long result_ = 0;
    Integer count_ = 0;
    std::array<Schaltflaeche, 5> table_{};  // entries 1 to 4
    bool iconFlag_ = false;
    Integer defaultButton_ = 0;
    std::string dialogId_;
    bool dontShowAgain_ = false;
};

// The registry key of the suppressed dialogs.
std::string dontShowAgainKey();

}  // namespace bau
