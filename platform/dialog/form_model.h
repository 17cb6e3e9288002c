#pragma once
// Headless forms. A form of the server is a FormModel: a name, a caption and
// its controls by name (a control array member is a name plus an index, as
// "Cmd1"(3)). Controls hold the properties the forms use; events are virtual
// calls that the derived form overrides. Nothing here draws or waits: the
// dialog host (dialog_host.h) shows a form modally by loading it and then
// performing the user's actions -- pressing a button, typing a text, pressing
// a key, the close box -- until a handler hides the form.
//
// Invariants: a form loads at most once until it is unloaded (Form_Load runs
// once per showing cycle); a modal showing ends exactly when the form is no
// longer visible or no longer loaded. Controls keep their values after Hide,
// so the caller reads the answer before it unloads the form.
//
// Keys: a person's key goes to the form's KeyDown (preview), then to the
// active control's key-down event, then to the control itself; a key whose
// code a handler set to 0 stops there. A key that makes a character then
// goes to the control's key-press event and, unless dropped, to the control.
// Text boxes edit their text as the suite's input box does (text_box.cpp).
// Keys posted to the desktop's queue (desktop.h) reach the active form
// after the user action that caused them has been handled, or at once when
// a handler waits for them (doEvents).
// Focus: the control losing the focus gets its event first, then the one
// gaining it; a handler that moves the focus on while the focus changes
// decides where it ends.

#include "platform/dialog/desktop.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace bau {

// The kinds of control the server's forms hold. Besides the platform's own:
// QvTextBox and QVLabel (the suite's input box and label), Grid (the
// spreadsheet grid, grid_model.h), TextEditor (the text-editor control),
// Panel3D (the 3D panel), SmartUI, TabDialog (the tabbed dialog),
// ImageCombo and ImageList (the common controls' image combo and list).
enum class ControlKind {
    Label,
    TextBox,
    CommandButton,
    CheckBox,
    OptionButton,
    ListBox,
    ComboBox,
    Frame,
    PictureBox,
    Image,
    Grid,
    TabStrip,
    StatusBar,
    Other,
    QvTextBox,
    QVLabel,
    Line,
    HScrollBar,
    VScrollBar,
    TextEditor,
    Panel3D,
    SmartUI,
    TabDialog,
    ImageCombo,
    ImageList,
    Menu,
    Timer
};

class FormModel;

class Control {
public:
    Control(std::string name, int16_t index, ControlKind kind);
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    // The form that holds the control; nullptr for one standing alone.
    FormModel* form() const { return form_; }
    // SetFocus: moves the form's focus here (nothing when standing alone).
    void SetFocus();

    const std::string& Name() const { return name_; }
    // The index inside a control array, -1 for a single control.
    int16_t Index() const { return index_; }
    ControlKind kind() const { return kind_; }
    // "Cmd1(3)" or "Cmd1": the name in records and messages.
    std::string key() const;

    const std::string& Caption() const { return caption_; }
    void setCaption(std::string v) { caption_ = std::move(v); }
    // For a list or combo box the text of the chosen item. Setting the text
    // puts the caret before it, as the platform's boxes do.
    const std::string& Text() const { return text_; }
    void setText(std::string v) {
        text_ = std::move(v);
        selStart_ = 0;
        selLength_ = 0;
    }
    // Check box state (0 unchecked, 1 checked, 2 grey) or option button (-1/0).
    int16_t Value() const { return value_; }
    void setValue(int16_t v) { value_ = v; }
    bool Enabled() const { return enabled_; }
    void setEnabled(bool v) { enabled_ = v; }
    bool Visible() const { return visible_; }
    void setVisible(bool v) { visible_ = v; }
    const std::string& Tag() const { return tag_; }
    void setTag(std::string v) { tag_ = std::move(v); }

    int32_t Left() const { return left_; }
    int32_t Top() const { return top_; }
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    void setLeft(int32_t v) { left_ = v; }
    void setTop(int32_t v) { top_ = v; }
    void setWidth(int32_t v) { width_ = v; }
    void setHeight(int32_t v) { height_ = v; }
    void move(int32_t left, int32_t top, int32_t width, int32_t height);

    const std::string& FontName() const { return fontName_; }
    void setFontName(std::string v) { fontName_ = std::move(v); }
    float FontSize() const { return fontSize_; }
    void setFontSize(float v) { fontSize_ = v; }
    bool FontBold() const { return fontBold_; }
    void setFontBold(bool v) { fontBold_ = v; }
    int32_t ForeColor() const { return foreColor_; }
    void setForeColor(int32_t v) { foreColor_ = v; }
    int32_t BackColor() const { return backColor_; }
    void setBackColor(int32_t v) { backColor_ = v; }
    int32_t SelStart() const { return selStart_; }
    // Setting the caret ends a selection.
    void setSelStart(int32_t v) {
        selStart_ = v;
        selLength_ = 0;
    }
    int32_t SelLength() const { return selLength_; }
    void setSelLength(int32_t v) { selLength_ = v; }

