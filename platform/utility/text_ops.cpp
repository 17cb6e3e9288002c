/*
 * Searches, trims, splits and rewrites texts byte by byte. The position searches work on
 * zero-based indexes inside and hand back the index plus one, which leaves 0 free to mean a miss.
 * InstrTbl and NotInstr share one loop, and the routines that change a text in place keep its
 * length.
 */
#include "platform/utility/text_ops.h"

#include "platform/codepage/codepage.h"

#include <algorithm>
#include <array>

namespace bau::util {

namespace {
bool isPad(char c) { return c == ' ' || c == '\0'; }

bool inSet(char c, std::string_view set) { return set.find(c) != std::string_view::npos; }

char fold(char c) { return static_cast<char>(upperCp1252(static_cast<unsigned char>(c))); }

// Zero-based index of a 1-based start, or npos when it lies past the end.
std::size_t fromStart(int32_t start, std::size_t size) {
    // Tested before the conversion, as a negative start would become a huge unsigned index.
    std::size_t i = start < 1 ? 0 : static_cast<std::size_t>(start) - 1;
    return i < size ? i : std::string_view::npos;
}

int32_t position(std::size_t index) { return static_cast<int32_t>(index + 1); }

// With an empty set no character is a member, so NotInstr returns the start itself and InstrTbl
// returns 0.
int32_t firstWhere(int32_t start, std::string_view text, std::string_view set, bool member) {
    std::size_t i = fromStart(start, text.size());
    if (i == std::string_view::npos) return 0;
    for (; i < text.size(); ++i)
        if (inSet(text[i], set) == member) return position(i);
    return 0;
}
}  // namespace

std::string Compact(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != ' ') out += c;
    return out;
}

std::string QPTrim(std::string_view text) {
    // The second loop stops at b, so a text of nothing but padding yields an empty result.
    std::size_t b = 0, e = text.size();
    while (b < e && isPad(text[b])) ++b;
    while (e > b && isPad(text[e - 1])) --e;
    return std::string(text.substr(b, e - b));
}

std::string QPRTrim(std::string_view text) {
    std::size_t e = text.size();
    while (e > 0 && isPad(text[e - 1])) --e;
    return std::string(text.substr(0, e));
}

int32_t InstrTbl(int32_t start, std::string_view text, std::string_view set) {
    return firstWhere(start, text, set, true);
}

int32_t NotInstr(int32_t start, std::string_view text, std::string_view set) {
    return firstWhere(start, text, set, false);
}

int32_t InstrTblB(int32_t start, std::string_view text, std::string_view set) {
    // 0 finds nothing, so a caller stepping back from position 1 stops
    // instead of starting over at the end.
    if (start == 0 || text.empty()) return 0;
    // i is the 1-based position under test, its character at i - 1. With "a,b,c" and the set ",",
    // a start of -1 begins at 5 and gives 4; a start of 3 gives 2.
    std::size_t i = (start < 0 || static_cast<std::size_t>(start) > text.size())
                        ? text.size()
                        : static_cast<std::size_t>(start);
    for (; i > 0; --i)
        if (inSet(text[i - 1], set)) return static_cast<int32_t>(i);
    return 0;
}

int32_t QInstr2(int32_t start, std::string_view text, std::string_view search) {
    std::size_t from = start < 1 ? 0 : static_cast<std::size_t>(start) - 1;
    // Unlike fromStart, this admits the index just past the end: an empty search in "abc" gives 4
    // for start 4, but 0 for start 5.
    if (from > text.size()) return 0;
    if (search.empty()) return position(from);
    if (search.size() > text.size()) return 0;
    for (std::size_t i = from; i + search.size() <= text.size(); ++i) {
        std::size_t k = 0;
        while (k < search.size() && fold(text[i + k]) == fold(search[k])) ++k;
        if (k == search.size()) return position(i);
    }
    return 0;
}

int32_t InCount(std::string_view text, std::string_view search) {
    if (search.empty()) return 0;
    int32_t n = 0;
    // Resuming behind the whole hit counts "aa" once in "aaa". An empty search would never
    // advance, hence the return above.
    for (std::size_t i = text.find(search); i != std::string_view::npos;
         i = text.find(search, i + search.size()))
        ++n;
    return n;
}

int32_t PMatch(std::string_view text) {
    std::size_t open = text.find('(');
    if (open == std::string_view::npos) return 0;
    int depth = 0;
    // Beginning at the first "(" ignores any ")" before it: "a)(b(c))" gives 8.
    for (std::size_t i = open; i < text.size(); ++i) {
        if (text[i] == '(') {
            ++depth;
        } else if (text[i] == ')' && --depth == 0) {
            return position(i);
        }
    }
    return 0;
}

int16_t MinInt(int16_t a, int16_t b) { return std::min(a, b); }
int16_t MaxInt(int16_t a, int16_t b) { return std::max(a, b); }

void ReplaceChar(std::string& text, char from, char to) { std::replace(text.begin(), text.end(), from, to); }

void UpperTbl(std::string& text, std::string_view pairs) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 32);
            continue;
        }
        // The first matching pair wins, and leaving the loop keeps the new character from being
        // mapped again. An unpaired last character is ignored.
        for (std::size_t k = 0; k + 1 < pairs.size(); k += 2) {
            if (c == pairs[k]) {
                c = pairs[k + 1];
                break;
            }
        }
    }
}

std::vector<std::string> ParseString(std::string_view text, std::string_view separator) {
    std::vector<std::string> parts;
    // An empty separator would be found at the same place forever.
    if (separator.empty()) return {std::string(text)};
    std::size_t from = 0;
    for (std::size_t at = text.find(separator); at != std::string_view::npos;
         at = text.find(separator, from)) {
        parts.emplace_back(text.substr(from, at - from));
        from = at + separator.size();
    }
    // The rest is added even when empty, so an empty text gives one empty entry.
    parts.emplace_back(text.substr(from));
    return parts;
}

}  // namespace bau::util
