/*
 * Keeps the keyboard, screen and window state of an apartment in plain containers. postKey puts an
 * event both in the queue, which takeKey empties oldest first, and in a log that takeKey leaves
 * alone. Neither changes the held keys: shiftState sees only what setKeyDown has entered, so
 * whoever consumes an event has to update them.
 */
#include "platform/dialog/desktop.h"

#include "core/apartment.h"

#include <algorithm>
#include <utility>

namespace bau {

namespace {
PerApartment<Desktop> gDesktop;

// Scan codes of set 1 for the keys the server sends or a person types.
constexpr std::pair<int16_t, int16_t> kScanCodes[] = {
    {vk::kBack, 14},    {vk::kTab, 15},    {vk::kReturn, 28},  {vk::kShift, 42},  {vk::kControl, 29},
    {vk::kMenu, 56},    {vk::kEscape, 1},  {vk::kSpace, 57},   {vk::kEnd, 79},    {vk::kHome, 71},
    {vk::kLeft, 75},    {vk::kUp, 72},     {vk::kRight, 77},   {vk::kDown, 80},   {vk::kInsert, 82},
    {vk::kDelete, 83},  {vk::kF1, 59},
};
// The letter rows of a German keyboard and the scan code each starts at.
constexpr std::pair<const char*, int16_t> kLetterRows[] = {{"QWERTZUIOP", 16}, {"ASDFGHJKL", 30}, {"YXCVBNM", 44}};
}  // namespace

int32_t Screen::systemMetric(int32_t number) const {
    switch (number) {
        case metric::kVScrollWidth: return vScrollWidth;
        case metric::kHScrollHeight: return hScrollHeight;
        case metric::kCaptionHeight: return captionHeight;
        case metric::kMenuHeight: return menuHeight;
        case metric::kFrameWidth: return frameWidth;
        case metric::kFrameHeight: return frameHeight;
        default: return 0;
    }
}

void Desktop::postKey(int16_t keyCode, int16_t scanCode, bool keyUp) {
    KeyEvent e{keyCode, scanCode, keyUp};
    queue_.push_back(e);
    posted_.push_back(e);
}

std::optional<KeyEvent> Desktop::takeKey() {
    if (queue_.empty()) return std::nullopt;
    KeyEvent e = queue_.front();
    queue_.pop_front();
    return e;
}

void Desktop::setKeyDown(int16_t keyCode, bool down) {
    if (down)
        held_.insert(keyCode);
    else
        held_.erase(keyCode);
}

int16_t Desktop::shiftState() const {
    int16_t s = 0;
    if (keyDown(vk::kShift)) s |= kShiftMask;
    if (keyDown(vk::kControl)) s |= kCtrlMask;
    if (keyDown(vk::kMenu)) s |= kAltMask;
    return s;
}

// Searches from the form shown last and skips handles whose pointer has been cleared, so the next
// older live form counts as active.
FormModel* Desktop::activeForm() const {
    for (auto it = shown_.rbegin(); it != shown_.rend(); ++it)
        if (**it) return **it;
    return nullptr;
}

// Removing the handle first keeps it in the list at most once; showing a form again moves it to
// the end.
void Desktop::activate(const std::shared_ptr<FormModel*>& handle) {
    deactivate(handle);
    shown_.push_back(handle);
}

void Desktop::deactivate(const std::shared_ptr<FormModel*>& handle) {
    // Handles of destroyed forms are swept out in the same pass, whichever form is being
    // deactivated.
    std::erase_if(shown_, [&](const std::shared_ptr<FormModel*>& h) { return h == handle || !*h; });
}

void Desktop::SetWindowPos(int32_t hwnd, int32_t insertAfter, int32_t, int32_t, int32_t, int32_t, int32_t flags) {
    windowPosCalls_.push_back(std::to_string(hwnd) + " " + std::to_string(insertAfter) + " " + std::to_string(flags));
    if (insertAfter == -1) topmost_.insert(hwnd);
    if (insertAfter == -2) topmost_.erase(hwnd);
}

Desktop& desktop() { return gDesktop.get(); }

// Tries the named keys, then the digits, then the letter rows, where a letter's place is added to
// the row's first code. '3' gives 4, '0' follows '9' with 11, and 'Z', at index 5 of the first
// row, gives 16 + 5 = 21.
int16_t scanCodeOf(int16_t keyCode) {
    for (const auto& [key, scan] : kScanCodes)
        if (key == keyCode) return scan;
    if (keyCode >= '1' && keyCode <= '9') return int16_t(keyCode - '1' + 2);
    if (keyCode == '0') return 11;
    for (const auto& [row, first] : kLetterRows)
        for (int i = 0; row[i]; ++i)
            if (row[i] == keyCode) return int16_t(first + i);
    return 0;
}

}  // namespace bau
