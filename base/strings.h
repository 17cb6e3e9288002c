#pragma once
// The Basic string functions on Windows-1252 texts. Every position and
// length counts bytes (one byte per character), positions are 1-based, and
// comparisons are binary (by byte value, 0..255). Arguments the original
// rejected raise error 5 (invalid procedure call): a start below 1, a
// negative length, a character code outside 0..255.

#include "base/basic_types.h"

#include <string>
#include <string_view>

namespace bau {

// Up to len characters from start; a start beyond the end gives "".
std::string Mid(std::string_view s, Long start);
std::string Mid(std::string_view s, Long start, Long len);
// The Mid statement: overwrites from start with at most len characters of
// replacement (all of it when len < 0) without changing the length of s.
// A start beyond the end of s is error 5, as in the original.
void MidAssign(std::string& s, Long start, Long len, std::string_view replacement);
void MidAssign(std::string& s, Long start, std::string_view replacement);
std::string Left(std::string_view s, Long len);
std::string Right(std::string_view s, Long len);

// Position of find in s from start (0 when absent or start is beyond the
// end); an empty find gives start.
Long InStr(Long start, std::string_view s, std::string_view find);
Long InStr(std::string_view s, std::string_view find);
// Last position of find that ends at or before start (-1: the end of s).
Long InStrRev(std::string_view s, std::string_view find, Long start = -1);

// Remove blanks (code 32 only; tabs stay).
std::string Trim(std::string_view s);
std::string LTrim(std::string_view s);
std::string RTrim(std::string_view s);

std::string Space(Long n);
// Basic String(n, ch): n copies of a character (or of a text's first one).
std::string StringOf(Long n, char ch);
std::string StringOf(Long n, std::string_view ch);

// Every find replaced, counting from start; as in the original the result
// begins at start (the characters before it are dropped). count < 0: all.
std::string Replace(std::string_view s, std::string_view find, std::string_view replacement,
                    Long start = 1, Long count = -1);

// Windows-1252 casing: a-z, the accented letters 0xE0..0xFE (not 0xF7),
// š/Š, œ/Œ, ž/Ž and ÿ/Ÿ; ß has no capital and stays.
std::string UCase(std::string_view s);
std::string LCase(std::string_view s);
unsigned char upperByte(unsigned char c);
unsigned char lowerByte(unsigned char c);

// -1, 0 or 1 by byte values; a shorter prefix sorts first.
int StrComp(std::string_view a, std::string_view b);

// Code of the first character (error 5 for "").
Integer Asc(std::string_view s);
std::string Chr(Long code);

}  // namespace bau
