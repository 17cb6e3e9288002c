#pragma once
// Keys and the characters they make on a German keyboard, as the headless
// forms need them to turn a typed text into key events and a key event into
// the character its key-press carries.

#include <cstdint>

namespace bau {

struct TypedKey {
    int16_t keyCode = 0;  // 0 for a character without a key of its own here
    int16_t shift = 0;
};

// The key (and Shift) that types the character; letters, digits, the blank
// and the punctuation keys of the main block. Other characters (umlauts,
// symbols typed with AltGr) come as key code 0 carrying the character.
TypedKey keyOf(char ch);

// The character code a key makes with the shift state: letters and digits,
// Backspace 8, Enter 13, Escape 27, the blank, the punctuation keys, and
// Ctrl with a letter its control code (Ctrl+C 3, Ctrl+V 22 ...); 0 for keys
// without a character (arrows, Delete, Insert, Tab, anything with Alt).
int16_t characterOf(int16_t keyCode, int16_t shift);

}  // namespace bau
