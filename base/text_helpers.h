#pragma once
// Small text and number helpers that every subsystem calls: the binary image
// of a Double as text, loosely typed values to numbers, fixed-width padding,
// control characters, from-to ranges and bit tests. Their results go into
// fixed-length record fields, keys and printed columns, so widths, blanks
// and ranges are exact. None of them reports to the error object; the
// platform's conversion, overflow and argument errors reach the caller as
// AutomationError.

#include "base/variant.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace bau {

// The 8-byte IEEE image of x (least significant byte first) as a text.
std::string S_MKDText(double x);

// Removes every blank from the value's text, writes that text back into the
// caller's value, and returns it converted by the type letter: "I" Integer,
// "L" Long, "S" Single, "D" Double (0 of that type when the text is no
// number in the user's notation; error 6 beyond the type's range). Any other
// letter gives Empty.
Variant G_ZahlKonvert(Variant& wert, std::string_view typ);

// The text padded with blanks on the left (RechtsBuendig) or the right
// (LinksBuendig) to the width; a longer text loses its end.
std::string S_RechtsBuendig(const Variant& text, int16_t breite);
std::string S_LinksBuendig(const Variant& text, int16_t breite);

// Replaces the characters with codes 0 to 31 and 255 in place by the
// character with the given code (a blank by default).
void S_SteuerzeichenErsetzen(std::string& text, int32_t ersatzCode = 32);

// Completes an open end of a range and orders it; the kind comes from von:
// Integer: a bis below 1 becomes 9999; Long: 999999999; Double: 1E16; text:
// a bis at or below blanks of its own length becomes that many characters
// of code 255. Any other kind completes nothing. Then von and bis are
// swapped when von compares greater.
void G_VonBisBereich(Variant& von, Variant& bis);

// Bit n of a bit string: character n \ 8 + 1, counted from its most
// significant bit. A bit beyond the end of the string raises error 5.
bool G_BitGesetzt(std::string_view bits, int32_t n);

}  // namespace bau
