/*
 * Converts the texts of the exchange file into field values. The number readers are strict:
 * readInteger and readLong build on readNumber, then round and check the range, and whatever does
 * not fit is raised as an AutomationError under the caller's source name. Flags, address kinds and
 * match codes are lenient: an unexpected text gives a default or a blank code and never stops the
 * run.
 */
#include "exchange/address_xml_values.h"

#include "base/numbers.h"
#include "base/strings.h"
#include "core/automation_error.h"
#include "core/status.h"
#include "platform/codepage/codepage.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace bau::adrxml {

namespace {

[[noreturn]] void raise(int32_t number, const char* quelle) {
    throw AutomationError(number, quelle, errorText(number));
}

// Plain comparisons do not depend on the locale and also hold for characters above 127, where char
// may be negative and std::isdigit is undefined.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The match-code alphabet: digits, the Latin letters, "+*.-/" and the blank.
bool inAlphabet(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '+' || c == '*' || c == '.' ||
           c == '-' || c == '/' || c == ' ';
}

double rounded(double v) {
    // Halves to the even neighbour, as the platform's integer conversions.
    return std::nearbyint(v);
}

}  // namespace

// Builds a normalised copy while checking the shape: " +2,5 " becomes "+2.5" and gives 2.5.
// Grouping is refused, as "1.234,5" stops at the comma with text left over.
double readNumber(std::string_view text, const char* quelle) {
    std::size_t a = text.find_first_not_of(" \t\r\n");
    if (a == std::string_view::npos) raise(err::kTypeMismatch, quelle);
    std::size_t b = text.find_last_not_of(" \t\r\n");
    text = text.substr(a, b - a + 1);
    // The shape is checked here; the conversion itself is the C library's,
    // which reads "." whatever the locale.
    std::string work;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) work += text[i++];
    int digits = 0;
    for (; i < text.size() && isDigit(text[i]); ++i, ++digits) work += text[i];
    if (i < text.size() && (text[i] == ',' || text[i] == '.')) {
        work += '.';
        for (++i; i < text.size() && isDigit(text[i]); ++i, ++digits) work += text[i];
    }
    // Counts the digits on both sides of the sign, so ",5" and "5," pass and a lone "," does not.
    if (digits == 0) raise(err::kTypeMismatch, quelle);
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        work += 'e';
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) work += text[i++];
        int exponent = 0;
        for (; i < text.size() && isDigit(text[i]); ++i, ++exponent) work += text[i];
        if (exponent == 0) raise(err::kTypeMismatch, quelle);
    }
    if (i != text.size()) raise(err::kTypeMismatch, quelle);
    double v = 0;
    // std::from_chars takes a leading minus but no plus. At least one digit was copied, so work[0]
    // exists.
    const char* first = work.data() + (work[0] == '+' ? 1 : 0);
    auto [end, ec] = std::from_chars(first, work.data() + work.size(), v);
    if (ec == std::errc::result_out_of_range || !std::isfinite(v)) raise(err::kOverflow, quelle);
    if (ec != std::errc() || end != work.data() + work.size()) raise(err::kTypeMismatch, quelle);
    return v;
}

int16_t readInteger(std::string_view text, const char* quelle) {
    const double v = rounded(readNumber(text, quelle));
    // Rounded first, then compared while still a double, since casting a value out of range is
    // undefined: 32767.4 gives 32767, 32767.5 becomes 32768 and raises the overflow.
    if (v < std::numeric_limits<int16_t>::min() || v > std::numeric_limits<int16_t>::max()) raise(err::kOverflow, quelle);
    return static_cast<int16_t>(v);
}

int32_t readLong(std::string_view text, const char* quelle) {
    const double v = rounded(readNumber(text, quelle));
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) raise(err::kOverflow, quelle);
    return static_cast<int32_t>(v);
}

int16_t readFlag(std::string_view text) {
    const std::string t = upperCp1252(Trim(text));
    // Anything not listed counts as set, so "00" and "Nein" give 1.
    return t.empty() || t == "0" || t == "FALSE" ? 0 : 1;
}

int16_t readAdressArt(std::string_view text) {
    const std::string t = Trim(text);
    return t == "0" || t == "1" || t == "2" ? int16_t(t[0] - '0') : 0;
}

void applyMatch(const std::string& raw, std::string& nr) {
    if (raw.empty() || raw.size() > 10) return;
    nr = Trim(upperCp1252(raw));
    // Padding to ten keeps nr[k] within bounds below, as `raw` has at most ten characters and
    // trimming may have shortened the code: " ab" becomes "AB" and eight blanks, of which three
    // positions are checked.
    nr.resize(10, ' ');
    // Every position up to the length of the element's text is checked, so
    // a blank inside the code passes and a sign after trimming does not.
    for (std::size_t k = 0; k < raw.size(); ++k) {
        if (!inAlphabet(nr[k])) {
            // One bad character drops the whole code, and with it any code an earlier MATCH had
            // left in `nr`: "A_1" gives ten blanks.
            nr.assign(10, ' ');
            return;
        }
    }
}

std::string doubleText(double v) { return CStr(v); }

std::string valueText(std::string_view v) { return RTrim(v); }

}  // namespace bau::adrxml
