#pragma once
// The desktop of an apartment, as far as the headless forms need one: the
// keyboard input queue that simulated keys are posted to, the keys held
// down, the system beep, the screen with its system metrics, and which form
// is active.
//
// Invariants:
// - Posted key events wait in the queue until a form consumes them (after
//   the event handler that posted them has returned, or when a handler
//   explicitly waits for them); a form consumes only while it is shown, and
//   events that find no active form are dropped, as keys typed into nothing.
// - The held state of Shift, Ctrl and Alt follows the key events as they are
//   consumed, plus what a test holds down itself.
// - Screen sizes are whole pixels; twips per pixel are whole numbers.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace bau {

class FormModel;

// Virtual key codes the forms and the input fields use.
namespace vk {
inline constexpr int16_t kBack = 8;
inline constexpr int16_t kTab = 9;
inline constexpr int16_t kReturn = 13;
inline constexpr int16_t kShift = 16;
inline constexpr int16_t kControl = 17;
inline constexpr int16_t kMenu = 18;  // Alt
inline constexpr int16_t kEscape = 27;
inline constexpr int16_t kSpace = 32;
inline constexpr int16_t kEnd = 35;
inline constexpr int16_t kHome = 36;
inline constexpr int16_t kLeft = 37;
inline constexpr int16_t kUp = 38;
inline constexpr int16_t kRight = 39;
inline constexpr int16_t kDown = 40;
inline constexpr int16_t kInsert = 45;
inline constexpr int16_t kDelete = 46;
inline constexpr int16_t kF1 = 112;
}  // namespace vk

// The system colours the forms use (the platform's colour numbers, which
// stand for whatever the user's desktop scheme paints them in).
namespace syscolor {
inline constexpr int32_t kWindowBackground = static_cast<int32_t>(0x80000005u);
inline constexpr int32_t kWindowText = static_cast<int32_t>(0x80000008u);
inline constexpr int32_t kHighlight = static_cast<int32_t>(0x8000000Du);
inline constexpr int32_t kHighlightText = static_cast<int32_t>(0x8000000Eu);
inline constexpr int32_t kButtonFace = static_cast<int32_t>(0x8000000Fu);
}  // namespace syscolor

// Shift-state bits of key events.
inline constexpr int16_t kShiftMask = 1;
inline constexpr int16_t kCtrlMask = 2;
inline constexpr int16_t kAltMask = 4;

struct KeyEvent {
    int16_t keyCode = 0;
    int16_t scanCode = 0;
    bool keyUp = false;
    bool operator==(const KeyEvent&) const = default;
};

// The system metrics a form asks for, in pixels.
namespace metric {
inline constexpr int32_t kVScrollWidth = 2;
inline constexpr int32_t kHScrollHeight = 3;
inline constexpr int32_t kCaptionHeight = 4;
inline constexpr int32_t kMenuHeight = 15;
inline constexpr int32_t kFrameWidth = 32;
inline constexpr int32_t kFrameHeight = 33;
}  // namespace metric

// The screen: a common desktop of 1920 by 1080 pixels at 96 dots per inch
// (15 twips per pixel) until a test sets another.
struct Screen {
    int32_t widthPixels = 1920;
    int32_t heightPixels = 1080;
    int32_t twipsPerPixelX = 15;
    int32_t twipsPerPixelY = 15;
    int32_t vScrollWidth = 17;
    int32_t hScrollHeight = 17;
    int32_t captionHeight = 23;
    int32_t menuHeight = 20;
    int32_t frameWidth = 4;
    int32_t frameHeight = 4;

    int32_t widthTwips() const { return widthPixels * twipsPerPixelX; }
    int32_t heightTwips() const { return heightPixels * twipsPerPixelY; }
    // GetSystemMetrics: the metric in pixels, 0 for a number it does not know.
    int32_t systemMetric(int32_t number) const;
};

class Desktop {
public:
    // keybd_event: appends one event to the input queue.
    void postKey(int16_t keyCode, int16_t scanCode, bool keyUp);
    bool keysPending() const { return !queue_.empty(); }
    std::optional<KeyEvent> takeKey();
    // Every event posted since the last clear, consumed or not (for a look).
    const std::vector<KeyEvent>& postedKeys() const { return posted_; }
    void clearPostedKeys() { posted_.clear(); }

    // GetAsyncKeyState: whether the key is held down now.
    bool keyDown(int16_t keyCode) const { return held_.count(keyCode) != 0; }
    void setKeyDown(int16_t keyCode, bool down);
    // 1 Shift, 2 Ctrl, 4 Alt, summed, from the held keys.
    int16_t shiftState() const;

    // The system beep; recorded, never sounded.
    void beep() { ++beeps_; }
    int32_t beeps() const { return beeps_; }

    Screen& screen() { return screen_; }

    // The form that has the focus of the apartment (the one shown last and
    // still shown); nullptr when none. A form is known through its handle,
    // which its destructor clears, so a destroyed form is never returned.
    FormModel* activeForm() const;
    void activate(const std::shared_ptr<FormModel*>& handle);
    // A form that is hidden or unloaded stops being active; the one shown
    // before it is active again.
    void deactivate(const std::shared_ptr<FormModel*>& handle);

    // SetWindowPos as far as the z-order goes: `insertAfter` -1 (HWND_TOPMOST)
    // puts the window on top of all others, -2 (HWND_NOTOPMOST) takes it back
    // among them; every call is recorded ("hwnd insertAfter flags").
    void SetWindowPos(int32_t hwnd, int32_t insertAfter, int32_t x, int32_t y, int32_t cx, int32_t cy,
                      int32_t flags);
    bool topmost(int32_t hwnd) const { return topmost_.count(hwnd) != 0; }
    const std::vector<std::string>& windowPosCalls() const { return windowPosCalls_; }

private:
    std::set<int32_t> topmost_;
    std::vector<std::string> windowPosCalls_;
    std::deque<KeyEvent> queue_;
    std::vector<KeyEvent> posted_;
    std::set<int16_t> held_;
    int32_t beeps_ = 0;
    Screen screen_;
    std::vector<std::shared_ptr<FormModel*>> shown_;
};

// The desktop of the calling apartment.
Desktop& desktop();

// MapVirtualKey in mode 0: the scan code of a virtual key on a standard
// keyboard, 0 for a key it does not know.
int16_t scanCodeOf(int16_t keyCode);

}  // namespace bau
