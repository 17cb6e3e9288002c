/*
 * Translates between characters and key strokes in both directions. Letters and digits are
 * computed from their codes, while shifted digits and punctuation come from two tables that both
 * directions read, so a changed entry keeps them in step. For example, '/' becomes key '7' with
 * Shift, and that key with Shift becomes '/' again.
 */
#include "platform/dialog/keys.h"

#include "platform/dialog/desktop.h"

namespace bau {

namespace {

// The punctuation keys: key code, character, character with Shift.
struct Punctuation {
    int16_t keyCode;
    unsigned char plain;
    unsigned char shifted;
};
constexpr Punctuation kPunctuation[] = {
    {187, '+', '*'}, {188, ',', ';'}, {189, '-', '_'}, {190, '.', ':'}, {191, '#', '\''}, {226, '<', '>'}};

// The digits with Shift: "=!"§$%&/()" for 0 to 9 (0xA7 is the section sign).
constexpr unsigned char kShiftedDigits[] = {'=', '!', '"', 0xA7, '$', '%', '&', '/', '(', ')'};

}  // namespace

TypedKey keyOf(char ch) {
    // Unsigned, because a plain char may be negative and would then never equal the table's 0xA7.
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 'a' && c <= 'z') return {int16_t(c - 32), 0};
    if (c >= 'A' && c <= 'Z') return {int16_t(c), kShiftMask};
    if (c >= '0' && c <= '9') return {int16_t(c), 0};
    if (c == ' ') return {vk::kSpace, 0};
    // The position in the table is the digit: '/' stands at 7, hence key '7'.
    for (int d = 0; d < 10; ++d)
        if (kShiftedDigits[d] == c) return {int16_t('0' + d), kShiftMask};
    for (const Punctuation& p : kPunctuation) {
        if (p.plain == c) return {p.keyCode, 0};
        if (p.shifted == c) return {p.keyCode, kShiftMask};
    }
    return {0, 0};
}

int16_t characterOf(int16_t keyCode, int16_t shift) {
    if (shift & kAltMask) return 0;
    const bool shifted = (shift & kShiftMask) != 0;
    // Tested before the plain cases, so Ctrl+Shift+C also gives 67 - 64 = 3, and Ctrl with a digit
    // gives 0.
    if (shift & kCtrlMask) return (keyCode >= 'A' && keyCode <= 'Z') ? int16_t(keyCode - 64) : 0;
    if (keyCode == vk::kBack || keyCode == vk::kReturn || keyCode == vk::kEscape || keyCode == vk::kSpace)
        return keyCode;
    if (keyCode >= 'A' && keyCode <= 'Z') return shifted ? keyCode : int16_t(keyCode + 32);
    if (keyCode >= '0' && keyCode <= '9') return shifted ? kShiftedDigits[keyCode - '0'] : keyCode;
    for (const Punctuation& p : kPunctuation)
        if (p.keyCode == keyCode) return shifted ? p.shifted : p.plain;
    return 0;
}

}  // namespace bau
