#pragma once
// Windows-1252 <-> UTF-8 at the two borders of the server (the automation
// layer and the operating system's paths). Every one of the 256 bytes maps to
// one code point and back; the five codes that Windows-1252 leaves undefined
// map to the C1 controls U+0081, U+008D, U+008F, U+0090 and U+009D.

#include <string>
#include <string_view>

namespace bau {

// The code point of a Windows-1252 byte.
char32_t cp1252ToUnicode(unsigned char byte);
// The Windows-1252 byte of a code point, or '?' when it has none.
unsigned char unicodeToCp1252(char32_t cp, bool* mapped = nullptr);

std::string cp1252ToUtf8(std::string_view text);
// Appends the UTF-8 bytes of one code point.
void appendUtf8(std::string& out, char32_t cp);
// Code points outside Windows-1252 become '?', and so does each byte that
// starts no well-formed sequence: a cut sequence, a stray continuation byte,
// an overlong form, a surrogate (U+D800-U+DFFF) or a value beyond U+10FFFF.
std::string utf8ToCp1252(std::string_view text);
// The code point of the UTF-8 sequence at byte `at` (< text.size()) and
// the sequence's length; 0 when the byte there starts no well-formed
// sequence (the cases above).
std::size_t decodeUtf8(std::string_view text, std::size_t at, char32_t& cp);

// Upper and lower case of one Windows-1252 byte: a-z, the accented letters
// 0xE0-0xFE (not the division sign 0xF7) and the four letter pairs in
// 0x80-0x9F; sharp s has no single capital and stays. Other bytes stay.
unsigned char upperCp1252(unsigned char c);
unsigned char lowerCp1252(unsigned char c);
std::string upperCp1252(std::string_view text);

}  // namespace bau
