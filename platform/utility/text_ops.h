#pragma once
// Text operations of the utility library on Windows-1252 texts. Positions
// count from 1; 0 means "not found".

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bau::util {

// The text with every blank removed.
std::string Compact(std::string_view text);

// Blanks and NUL bytes removed at both ends (a field that was never set holds
// NULs and must read as empty), or at the right end only.
std::string QPTrim(std::string_view text);
std::string QPRTrim(std::string_view text);

// The first position at or after `start` whose character belongs to `set`
// (InstrTbl) or does not (NotInstr); 0 when there is none, also for a start
// beyond the end. A start below 1 counts as 1.
int32_t InstrTbl(int32_t start, std::string_view text, std::string_view set);
int32_t NotInstr(int32_t start, std::string_view text, std::string_view set);

// Backward search: the last position at or before `start` whose character
// belongs to `set`; a negative start (the callers pass -1) or one beyond the
// end searches from the last character; a start of 0 finds nothing.
int32_t InstrTblB(int32_t start, std::string_view text, std::string_view set);

// The first position at or after `start` where `search` occurs, ignoring
// letter case (Windows-1252 letters included); 0 when it does not occur.
// An empty search text is found at the start, so a search word list with an
// empty last word still matches.
int32_t QInstr2(int32_t start, std::string_view text, std::string_view search);

// Number of non-overlapping occurrences of `search` in `text`; 0 for an
// empty search text.
int32_t InCount(std::string_view text, std::string_view search);

// The position of the ")" that closes the first "(" of the text, counting
// nested brackets; 0 when the text has no "(" or it is never closed.
int32_t PMatch(std::string_view text);

int16_t MinInt(int16_t a, int16_t b);
int16_t MaxInt(int16_t a, int16_t b);

// Replaces every occurrence of `from` by `to`, in place.
void ReplaceChar(std::string& text, char from, char to);

// Upper case in place: a to z, and the further pairs of `pairs`, each a
// lower-case character followed by its upper-case one ("\xF6\xD6" turns o
// umlaut into O umlaut). Every other character stays as it is.
void UpperTbl(std::string& text, std::string_view pairs);

// Exchanges two values of one type.
template <class T>
void Swap(T& a, T& b) {
    using std::swap;
    swap(a, b);
}

// The text split at every occurrence of `separator`: one entry more than
// there are separators, empty entries included ("a||b|" gives "a", "", "b",
// ""). An empty separator gives the whole text as the one entry.
std::vector<std::string> ParseString(std::string_view text, std::string_view separator);

}  // namespace bau::util
