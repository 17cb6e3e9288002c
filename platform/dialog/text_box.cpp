// The input box's own editing: what the box does with a key that its
// handlers let through. The caret is SelStart (0 before the first
// character); a selection of SelLength characters starts there. With a mask
// the box edits place by place: the fixed characters stay where they are
// and an empty place shows the fill character (or a blank).

#include "platform/dialog/form_model.h"

#include "platform/dialog/desktop.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace bau {

namespace {

// The mask characters that stand for a place to fill in; any other mask character is fixed text.
constexpr std::string_view kPlaces = "#?&C";

bool isPlace(const std::string& mask, std::size_t i) {
    return i < mask.size() && kPlaces.find(mask[i]) != std::string_view::npos;
}

// '#' takes digits and the blank, '?' takes letters and every byte from 0xC0 up, which isalpha may
// not know; '&' and 'C' take anything. The cast matters because isdigit and isalpha are undefined
// for negative values.
bool fits(char place, char c) {
    const auto u = static_cast<unsigned char>(c);
    if (place == '#') return std::isdigit(u) || c == ' ';
    if (place == '?') return std::isalpha(u) || u >= 0xC0;
    return true;
}

}  // namespace

// Returns the text without the mask's fixed characters, empty places as blanks. Mask "##.##" with
// fill '_' and text "12.__" gives "12" and two blanks. Characters beyond the end of the mask are
// kept.
std::string Control::ClipText() const {
    if (mask_.empty()) return text_;
    const char fill = useFillChar_ && !fillChar_.empty() ? fillChar_[0] : ' ';
    std::string out;
    for (std::size_t i = 0; i < text_.size(); ++i) {
        if (i < mask_.size() && !isPlace(mask_, i)) continue;
        out += text_[i] == fill ? ' ' : text_[i];
    }
    return out;
}

std::string Control::selectedText() const {
    const auto len = static_cast<int32_t>(text_.size());
    // The start is clamped first, so len - start below cannot be negative, which std::clamp needs
    // for its upper bound.
    const int32_t start = std::clamp(selStart_, 0, len);
    return text_.substr(std::size_t(start), std::size_t(std::clamp(selLength_, 0, len - start)));
}

// Knows neither mask nor read-only state; typeCharacter and paste check both before calling.
void Control::replaceSelection(const std::string& text) {
    const auto len = static_cast<int32_t>(text_.size());
    const int32_t start = std::clamp(selStart_, 0, len);
    const int32_t count = std::clamp(selLength_, 0, len - start);
    std::string insert = text;
    if (maxLength_ > 0) {
        // Selected characters make room for new ones. With maxLength_ 5, "abcd" and "bc" selected,
        // room is 5 - (4 - 2) = 3: inserting "wxyz" gives "awxyd", caret at 4. A maxLength_ of 0
        // sets no limit.
        const int32_t room = std::max(0, maxLength_ - (len - count));
        if (int32_t(insert.size()) > room) insert.resize(std::size_t(room));
    }
    text_.replace(std::size_t(start), std::size_t(count), insert);
    selStart_ = start + int32_t(insert.size());
    selLength_ = 0;
}

void Control::typeCharacter(char c) {
    if (readOnly_) return;
    if (!mask_.empty()) {
        const char fill = useFillChar_ && !fillChar_.empty() ? fillChar_[0] : ' ';
        // Fills the text up to the mask's length, keeping what is there, so that text_[at] below
        // exists for every place.
        if (text_.size() < mask_.size()) {
            std::string empty;
            for (std::size_t i = 0; i < mask_.size(); ++i) empty += isPlace(mask_, i) ? fill : mask_[i];
            text_ = text_ + empty.substr(text_.size());
        }
        // From a fixed character the caret moves on to the next place. In "##.##", typing 1 and 2
        // from the start gives "12.__" and leaves the caret at 3, behind the point.
        auto at = std::size_t(std::max(0, selStart_));
        while (at < mask_.size() && !isPlace(mask_, at)) ++at;
        // A character that does not fit is swallowed and the caret stays.
        if (at >= mask_.size() || !fits(mask_[at], c)) return;
        text_[at] = c;
        ++at;
        while (at < mask_.size() && !isPlace(mask_, at)) ++at;
        selStart_ = int32_t(at);
        selLength_ = 0;
        return;
    }
    // Overwriting happens only inside the text and without a selection; at the end the character
    // is appended. Only this branch needs the length limit, since overwriting keeps the length.
    if (selLength_ > 0 || insert_ || selStart_ >= int32_t(text_.size())) {
        replaceSelection(std::string(1, c));
        return;
    }
    text_[std::size_t(std::max(0, selStart_))] = c;  // overwrite
    ++selStart_;
}

