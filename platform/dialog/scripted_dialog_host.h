#pragma once
// The dialog host of tests: message boxes take their answers from a queue,
// forms their user actions from a queue of scripts, and everything shown is
// recorded (title, text, style, form name, the answer and the actions done).
// When a queue is empty the host answers as the default host does: the
// cancelling button, or the close box. A script that names a control the
// user cannot reach (missing, disabled, hidden) records the action as not
// done and goes on, so the test sees it in the record.

#include "platform/dialog/dialog_host.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace bau {

struct FormAction {
    enum class Kind { Press, SetText, Check, Choose, Key, Close, Call, Focus, Type };
    Kind kind = Kind::Close;
    std::string control;
    int16_t index = -1;
    std::string text;
    int32_t number = 0;
    int16_t shift = 0;
    std::function<void(FormModel&)> run;

    static FormAction press(std::string control, int16_t index = -1);
    static FormAction setText(std::string control, std::string text, int16_t index = -1);
    static FormAction check(std::string control, int16_t value, int16_t index = -1);
    static FormAction choose(std::string control, int32_t listIndex, int16_t index = -1);
    static FormAction key(int16_t keyCode, int16_t shift = 0);
    // Clicking into a control, and typing a text key by key into the control
    // that has the focus (both go through the focus and key events).
    static FormAction focus(std::string control, int16_t index = -1);
    static FormAction type(std::string text);
    static FormAction close();
    static FormAction call(std::function<void(FormModel&)> fn, std::string description = "call");

    std::string describe() const;
};

struct ShownDialog {
    enum class Kind { MessageBox, Form, FileDialog };
    Kind kind = Kind::MessageBox;
    std::string title;     // the box's title, or the form's caption after loading
    std::string text;      // the box's text; a file dialog's answer ("" for cancel)
    int32_t style = 0;
    int16_t answer = 0;    // the box's answer
    std::string formName;
    // Form actions as done: "press Cmd1(3)", "close" ...; an action the
    // user could not do ends in " (nicht erreichbar)".
    std::vector<std::string> actions;
    bool closedWithoutButton = false;  // the showing ended by the close box or by force
    FileDialogRequest file;            // a file dialog's request
};

class ScriptedDialogHost : public DialogHost {
public:
    // The next message box answers this.
    ScriptedDialogHost& answer(int16_t a);
    // The next form shown performs these actions in order, stopping when a
    // handler hides the form.
    ScriptedDialogHost& form(std::vector<FormAction> actions);

    // The next file dialog answers this path, or cancel (nothing).
    ScriptedDialogHost& fileAnswer(std::optional<std::string> path);

    int16_t messageBox(const std::string& text, int32_t style, const std::string& title) override;
    void showModal(FormModel& form) override;
    // Answers from the queue; cancel when it is empty.
    std::optional<std::string> fileDialog(const FileDialogRequest& request) override;

    const std::vector<ShownDialog>& shown() const { return shown_; }
    // Copies of the records of one kind (bind them to a value, not a reference).
    std::vector<ShownDialog> messageBoxes() const;
    std::vector<ShownDialog> forms() const;
    std::vector<ShownDialog> fileDialogs() const;
    std::size_t pendingAnswers() const { return answers_.size(); }
    std::size_t pendingForms() const { return scripts_.size(); }
    void clear();

private:
    std::deque<int16_t> answers_;
    std::deque<std::vector<FormAction>> scripts_;
    std::deque<std::optional<std::string>> files_;
    std::vector<ShownDialog> shown_;
};

}  // namespace bau