    // Input box members (QvTextBox). MaxLength 0 is unlimited. A Mask holds
    // "#" for a digit place, "?" for a letter place, "&" and "C" for any
    // character; other characters are fixed. ReadOnly keeps the text from
    // the user's editing. Insert: typed characters are inserted (True) or
    // overwrite (False); the Insert key switches it.
    int32_t MaxLength() const { return maxLength_; }
    void setMaxLength(int32_t v) { maxLength_ = v; }
    const std::string& Mask() const { return mask_; }
    void setMask(std::string v) { mask_ = std::move(v); }
    bool ReadOnly() const { return readOnly_; }
    void setReadOnly(bool v) { readOnly_ = v; }
    bool Insert() const { return insert_; }
    void setInsert(bool v) { insert_ = v; }
    // The text without the mask's fixed characters, each empty place (fill
    // character) as a blank; the text itself when there is no mask.
    std::string ClipText() const;
    bool HideSelection() const { return hideSelection_; }
    void setHideSelection(bool v) { hideSelection_ = v; }
    bool FocusSelect() const { return focusSelect_; }
    void setFocusSelect(bool v) { focusSelect_ = v; }
    int16_t OverwritePasteMode() const { return overwritePasteMode_; }
    void setOverwritePasteMode(int16_t v) { overwritePasteMode_ = v; }
    bool UseFillChar() const { return useFillChar_; }
    void setUseFillChar(bool v) { useFillChar_ = v; }
    const std::string& FillChar() const { return fillChar_; }
    void setFillChar(std::string v) { fillChar_ = std::move(v); }

    // The input box's own editing at the caret (text_box.cpp): a typed
    // character, Backspace, Delete, a paste, the caret keys. Each respects
    // ReadOnly and MaxLength and replaces a selection.
    void typeCharacter(char c);
    void backspace();
    void deleteForward();
    void paste(const std::string& text);
    void moveCaret(int16_t keyCode, bool extend);
    std::string selectedText() const;

    // List and combo boxes. Indexes count from 0; a wrong index raises the
    // platform's error 381 (invalid property array index), a ListIndex
    // outside -1 .. ListCount - 1 raises 380 (invalid property value).
    void AddItem(std::string item, int32_t index = -1);
    void RemoveItem(int32_t index);
    void Clear();
    int32_t ListCount() const { return static_cast<int32_t>(items_.size()); }
    const std::string& List(int32_t index) const;
    void setList(int32_t index, std::string item);
    int32_t ItemData(int32_t index) const;
    void setItemData(int32_t index, int32_t value);
    int32_t ListIndex() const { return listIndex_; }
    void setListIndex(int32_t index);

    // Any further property a form keeps on a control (empty when never set).
    std::string property(const std::string& name) const;
    void setProperty(const std::string& name, std::string value);
    // A further number property (a line's X1 .. Y2, the text editor's page
    // sizes ...); 0 when never set.
    double number(const std::string& name) const;
    void setNumber(const std::string& name, double value);

private:
    friend class FormModel;
    void checkItem(int32_t index) const;
    void replaceSelection(const std::string& text);

    FormModel* form_ = nullptr;
    std::string name_;
    int16_t index_;
    ControlKind kind_;
    std::string caption_, text_, tag_;
    int16_t value_ = 0;
    bool enabled_ = true;
    bool visible_ = true;
    int32_t left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    std::string fontName_ = "MS Sans Serif";
    float fontSize_ = 8.25f;
    bool fontBold_ = false;
    int32_t foreColor_ = 0, backColor_ = 0xFFFFFF;
    int32_t selStart_ = 0, selLength_ = 0;
    std::vector<std::string> items_;
    std::vector<int32_t> itemData_;
    int32_t listIndex_ = -1;
    std::map<std::string, std::string> extra_;
    std::map<std::string, double> numbers_;
    int32_t maxLength_ = 0;
    std::string mask_;
    bool readOnly_ = false;
    bool insert_ = true;
    bool hideSelection_ = true;
    bool focusSelect_ = false;
    int16_t overwritePasteMode_ = 0;
    bool useFillChar_ = false;
    std::string fillChar_;
};

// Why a form is asked to close (the platform's QueryUnload modes).
inline constexpr int16_t vbFormControlMenu = 0;
inline constexpr int16_t vbFormCode = 1;

class FormModel {
public:
    explicit FormModel(std::string name);
    virtual ~FormModel();
    FormModel(const FormModel&) = delete;
    FormModel& operator=(const FormModel&) = delete;