void Control::backspace() {
    if (readOnly_) return;
    if (selLength_ > 0) {
        deleteForward();
        return;
    }
    if (selStart_ <= 0) return;
    selStart_ = std::min(selStart_, int32_t(text_.size()));
    if (!mask_.empty()) {
        // Steps back over fixed characters: in "12.__" with the caret at 3 it passes the point and
        // empties the place of the 2, giving "1_.__" with the caret at 1. With no place before the
        // caret nothing changes.
        int32_t at = selStart_ - 1;
        while (at >= 0 && !isPlace(mask_, std::size_t(at))) --at;
        if (at < 0) return;
        // Selects just that place, so that deleteForward empties it and leaves the caret on it.
        selStart_ = at;
        selLength_ = 1;
        deleteForward();
        return;
    }
    --selStart_;
    text_.erase(std::size_t(selStart_), 1);
}

void Control::deleteForward() {
    if (readOnly_) return;
    const auto len = static_cast<int32_t>(text_.size());
    const int32_t start = std::clamp(selStart_, 0, len);
    // Without a selection one character goes, or none at the end of the text.
    const int32_t count = selLength_ > 0 ? std::clamp(selLength_, 0, len - start) : std::min(1, len - start);
    if (!mask_.empty()) {
        // Under a mask nothing moves up: places are emptied and fixed characters stay. Deleting
        // three characters from position 1 of "12.34" gives "1_._4".
        const char fill = useFillChar_ && !fillChar_.empty() ? fillChar_[0] : ' ';
        for (int32_t i = start; i < start + count; ++i)
            if (isPlace(mask_, std::size_t(i))) text_[std::size_t(i)] = fill;
    } else {
        text_.erase(std::size_t(start), std::size_t(count));
    }
    selStart_ = start;
    selLength_ = 0;
}

void Control::paste(const std::string& text) {
    if (readOnly_) return;
    if (!mask_.empty()) {
        // Typed one by one, so each character must fit its place and the others are skipped.
        // "12.34" pasted into an empty "##.##" loses its point at the '#' and still gives "12.34".
        for (char c : text) typeCharacter(c);
        return;
    }
    replaceSelection(text);
}

// selStart_ serves as the caret even with a selection. Without extend, a key other than the four
// leaves it there, but the selection is dropped all the same.
void Control::moveCaret(int16_t keyCode, bool extend) {
    const auto len = static_cast<int32_t>(text_.size());
    const int32_t caret = std::clamp(selStart_, 0, len);
    if (!extend) {
        int32_t to = caret;
        if (keyCode == vk::kLeft) to = std::max(0, caret - 1);
        if (keyCode == vk::kRight) to = std::min(len, caret + 1);
        if (keyCode == vk::kHome) to = 0;
        if (keyCode == vk::kEnd) to = len;
        selStart_ = to;
        selLength_ = 0;
        return;
    }
    // Extending: the selection grows from the caret.
    if (keyCode == vk::kEnd) selLength_ = len - caret;
    // The end of the selection stays put: caret 3 with 2 selected becomes start 0 with 5 selected.
    if (keyCode == vk::kHome) {
        selLength_ = caret + std::max(0, selLength_);
        selStart_ = 0;
    }
    // The start stays fixed. Right moves the end on, at most to the end of the text, and Left
    // takes it back until nothing is selected.
    if (keyCode == vk::kRight) selLength_ = std::min(len - caret, selLength_ + 1);
    if (keyCode == vk::kLeft) selLength_ = std::max(0, selLength_ - 1);
}

}  // namespace bau
