// The key route of the headless forms: a person's keys and the keys posted
// to the desktop's queue reach the form, the active control's events and the
// control's own editing, in the order the form model's header describes.

#include "platform/dialog/form_model.h"

#include "platform/clipboard/clipboard.h"
#include "platform/dialog/desktop.h"
#include "platform/dialog/keys.h"

#include <optional>
#include <utility>
#include <vector>

namespace bau {

namespace {
bool isTextKind(ControlKind k) { return k == ControlKind::TextBox || k == ControlKind::QvTextBox; }

// The modifier keys of a shift state.
constexpr std::pair<int16_t, int16_t> kModifiers[] = {
    {kShiftMask, vk::kShift}, {kCtrlMask, vk::kControl}, {kAltMask, vk::kMenu}};
}  // namespace

void FormModel::pressKey(int16_t keyCode, int16_t shift) {
    if (!modalActive()) return;
    deliverKey(keyCode, shift, characterOf(keyCode, shift));
    doEvents();
}

void FormModel::typeText(const std::string& text) {
    for (char ch : text) {
        if (!modalActive()) return;
        const TypedKey k = keyOf(ch);
        deliverKey(k.keyCode, k.shift, static_cast<unsigned char>(ch));
        doEvents();
    }
}

void FormModel::doEvents() {
    Desktop& d = desktop();
    while (std::optional<KeyEvent> e = d.takeKey()) {
        if (e->keyCode == vk::kShift || e->keyCode == vk::kControl || e->keyCode == vk::kMenu) {
            d.setKeyDown(e->keyCode, !e->keyUp);
            continue;
        }
        if (e->keyUp || e->keyCode == 0) continue;
        FormModel* f = d.activeForm();
        if (!f || !f->modalActive()) continue;
        const int16_t shift = d.shiftState();
        f->deliverKey(e->keyCode, shift, characterOf(e->keyCode, shift));
    }
}

void FormModel::deliverKey(int16_t keyCode, int16_t shift, int16_t character) {
    // The person holds the modifiers while the key goes down.
    Desktop& d = desktop();
    std::vector<int16_t> pressed;
    for (const auto& [mask, key] : kModifiers)
        if ((shift & mask) && !d.keyDown(key)) {
            d.setKeyDown(key, true);
            pressed.push_back(key);
        }
    // A character without a key of its own (typed with AltGr or composed)
    // comes as a key press alone.
    Control* c = active_;
    bool dropped = false;
    if (keyCode != 0) {
        if (keyPreview_) KeyDown(active_, keyCode, shift);
        if (keyCode != 0 && c) ControlKeyDown(*c, keyCode, shift);
        if (keyCode != 0 && c) controlKeyDown(*c, keyCode, shift);
        dropped = keyCode == 0;
    }
    // A key whose key-down moved the focus makes no character here.
    if (!dropped && character != 0 && c && active_ == c) {
        int16_t a = character;
        ControlKeyPress(*c, a);
        if (a != 0) controlKeyPress(*c, a);
    }
    for (int16_t key : pressed) d.setKeyDown(key, false);
}

void FormModel::controlKeyDown(Control& c, int16_t keyCode, int16_t shift) {
    if (keyCode == vk::kTab) {
        if (shift == 0 || shift == kShiftMask) moveFocusOn(shift == 0);
        return;
    }
    if (!isTextKind(c.kind())) return;
    const bool plain = shift == 0;
    if (keyCode == vk::kDelete && plain) {
        c.deleteForward();
    } else if (keyCode == vk::kInsert) {
        if (plain) c.setInsert(!c.Insert());
        if (shift == kShiftMask)
            if (std::optional<std::string> t = clipboardText()) c.paste(*t);
        if (shift == kCtrlMask) clipboardSetText(c.selectedText());
    } else if (keyCode == 'V' && shift == kCtrlMask) {
        if (std::optional<std::string> t = clipboardText()) c.paste(*t);
    } else if (keyCode == vk::kLeft || keyCode == vk::kRight || keyCode == vk::kHome || keyCode == vk::kEnd) {
        if (plain || shift == kShiftMask) c.moveCaret(keyCode, shift == kShiftMask);
    }
}

void FormModel::controlKeyPress(Control& c, int16_t character) {
    if (!isTextKind(c.kind())) return;
    if (character >= 32 && character != 127) {
        c.typeCharacter(static_cast<char>(character));
    } else if (character == vk::kBack) {
        c.backspace();
    } else if (character == 3 || character == 24) {  // Ctrl+C, Ctrl+X
        clipboardSetText(c.selectedText());
        if (character == 24 && c.SelLength() > 0) c.deleteForward();
    }
}

}  // namespace bau