    const std::string& Name() const { return name_; }
    const std::string& Caption() const { return caption_; }
    void setCaption(std::string v) { caption_ = std::move(v); }
    int32_t Left() const { return left_; }
    int32_t Top() const { return top_; }
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    void move(int32_t left, int32_t top, int32_t width, int32_t height);
    int32_t BackColor() const { return backColor_; }
    void setBackColor(int32_t v) { backColor_ = v; }
    // The icon as the name of the picture it shows.
    const std::string& Icon() const { return icon_; }
    void setIcon(std::string v) { icon_ = std::move(v); }
    bool Visible() const { return visible_; }
    bool Loaded() const { return loaded_; }
    // Keys reach the form's KeyDown before the control's (the forms of the
    // server all preview keys).
    bool KeyPreview() const { return keyPreview_; }
    void setKeyPreview(bool v) { keyPreview_ = v; }

    Control& addControl(std::string name, ControlKind kind, int16_t index = -1);
    // Adds a control of a kind with a class of its own (a grid).
    template <class T>
    T& addControl(std::unique_ptr<T> control) {
        T& c = *control;
        adopt(std::move(control));
        return c;
    }
    // The control, or AutomationError 730 (control not found) when missing.
    Control& control(const std::string& name, int16_t index = -1);
    const Control& control(const std::string& name, int16_t index = -1) const;
    Control* findControl(const std::string& name, int16_t index = -1);
    // Every control in the order it was added.
    std::vector<Control*> controls();

    Control* ActiveControl() const { return active_; }
    // Moves the focus: LostFocus of the control that had it, then GotFocus.
    void setFocus(Control& c);

    // Life cycle as the caller drives it.
    void Load();
    void Hide();
    void Unload();

    // Modal showing as the dialog host drives it: load when needed, become
    // visible, activate. The showing lasts while modalActive() holds.
    void beginModal();
    bool modalActive() const { return loaded_ && visible_; }

    // The user's actions. Each returns false and does nothing when the
    // control is missing, disabled or invisible (the user could not reach it).
    bool pressButton(const std::string& name, int16_t index = -1);
    bool enterText(const std::string& name, const std::string& text, int16_t index = -1);
    bool setCheck(const std::string& name, int16_t value, int16_t index = -1);
    bool chooseItem(const std::string& name, int32_t listIndex, int16_t index = -1);
    // The user clicks into a control (false when it cannot be reached).
    bool focus(const std::string& name, int16_t index = -1);
    // A key pressed on the active control, previewed by the form; the
    // character it makes follows from the key and the shift state.
    void pressKey(int16_t keyCode, int16_t shift = 0);
    // The user types the text, character by character.
    void typeText(const std::string& text);
    // Handles the keys waiting in the desktop's queue (for the active form).
    static void doEvents();
    // The close box: QueryUnload with vbFormControlMenu, then Form_Unload.
    // True when the form accepted and is unloaded.
    bool closeBox();

protected:
    // Events; the derived form overrides those it handles.
    virtual void Form_Load() {}
    virtual void Form_Activate() {}
    virtual void Click(Control&) {}
    virtual void Change(Control&) {}
    virtual void KeyDown(Control*, int16_t& /*keyCode*/, int16_t /*shift*/) {}
    // Events of a control.
    virtual void GotFocus(Control&) {}
    virtual void LostFocus(Control&) {}
    virtual void ControlKeyDown(Control&, int16_t& /*keyCode*/, int16_t& /*shift*/) {}
    virtual void ControlKeyPress(Control&, int16_t& /*keyAscii*/) {}
    virtual void QueryUnload(int16_t& /*cancel*/, int16_t /*unloadMode*/) {}
    virtual void Form_Unload(int16_t& /*cancel*/) {}

private:
    Control* reachable(const std::string& name, int16_t index);
    bool tryUnload(int16_t unloadMode);
    void adopt(std::unique_ptr<Control> control);
    void deliverKey(int16_t keyCode, int16_t shift, int16_t character);
    void controlKeyDown(Control& c, int16_t keyCode, int16_t shift);
    void controlKeyPress(Control& c, int16_t character);
    void moveFocusOn(bool forward);

    std::string name_;
    std::string caption_;
    int32_t left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    int32_t backColor_ = syscolor::kButtonFace;
    std::string icon_;
    bool visible_ = false;
    bool loaded_ = false;
    bool keyPreview_ = true;
    std::vector<std::unique_ptr<Control>> controls_;
    Control* active_ = nullptr;
    bool focusChanging_ = false;
    Control* focusMovedTo_ = nullptr;
    // The form's handle on the desktop; cleared when the form goes.
    std::shared_ptr<FormModel*> handle_;
};

}  // namespace bau
