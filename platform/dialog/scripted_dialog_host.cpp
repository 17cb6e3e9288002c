/*
 * Plays prepared user input against message boxes, file dialogs and forms, and logs each showing.
 * Answers and scripts are queued first; every showing then takes the front entry of its own queue,
 * so entries must be queued in the order the dialogs will appear. A form's script is run action by
 * action through perform, and describe supplies the wording for the log. All three kinds of dialog
 * share one log in order of appearance, which the filtering getters copy from.
 */
#include "platform/dialog/scripted_dialog_host.h"

namespace bau {

namespace {

// A negative index means a control without an index: "Cmd1" with -1 stays "Cmd1", with 0 it
// becomes "Cmd1(0)".
std::string controlKey(const std::string& name, int16_t index) {
    return index < 0 ? name : name + "(" + std::to_string(index) + ")";
}

// The result says whether the user could do the action, and showModal marks the log entry by it.
// Key and Call have no such answer from the form and always count as done.
bool perform(const FormAction& a, FormModel& form) {
    switch (a.kind) {
        case FormAction::Kind::Press: return form.pressButton(a.control, a.index);
        case FormAction::Kind::SetText: return form.enterText(a.control, a.text, a.index);
        case FormAction::Kind::Check: return form.setCheck(a.control, static_cast<int16_t>(a.number), a.index);
        case FormAction::Kind::Choose: return form.chooseItem(a.control, a.number, a.index);
        case FormAction::Kind::Key: form.pressKey(static_cast<int16_t>(a.number), a.shift); return true;
        case FormAction::Kind::Close: return form.closeBox();
        // run must hold a function: calling an empty std::function throws std::bad_function_call.
        case FormAction::Kind::Call: a.run(form); return true;
        case FormAction::Kind::Focus: return form.focus(a.control, a.index);
        // The focus is looked at after typing, so the handlers run by the keys have a say in
        // whether this counts as done.
        case FormAction::Kind::Type: form.typeText(a.text); return form.ActiveControl() != nullptr;
    }
    return false;
}

}  // namespace

// Also the base of the other factories that name a control: they take control and index from here
// and then overwrite kind.
FormAction FormAction::press(std::string control, int16_t index) {
    FormAction a;
    a.kind = Kind::Press;
    a.control = std::move(control);
    a.index = index;
    return a;
}

FormAction FormAction::setText(std::string control, std::string text, int16_t index) {
    FormAction a = press(std::move(control), index);
    a.kind = Kind::SetText;
    a.text = std::move(text);
    return a;
}

FormAction FormAction::check(std::string control, int16_t value, int16_t index) {
    FormAction a = press(std::move(control), index);
    a.kind = Kind::Check;
    a.number = value;
    return a;
}

FormAction FormAction::choose(std::string control, int32_t listIndex, int16_t index) {
    FormAction a = press(std::move(control), index);
    a.kind = Kind::Choose;
    a.number = listIndex;
    return a;
}

// The key code travels in number, the field that Check and Choose use for their value; perform
// narrows it back to 16 bits.
FormAction FormAction::key(int16_t keyCode, int16_t shift) {
    FormAction a;
    a.kind = Kind::Key;
    a.number = keyCode;
    a.shift = shift;
    return a;
}

FormAction FormAction::focus(std::string control, int16_t index) {
    FormAction a = press(std::move(control), index);
    a.kind = Kind::Focus;
    return a;
}

FormAction FormAction::type(std::string text) {
    FormAction a;
    a.kind = Kind::Type;
    a.text = std::move(text);
    return a;
}

// A default-built action already has the kind Close.
FormAction FormAction::close() { return FormAction{}; }

// The description is kept in text, which describe returns unchanged for this kind.
FormAction FormAction::call(std::function<void(FormModel&)> fn, std::string description) {
    FormAction a;
    a.kind = Kind::Call;
    a.run = std::move(fn);
    a.text = std::move(description);
    return a;
}

// These strings end up in ShownDialog::actions, so a changed wording changes what a test reads
// there. Key 65 with shift 1 gives "key 65+1", without shift "key 65".
std::string FormAction::describe() const {
    switch (kind) {
        case Kind::Press: return "press " + controlKey(control, index);
        case Kind::SetText: return "text " + controlKey(control, index) + " = " + text;
        case Kind::Check: return "check " + controlKey(control, index) + " = " + std::to_string(number);
        case Kind::Choose: return "choose " + controlKey(control, index) + " = " + std::to_string(number);
        case Kind::Key: return "key " + std::to_string(number) + (shift ? "+" + std::to_string(shift) : "");
        case Kind::Close: return "close";
        case Kind::Call: return text;
        case Kind::Focus: return "focus " + controlKey(control, index);
        case Kind::Type: return "type " + text;
    }
    return {};
}

ScriptedDialogHost& ScriptedDialogHost::answer(int16_t a) {
    answers_.push_back(a);
    return *this;
}

// An empty optional is an entry too: it cancels one dialog and leaves the following paths for the
// later ones.
ScriptedDialogHost& ScriptedDialogHost::fileAnswer(std::optional<std::string> path) {
    files_.push_back(std::move(path));
    return *this;
}

std::optional<std::string> ScriptedDialogHost::fileDialog(const FileDialogRequest& request) {
    std::optional<std::string> chosen;
    if (!files_.empty()) {
        chosen = std::move(files_.front());
        files_.pop_front();
    }
    ShownDialog d;
    d.kind = ShownDialog::Kind::FileDialog;
    d.title = request.DialogTitle;
    d.text = chosen ? *chosen : std::string();
    // The answer tells a cancelled dialog from one answered with an empty path, as text is "" for
    // both.
    d.answer = chosen ? vbOK : vbCancel;
    d.file = request;
    shown_.push_back(std::move(d));
    return chosen;
}

std::vector<ShownDialog> ScriptedDialogHost::fileDialogs() const {
    std::vector<ShownDialog> out;
    for (const auto& s : shown_)
        if (s.kind == ShownDialog::Kind::FileDialog) out.push_back(s);
    return out;
}

ScriptedDialogHost& ScriptedDialogHost::form(std::vector<FormAction> actions) {
    scripts_.push_back(std::move(actions));
    return *this;
}

int16_t ScriptedDialogHost::messageBox(const std::string& text, int32_t style, const std::string& title) {
    ShownDialog rec;
    rec.kind = ShownDialog::Kind::MessageBox;
    rec.title = title;
    rec.text = text;
    rec.style = style;
    if (!answers_.empty()) {
        rec.answer = answers_.front();
        answers_.pop_front();
    } else {
        // With no answer queued, the style decides which button counts as cancelling.
        rec.answer = cancellingAnswer(style);
    }
    shown_.push_back(rec);
    return rec.answer;
}

void ScriptedDialogHost::showModal(FormModel& form) {
    std::vector<FormAction> script;
    if (!scripts_.empty()) {
        // Taken off the queue before the form runs, so that a form opened by one of its handlers
        // gets the next script and not this one again.
        script = std::move(scripts_.front());
        scripts_.pop_front();
    }
    // The record is kept by index: a handler may show further boxes and
    // forms while this one is up, which grows the list.
    std::size_t at = shown_.size();
    ShownDialog rec;
    rec.kind = ShownDialog::Kind::Form;
    rec.formName = form.Name();
    // Entered before beginModal, so the form stands in the log ahead of any box shown while it
    // loads.
    shown_.push_back(rec);

    form.beginModal();
    // Read only now, because loading may set the caption.
    shown_[at].title = form.Caption();
    for (const FormAction& a : script) {
        // Once a handler has ended the showing, the remaining actions are dropped without an
        // entry.
        if (!form.modalActive()) break;
        // Performed in a statement of its own, before shown_[at] is touched: nested dialogs may
        // make the vector reallocate.
        bool done = perform(a, form);
        shown_[at].actions.push_back(a.describe() + (done ? "" : " (nicht erreichbar)"));
        // A close that the form refused is logged as not done and leaves the flag alone.
        if (a.kind == FormAction::Kind::Close && done) shown_[at].closedWithoutButton = true;
    }
    // The script is used up, or there was none, and the form is still up. It is ended by force,
    // and the log gets a "close" that no script asked for, so that showModal can return.
    if (form.modalActive()) {
        shown_[at].closedWithoutButton = true;
        shown_[at].actions.push_back("close");
        endShowing(form);
    }
}

std::vector<ShownDialog> ScriptedDialogHost::messageBoxes() const {
    std::vector<ShownDialog> out;
    for (const auto& s : shown_)
        if (s.kind == ShownDialog::Kind::MessageBox) out.push_back(s);
    return out;
}

std::vector<ShownDialog> ScriptedDialogHost::forms() const {
    std::vector<ShownDialog> out;
    for (const auto& s : shown_)
        if (s.kind == ShownDialog::Kind::Form) out.push_back(s);
    return out;
}

// Queues and log go together, as a leftover answer would otherwise reach the next box. Not to be
// called while a form is up: showModal still uses its index into shown_.
void ScriptedDialogHost::clear() {
    answers_.clear();
    scripts_.clear();
    files_.clear();
    shown_.clear();
}

}  // namespace bau
