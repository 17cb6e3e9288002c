/*
 * Keeps the state of headless forms and their controls and turns a user's actions into the event
 * calls a derived form overrides. An action first looks its control up through reachable(), then
 * moves the focus, changes the value and only then raises the event, so handlers see the new
 * state. Showing is governed by two flags, loaded_ and visible_, which Load, beginModal, Hide and
 * tryUnload change while the desktop is told which form is active. Controls belong to the form and
 * outlive an unload; only the focus is reset.
 */
#include "platform/dialog/form_model.h"

#include "core/automation_error.h"
#include "core/status.h"
#include "platform/dialog/desktop.h"

namespace bau {

namespace {
// The platform's errors of controls and their wording, in one place.
constexpr const char* kDuplicateControlText = "Steuerelement doppelt vorhanden: ";

// Only these kinds mirror the chosen item in Text; other kinds keep a ListIndex without touching
// their text.
bool isListKind(ControlKind k) { return k == ControlKind::ListBox || k == ControlKind::ComboBox; }

// The controls a Tab stops at.
bool takesFocus(const Control& c) {
    switch (c.kind()) {
        case ControlKind::TextBox:
        case ControlKind::QvTextBox:
        case ControlKind::CommandButton:
        case ControlKind::CheckBox:
        case ControlKind::OptionButton:
        case ControlKind::ListBox:
        case ControlKind::ComboBox:
        case ControlKind::ImageCombo:
        case ControlKind::Grid:
        case ControlKind::TextEditor: return c.Enabled() && c.Visible();
        default: return false;
    }
}
}  // namespace

Control::Control(std::string name, int16_t index, ControlKind kind)
    : name_(std::move(name)), index_(index), kind_(kind) {}

void Control::SetFocus() {
    if (form_) form_->setFocus(*this);
}

std::string Control::key() const {
    if (index_ < 0) return name_;
    return name_ + "(" + std::to_string(index_) + ")";
}

void Control::move(int32_t left, int32_t top, int32_t width, int32_t height) {
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
}

void Control::checkItem(int32_t index) const {
    if (index < 0 || index >= ListCount())
        throw AutomationError(err::kInvalidArrayIndex, key(), errorText(err::kInvalidArrayIndex));
}

// A negative index appends, and an index equal to ListCount is allowed and also lands at the end.
// items_ and itemData_ must grow together, since both are read by the same index.
void Control::AddItem(std::string item, int32_t index) {
    if (index < 0) {
        items_.push_back(std::move(item));
        itemData_.push_back(0);
        return;
    }
    if (index > ListCount()) throw AutomationError(err::kInvalidArrayIndex, key(), errorText(err::kInvalidArrayIndex));
    items_.insert(items_.begin() + index, std::move(item));
    itemData_.insert(itemData_.begin() + index, 0);
    // Keeps the same item chosen: with ListIndex 2, inserting at 2 moves the choice to 3. With
    // nothing chosen (-1) this never applies.
    if (listIndex_ >= index) ++listIndex_;
}

void Control::RemoveItem(int32_t index) {
    checkItem(index);
    items_.erase(items_.begin() + index);
    itemData_.erase(itemData_.begin() + index);
    if (listIndex_ == index) {
        listIndex_ = -1;
        if (isListKind(kind_)) text_.clear();
    } else if (listIndex_ > index) {
        // An item before the chosen one went away: with ListIndex 3, removing item 1 gives 2,
        // still the same item.
        --listIndex_;
    }
}

void Control::Clear() {
    items_.clear();
    itemData_.clear();
    listIndex_ = -1;
    if (isListKind(kind_)) text_.clear();
}

const std::string& Control::List(int32_t index) const {
    checkItem(index);
    return items_[static_cast<std::size_t>(index)];
}

void Control::setList(int32_t index, std::string item) {
    checkItem(index);
    items_[static_cast<std::size_t>(index)] = std::move(item);
    // Text is a copy of the chosen item, so it has to follow when that item is rewritten.
    if (index == listIndex_ && isListKind(kind_)) text_ = items_[static_cast<std::size_t>(index)];
}

int32_t Control::ItemData(int32_t index) const {
    checkItem(index);
    return itemData_[static_cast<std::size_t>(index)];
}

void Control::setItemData(int32_t index, int32_t value) {
    checkItem(index);
    itemData_[static_cast<std::size_t>(index)] = value;
}

void Control::setListIndex(int32_t index) {
    // -1 is valid here, unlike in checkItem, and means no choice; it empties the text of a list or
    // combo box.
    if (index < -1 || index >= ListCount())
        throw AutomationError(err::kInvalidPropertyValue, key(), errorText(err::kInvalidPropertyValue));
    listIndex_ = index;
    if (isListKind(kind_)) text_ = index < 0 ? std::string() : items_[static_cast<std::size_t>(index)];
}

std::string Control::property(const std::string& name) const {
    auto it = extra_.find(name);
    return it == extra_.end() ? std::string() : it->second;
}

void Control::setProperty(const std::string& name, std::string value) { extra_[name] = std::move(value); }

double Control::number(const std::string& name) const {
    auto it = numbers_.find(name);
    return it == numbers_.end() ? 0.0 : it->second;
}

void Control::setNumber(const std::string& name, double value) { numbers_[name] = value; }

FormModel::FormModel(std::string name) : name_(std::move(name)), handle_(std::make_shared<FormModel*>(this)) {}

// Whoever still holds a copy of the shared handle then reads nullptr instead of a pointer to a
// destroyed form.
FormModel::~FormModel() { *handle_ = nullptr; }

void FormModel::move(int32_t left, int32_t top, int32_t width, int32_t height) {
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
}

Control& FormModel::addControl(std::string name, ControlKind kind, int16_t index) {
    return addControl(std::make_unique<Control>(std::move(name), index, kind));
}

void FormModel::adopt(std::unique_ptr<Control> control) {
    // Name and index together identify a control, so "Cmd1"(0) and "Cmd1"(1) can coexist, but a
    // second "Cmd1"(1) is refused before the form takes ownership.
    if (findControl(control->Name(), control->Index()))
        throw AutomationError(err::kInvalidPropertyValue, name_, kDuplicateControlText + control->Name());
    control->form_ = this;
    controls_.push_back(std::move(control));
}

Control* FormModel::findControl(const std::string& name, int16_t index) {
    for (auto& c : controls_)
        if (c->Index() == index && c->Name() == name) return c.get();
    return nullptr;
}

Control& FormModel::control(const std::string& name, int16_t index) {
    if (Control* c = findControl(name, index)) return *c;
    // Built only to word the message through key(), for example "Cmd1(3)"; it never joins the
    // form.
    Control probe(name, index, ControlKind::Other);
    throw AutomationError(err::kControlNotFound, name_, errorText(err::kControlNotFound) + ": " + probe.key());
}

const Control& FormModel::control(const std::string& name, int16_t index) const {
    return const_cast<FormModel*>(this)->control(name, index);
}

std::vector<Control*> FormModel::controls() {
    std::vector<Control*> out;
    out.reserve(controls_.size());
    for (auto& c : controls_) out.push_back(c.get());
    return out;
}

// active_ already names the new control while LostFocus runs. A nested call during that event only
// records its target, and the last one wins. If A loses the focus to B and A's handler sends it
// back to A, active_ ends at A, A gets GotFocus, and B gets neither event.
void FormModel::setFocus(Control& c) {
    if (focusChanging_) {
        // A LostFocus handler sends the focus elsewhere (often back).
        focusMovedTo_ = &c;
        return;
    }
    if (active_ == &c) return;
    Control* old = active_;
    active_ = &c;
    if (old) {
        focusChanging_ = true;
        focusMovedTo_ = nullptr;
        LostFocus(*old);
        focusChanging_ = false;
        if (focusMovedTo_) active_ = focusMovedTo_;
    }
    GotFocus(*active_);
}

void FormModel::moveFocusOn(bool forward) {
    std::vector<Control*> stops;
    for (auto& c : controls_)
        if (takesFocus(*c)) stops.push_back(c.get());
    if (stops.empty()) return;
    // The size serves as "not found": the active control is missing or is no stop, so Tab starts
    // at the first stop and Shift+Tab at the last.
    std::size_t at = stops.size();
    for (std::size_t i = 0; i < stops.size(); ++i)
        if (stops[i] == active_) at = i;
    std::size_t next;
    if (at == stops.size())
        next = forward ? 0 : stops.size() - 1;
    else
        next = forward ? (at + 1) % stops.size() : (at + stops.size() - 1) % stops.size();
    setFocus(*stops[next]);
}

void FormModel::Load() {
    if (loaded_) return;
    // Set before the event, so that a Load from inside Form_Load does nothing and an Unload there
    // takes effect.
    loaded_ = true;
    Form_Load();
}

// The form stays loaded, so showing it again does not run Form_Load a second time.
void FormModel::Hide() {
    visible_ = false;
    desktop().deactivate(handle_);
}

// A refusal is not reported here; the caller sees it by Loaded() still being true.
void FormModel::Unload() { tryUnload(vbFormCode); }

// Both events can refuse by setting cancel to nonzero, and the form then stays loaded and keeps
// its visibility. The flags fall only after both have agreed, so Form_Unload still runs on a
// loaded form. A form that is not loaded counts as closed and gets no events.
bool FormModel::tryUnload(int16_t unloadMode) {
    if (!loaded_) return true;
    int16_t cancel = 0;
    QueryUnload(cancel, unloadMode);
    if (cancel) return false;
    Form_Unload(cancel);
    if (cancel) return false;
    loaded_ = false;
    visible_ = false;
    active_ = nullptr;
    desktop().deactivate(handle_);
    return true;
}

void FormModel::beginModal() {
    Load();
    // Form_Load may already have hidden or unloaded the form (a dialog that
    // has nothing to ask); then the showing is over before it began.
    if (!loaded_) return;
    // Visible before Form_Activate, so that a Hide in that handler ends the showing instead of
    // being overwritten.
    visible_ = true;
    desktop().activate(handle_);
    Form_Activate();
}

Control* FormModel::reachable(const std::string& name, int16_t index) {
    Control* c = findControl(name, index);
    if (!c || !c->Enabled() || !c->Visible() || !modalActive()) return nullptr;
    return c;
}

bool FormModel::focus(const std::string& name, int16_t index) {
    Control* c = reachable(name, index);
    if (!c) return false;
    setFocus(*c);
    doEvents();
    return true;
}

bool FormModel::pressButton(const std::string& name, int16_t index) {
    Control* c = reachable(name, index);
    if (!c) return false;
    setFocus(*c);
    Click(*c);
    // Keys the click handler posted are delivered only after it has returned.
    doEvents();
    return true;
}

bool FormModel::enterText(const std::string& name, const std::string& text, int16_t index) {
    Control* c = reachable(name, index);
    if (!c) return false;
    setFocus(*c);
    c->setText(text);
    // Must follow setText, which puts the caret at 0; after "abc" it stands at 3, as if the text
    // had been typed.
    c->setSelStart(static_cast<int32_t>(text.size()));
    c->setSelLength(0);
    Change(*c);
    return true;
}

bool FormModel::setCheck(const std::string& name, int16_t value, int16_t index) {
    Control* c = reachable(name, index);
    if (!c) return false;
    setFocus(*c);
    c->setValue(value);
    Click(*c);
    return true;
}

bool FormModel::chooseItem(const std::string& name, int32_t listIndex, int16_t index) {
    Control* c = reachable(name, index);
    // Checked before the focus moves, so a wrong index returns false without any event rather than
    // raising the error of setListIndex.
    if (!c || listIndex < -1 || listIndex >= c->ListCount()) return false;
    setFocus(*c);
    c->setListIndex(listIndex);
    Click(*c);
    return true;
}

bool FormModel::closeBox() { return tryUnload(vbFormControlMenu); }

}  // namespace bau
