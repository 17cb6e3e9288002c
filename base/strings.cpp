/*
 * Cuts, searches, pads and recases byte strings with 1-based positions. Positions, lengths and
 * character codes pass one argument check first, and only then become the unsigned sizes and
 * 0-based offsets that the standard string calls need. Results are new strings; only the Mid
 * statement changes its argument in place. No state is kept, so calls may come in any order.
 */
#include "base/strings.h"

#include "base/numbers.h"
#include "platform/codepage/codepage.h"
#include "core/status.h"

#include <algorithm>
#include <array>

namespace bau {

namespace {

void requireArgument(bool ok) {
    if (!ok) raiseBasicError(err::kIllegalCall);
}

// Call only after the sign has been checked: a negative Long would wrap to a huge size and pass
// for a position far beyond the text.
std::size_t toSize(Long n) { return static_cast<std::size_t>(n); }

}  // namespace

std::string Mid(std::string_view s, Long start) {
    requireArgument(start >= 1);
    if (toSize(start) > s.size()) return {};
    return std::string(s.substr(toSize(start) - 1));
}

std::string Mid(std::string_view s, Long start, Long len) {
    requireArgument(start >= 1 && len >= 0);
    if (toSize(start) > s.size()) return {};
    return std::string(s.substr(toSize(start) - 1, toSize(len)));
}

void MidAssign(std::string& s, Long start, Long len, std::string_view replacement) {
    requireArgument(start >= 1 && toSize(start) <= s.size());
    // The shortest of three limits wins: the replacement, the room from start to the end of s, and
    // len. For s "abcdef", start 5, len 4 and "XYZ" these are 3, 2 and 4, so two characters are
    // written and s becomes "abcdXY".
    std::size_t n = std::min(replacement.size(), s.size() - (toSize(start) - 1));
    if (len >= 0) n = std::min(n, toSize(len));
    s.replace(toSize(start) - 1, n, replacement.substr(0, n));
}

void MidAssign(std::string& s, Long start, std::string_view replacement) {
    MidAssign(s, start, -1, replacement);
}

std::string Left(std::string_view s, Long len) {
    requireArgument(len >= 0);
    return std::string(s.substr(0, toSize(len)));
}

std::string Right(std::string_view s, Long len) {
    requireArgument(len >= 0);
    // Without this branch the subtraction below would wrap for a len above the size.
    if (toSize(len) >= s.size()) return std::string(s);
    return std::string(s.substr(s.size() - toSize(len)));
}

Long InStr(Long start, std::string_view s, std::string_view find) {
    requireArgument(start >= 1);
    // Tested before the empty find, so an empty s gives 0 even when find is empty too.
    if (toSize(start) > s.size()) return 0;
    if (find.empty()) return start;
    const std::size_t p = s.find(find, toSize(start) - 1);
    return p == std::string_view::npos ? 0 : static_cast<Long>(p + 1);
}

Long InStr(std::string_view s, std::string_view find) { return InStr(1, s, find); }

Long InStrRev(std::string_view s, std::string_view find, Long start) {
    requireArgument(start >= 1 || start == -1);
    if (start == -1) start = static_cast<Long>(s.size());
    if (toSize(start) > s.size()) return 0;
    if (find.empty()) return start;
    if (find.size() > toSize(start)) return 0;
    // rfind takes the latest allowed beginning, so the length of find comes off start. In
    // "abcabc", "bc" with start 5 is searched backwards from offset 3 and gives 2, because the
    // later match ends at 6.
    const std::size_t p = s.rfind(find, toSize(start) - find.size());
    return p == std::string_view::npos ? 0 : static_cast<Long>(p + 1);
}

std::string LTrim(std::string_view s) {
    const std::size_t p = s.find_first_not_of(' ');
    return p == std::string_view::npos ? std::string() : std::string(s.substr(p));
}

std::string RTrim(std::string_view s) {
    const std::size_t p = s.find_last_not_of(' ');
    return p == std::string_view::npos ? std::string() : std::string(s.substr(0, p + 1));
}

std::string Trim(std::string_view s) { return LTrim(RTrim(s)); }

std::string Space(Long n) { return StringOf(n, ' '); }

std::string StringOf(Long n, char ch) {
    requireArgument(n >= 0);
    return std::string(toSize(n), ch);
}

std::string StringOf(Long n, std::string_view ch) {
    requireArgument(!ch.empty());
    return StringOf(n, ch[0]);
}

std::string Replace(std::string_view s, std::string_view find, std::string_view replacement, Long start,
                    Long count) {
    requireArgument(start >= 1 && count >= -1);
    if (toSize(start) > s.size()) return {};
    std::string_view rest = s.substr(toSize(start) - 1);
    // An empty find must leave here: it would match at pos without moving it, and the loop would
    // not end for count -1.
    if (find.empty() || count == 0) return std::string(rest);
    std::string out;
    std::size_t pos = 0;
    for (Long done = 0; count < 0 || done < count; ++done) {
        const std::size_t hit = rest.find(find, pos);
        if (hit == std::string_view::npos) break;
        out.append(rest.substr(pos, hit - pos)).append(replacement);
        // The search goes on behind the match, so inserted text is not searched again: "aa" to "a"
        // turns "aaa" into "aa".
        pos = hit + find.size();
    }
    out.append(rest.substr(pos));
    return out;
}

unsigned char upperByte(unsigned char c) { return upperCp1252(c); }
unsigned char lowerByte(unsigned char c) { return lowerCp1252(c); }

std::string UCase(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(upperByte(static_cast<unsigned char>(c)));
    return out;
}

std::string LCase(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(lowerByte(static_cast<unsigned char>(c)));
    return out;
}

int StrComp(std::string_view a, std::string_view b) {
    // string_view compares through char_traits<char>, which orders bytes as
    // unsigned char: exactly the binary order of the original.
    const int r = a.compare(b);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

Integer Asc(std::string_view s) {
    requireArgument(!s.empty());
    // Through unsigned char, so that codes above 127 stay positive: Asc(Chr(228)) is 228.
    return static_cast<unsigned char>(s[0]);
}

std::string Chr(Long code) {
    requireArgument(code >= 0 && code <= 255);
    return std::string(1, static_cast<char>(code));
}

}  // namespace bau
