// Text to number: Val (the fixed notation of files and formulas) and the
// locale-aware reading behind CDbl and IsNumeric.

#include "base/numbers.h"

#include "platform/locale/locale.h"
#include "core/status.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace bau {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c) {
    if (isDigit(c)) return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Overflow is kept apart from NotNumber so that Val and CDbl can raise the overflow error for a
// well-formed but too large number; IsNumeric answers false to both.
enum class Parse { Ok, NotNumber, Overflow };

// Reads "&H..." or "&O..." from s[i] (at the "&"); the value is the Integer
// image up to 16 bits, the Long image up to 32 bits. Advances i.
Parse readRadix(std::string_view s, std::size_t& i, double& value) {
    if (i + 1 >= s.size()) return Parse::NotNumber;
    const char kind = s[i + 1];
    int base = 0;
    if (kind == 'H' || kind == 'h') base = 16;
    else if (kind == 'O' || kind == 'o') base = 8;
    else return Parse::NotNumber;
    i += 2;
    uint64_t v = 0;
    std::size_t digits = 0;
    for (; i < s.size(); ++i) {
        const int d = hexValue(s[i]);
        if (d < 0 || d >= base) break;
        // v is at most 32 bits wide before each step, so multiplying by 16 and adding a digit
        // cannot wrap the 64-bit value before the limit is tested.
        v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
        if (v > 0xFFFFFFFFull) return Parse::Overflow;
        ++digits;
    }
    if (digits == 0) return Parse::NotNumber;
    // The size of the value, not the number of digits, picks the width: "&HFFFF" gives -1,
    // "&H10000" gives 65536 and "&HFFFFFFFF" gives -1 again.
    if (v <= 0xFFFF) value = static_cast<int16_t>(static_cast<uint16_t>(v));
    else value = static_cast<int32_t>(static_cast<uint32_t>(v));
    return Parse::Ok;
}

// Converts "digits[.digits][e[-]digits]" (plain ASCII, no sign) exactly.
Parse convert(const std::string& clean, double& value) {
    // from_chars ignores the locale, which is why the callers put a '.' into the text themselves.
    // They also make sure that it holds at least one digit, since only the out-of-range error is
    // examined here.
    const auto r = std::from_chars(clean.data(), clean.data() + clean.size(), value);
    if (r.ec == std::errc::result_out_of_range) {
        // Out of range is either far too large or a vanishing fraction.
        const auto e = clean.find('e');
        // The sign of the exponent tells the two apart: "1e-400" becomes 0, "1e400" is an
        // overflow.
        const bool tiny = e != std::string::npos && e + 1 < clean.size() && clean[e + 1] == '-';
        if (!tiny) return Parse::Overflow;
        value = 0.0;
    }
    return Parse::Ok;
}

// The user's notation, the whole text (blanks around it allowed).
Parse parseLocaleNumber(std::string_view s, double& value) {
    const LocaleProfile& loc = currentLocale();
    std::size_t i = 0, end = s.size();
    while (i < end && s[i] == ' ') ++i;
    while (end > i && s[end - 1] == ' ') --end;
    // Only the tail is cut, so i stays valid, and readRadix, which reads up to the end of its
    // text, does not meet the trailing blanks.
    s = s.substr(0, end);
    if (i == end) return Parse::NotNumber;
    bool negative = false;
    if (s[i] == '+' || s[i] == '-') {
        negative = s[i] == '-';
        ++i;
        while (i < end && s[i] == ' ') ++i;
    }
    Parse result = Parse::Ok;
    if (i < end && s[i] == '&') {
        result = readRadix(s, i, value);
    } else {
        std::string clean;
        std::size_t digits = 0;
        // Thousands separators are skipped anywhere after the first digit, without checking for
        // groups of three: where '.' is that separator, "1.234" and "12.34" both read as 1234. If
        // both separators are the same character, it counts as the decimal one.
        for (; i < end; ++i) {
            if (isDigit(s[i])) {
                clean += s[i];
                ++digits;
            } else if (s[i] == loc.thousandsSep && s[i] != loc.decimalSep && digits > 0) {
                continue;
            } else {
                break;
            }
        }
        if (i < end && s[i] == loc.decimalSep) {
            clean += '.';
            for (++i; i < end && isDigit(s[i]); ++i, ++digits) clean += s[i];
        }
        // Tested after the fraction, so that a text starting with the decimal separator is a
        // number but the separator alone is not.
        if (digits == 0) return Parse::NotNumber;
        if (i < end && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
            clean += 'e';
            ++i;
            if (i < end && (s[i] == '+' || s[i] == '-')) clean += s[i++];
            std::size_t expDigits = 0;
            for (; i < end && isDigit(s[i]); ++i, ++expDigits) clean += s[i];
            // Stricter than Val: "1E" without exponent digits is refused here, whereas Val reads
            // it as 1.
            if (expDigits == 0) return Parse::NotNumber;
        }
        result = convert(clean, value);
    }
    if (result != Parse::Ok) return result;
    // The whole text must have been used up, so "12x" is not a number.
    if (i != end) return Parse::NotNumber;
    if (negative) value = -value;
    return Parse::Ok;
}

}  // namespace

// Reads as far as the text forms a number and ignores the rest: "12abc" gives 12, "abc" gives 0.
// The decimal separator is '.' in every locale, so "3,5" gives 3.
double Val(std::string_view text) {
    // Blanks, tabs and line feeds do not count anywhere in the text.
    std::string s;
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n') s += c;
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    double value = 0.0;
    if (i < s.size() && s[i] == '&') {
        const Parse r = readRadix(s, i, value);
        if (r == Parse::Overflow) raiseOverflow();
        if (r == Parse::NotNumber) return 0.0;
        return negative ? -value : value;
    }
    std::string clean;
    std::size_t digits = 0;
    for (; i < s.size() && isDigit(s[i]); ++i, ++digits) clean += s[i];
    if (i < s.size() && s[i] == '.') {
        clean += '.';
        for (++i; i < s.size() && isDigit(s[i]); ++i, ++digits) clean += s[i];
    }
    if (digits == 0) return 0.0;
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
        std::size_t j = i + 1;
        std::string exp = "e";
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) exp += s[j++];
        const std::size_t first = j;
        for (; j < s.size() && isDigit(s[j]); ++j) exp += s[j];
        if (j > first) clean += exp;  // "1E" alone is just 1
    }
    if (convert(clean, value) == Parse::Overflow) raiseOverflow();
    return negative ? -value : value;
}

// Uses the same parser as CDbl, so a true answer means that CDbl will not raise for this text
// under the same locale. L_LostFocus relies on this when it formats a number field.
bool IsNumeric(std::string_view text) {
    double v = 0.0;
    return parseLocaleNumber(text, v) == Parse::Ok;
}

Double CDbl(std::string_view text) {
    double v = 0.0;
    switch (parseLocaleNumber(text, v)) {
    case Parse::Ok: return v;
    // raiseOverflow throws, so control does not run on into the next case.
    case Parse::Overflow: raiseOverflow();
    case Parse::NotNumber: break;
    }
    raiseBasicError(err::kTypeMismatch);
}

}  // namespace bau
