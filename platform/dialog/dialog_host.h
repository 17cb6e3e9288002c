#pragma once
// The dialog host: every modal message box and form of the server is
// answered here, on the calling thread, without a screen and without ever
// waiting for a terminal. The host is chosen per apartment: the default
// answers every box with its cancelling button (Cancel, Abort, No; OK when
// that is the only one) and closes every form by its close box; a scripted
// host (scripted_dialog_host.h) gives the answers a test wants and records
// what was shown.
//
// Texts are Windows-1252 like every text inside the server.

#include "platform/dialog/file_dialog.h"
#include "platform/dialog/form_model.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace bau {

// Answers of a message box.
inline constexpr int16_t vbOK = 1;
inline constexpr int16_t vbCancel = 2;
inline constexpr int16_t vbAbort = 3;
inline constexpr int16_t vbRetry = 4;
inline constexpr int16_t vbIgnore = 5;
inline constexpr int16_t vbYes = 6;
inline constexpr int16_t vbNo = 7;

// Style bits: the button set in the low four bits, the icon above them,
// the default button from 256 on.
inline constexpr int32_t vbOKOnly = 0;
inline constexpr int32_t vbOKCancel = 1;
inline constexpr int32_t vbAbortRetryIgnore = 2;
inline constexpr int32_t vbYesNoCancel = 3;
inline constexpr int32_t vbYesNo = 4;
inline constexpr int32_t vbRetryCancel = 5;
inline constexpr int32_t vbCritical = 16;
inline constexpr int32_t vbQuestion = 32;
inline constexpr int32_t vbExclamation = 48;
inline constexpr int32_t vbInformation = 64;
inline constexpr int32_t vbDefaultButton2 = 256;

// The cancelling answer of a style: what closing the box means.
int16_t cancellingAnswer(int32_t style);
// The accepting answer of a style: OK or Yes; Ignore for Abort/Retry/Ignore
// (never Retry, which would make a failing step repeat forever); Cancel for
// Retry/Cancel for the same reason.
int16_t acceptingAnswer(int32_t style);

class DialogHost {
public:
    virtual ~DialogHost() = default;
    // Shows a modal message box and returns the answer.
    virtual int16_t messageBox(const std::string& text, int32_t style, const std::string& title) = 0;
    // Shows the form modally: returns when the form is hidden or unloaded.
    virtual void showModal(FormModel& form) = 0;
    // Shows a save or open dialog: the chosen path, or nothing for cancel.
    // A host that offers no file choice cancels.
    virtual std::optional<std::string> fileDialog(const FileDialogRequest&) { return std::nullopt; }
};

// Closes a showing that is still open after the host's actions: the close
// box, and when the form refuses to close, a plain Hide, so that a showing
// always ends.
void endShowing(FormModel& form);

enum class DefaultAnswer { Cancel, Accept };

// The host for real use: nobody is there to answer, so every box gets the
// configured default answer and every form is closed by its close box
// without a button. An echo, when set, receives a one-line description of
// each box and form (the demo prints them).
class DefaultDialogHost : public DialogHost {
public:
    // The answer policy comes from BAUSERVER_DIALOG_ANSWER ("accept" or
    // "cancel", default cancel) unless given.
    DefaultDialogHost();
    explicit DefaultDialogHost(DefaultAnswer answer) : answer_(answer) {}

    void setDefaultAnswer(DefaultAnswer answer) { answer_ = answer; }
    DefaultAnswer defaultAnswer() const { return answer_; }
    void setEcho(std::function<void(const std::string&)> echo) { echo_ = std::move(echo); }

    int16_t messageBox(const std::string& text, int32_t style, const std::string& title) override;
    void showModal(FormModel& form) override;
    // Accepting takes the proposed folder and file name; cancelling cancels.
    std::optional<std::string> fileDialog(const FileDialogRequest& request) override;

private:
    DefaultAnswer answer_ = DefaultAnswer::Cancel;
    std::function<void(const std::string&)> echo_;
};

// The apartment's host; a DefaultDialogHost until one is set.
DialogHost& dialogHost();
// Sets the apartment's host; nullptr returns to a fresh default host.
void setDialogHost(std::shared_ptr<DialogHost> host);

}  // namespace bau
