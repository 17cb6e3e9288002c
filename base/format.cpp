// Format of numbers: sections, digit places, decimal rounding.

#include "base/format.h"

#include "base/numbers.h"
#include "base/strings.h"
#include "platform/locale/locale.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace bau {

namespace {

// One element of a number section.
struct Item {
    enum Kind { Literal, IntDigit, Point, FracDigit } kind;
    std::string text;  // Literal: the text; digits: "0" or "#"
};

// What parseSection learns from one section. "#,##0.00" gives grouping, intPlaces 4, fracMax 2 and
// fracMin 2. roundFor uses the counts, render walks the items.
struct Section {
    std::vector<Item> items;
    bool grouping = false;
    // "0,,," style commas: each one divides the value by 1000 before rounding, so "0,," shows
    // 1234567 as 1.
    int thousandsDivisions = 0;
    bool percent = false;
    int intPlaces = 0;
    int fracMax = 0;
    int fracMin = 0;  // places up to the last "0" after the point
    // Stays true for a section the pattern does not have, so formatNumber treats a missing section
    // and one without text alike.
    bool empty = true;
};

// Splits a pattern at the ";" that are neither escaped nor quoted.
std::vector<std::string> splitSections(std::string_view pattern) {
    // Starts with one entry, so parts[0] exists even for a pattern without ";".
    std::vector<std::string> out(1);
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == ';') {
            out.emplace_back();
            continue;
        }
        out.back() += c;
        // Backslashes and quotes are copied along, because parseSection has to interpret them
        // again. A quote that is never closed takes the rest of the pattern, any ";" included.
        if (c == '\\' && i + 1 < pattern.size()) {
            out.back() += pattern[++i];
        } else if (c == '"') {
            for (++i; i < pattern.size(); ++i) {
                out.back() += pattern[i];
                if (pattern[i] == '"') break;
            }
        }
    }
    return out;
}

void addLiteral(Section& s, std::string text) {
    if (!s.items.empty() && s.items.back().kind == Item::Literal) s.items.back().text += text;
    else s.items.push_back({Item::Literal, std::move(text)});
}

Section parseSection(std::string_view p) {
    Section s;
    s.empty = p.empty();
    bool afterPoint = false;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const char c = p[i];
        if (c == '\\') {
            // A backslash at the very end has nothing to escape and is dropped.
            if (i + 1 < p.size()) addLiteral(s, std::string(1, p[++i]));
        } else if (c == '"') {
            std::string lit;
            for (++i; i < p.size() && p[i] != '"'; ++i) lit += p[i];
            addLiteral(s, lit);
        } else if (c == '0' || c == '#') {
            if (afterPoint) {
                ++s.fracMax;
                // Each "0" pulls the minimum up to its own place, so "0.0##" demands one place but
                // "0.0#0" all three.
                if (c == '0') s.fracMin = s.fracMax;
                s.items.push_back({Item::FracDigit, std::string(1, c)});
            } else {
                ++s.intPlaces;
                s.items.push_back({Item::IntDigit, std::string(1, c)});
            }
        } else if (c == '.' && !afterPoint) {
            // Only the first point is the decimal point; a later one, like a comma after it, ends
            // up as literal text.
            afterPoint = true;
            s.items.push_back({Item::Point, {}});
        } else if (c == ',' && !afterPoint) {
            // Between digit places: grouping; after the last one: divide by 1000.
            const bool digitFollows = i + 1 < p.size() && (p[i + 1] == '0' || p[i + 1] == '#');
            // In "#,##0" a digit place follows the comma, in "0,," none does. A comma with no
            // digit place on either side has no effect.
            if (digitFollows) s.grouping = true;
            else if (s.intPlaces > 0) ++s.thousandsDivisions;
        } else if (c == '%') {
            // A flag and not a count: "%%" prints two signs but multiplies by 100 once.
            s.percent = true;
            addLiteral(s, "%");
        } else {
            addLiteral(s, std::string(1, c));
        }
    }
    return s;
}

// |x| rounded half away from zero to `decimals` places, as the integer digits
// (no leading zeros, "" for zero) and exactly `decimals` fraction digits.
void roundDecimal(double x, int decimals, std::string& intDigits, std::string& fracDigits) {
    // Works on decimal digits, not on a scaled double. 12.345 to two places: digits "12345" with
    // exponent 1 yield "1234", the next digit 5 rounds it to "1235", and the split gives "12" and
    // "35".
    const DecimalDigits d = decimalDigits(std::fabs(x));
    const int n = static_cast<int>(d.digits.size());
    const bool zero = d.digits == "0";
    // Digit at place 10^p (p may be negative).
    auto digitAt = [&](int p) {
        // Places before the first or after the last digit read as 0, so callers may ask for any
        // place.
        const int idx = d.exponent - p;
        return (!zero && idx >= 0 && idx < n) ? d.digits[static_cast<std::size_t>(idx)] : '0';
    };
    // At least the units place is taken, so a value below 1 still has an integer part to split
    // off.
    const int top = std::max(d.exponent, 0);
    std::string all;  // places top .. -decimals
    for (int p = top; p >= -decimals; --p) all += digitAt(p);
    if (digitAt(-decimals - 1) >= '5') {
        // Carries through trailing nines. 9.99 to one place starts as "99", turns into "00" and
        // gains a leading 1: "100", split into "10" and "0".
        int i = static_cast<int>(all.size()) - 1;
        for (; i >= 0 && all[static_cast<std::size_t>(i)] == '9'; --i) all[static_cast<std::size_t>(i)] = '0';
        if (i >= 0) ++all[static_cast<std::size_t>(i)];
        else all.insert(all.begin(), '1');
    }
    const std::size_t intLen = all.size() - static_cast<std::size_t>(decimals);
    intDigits = all.substr(0, intLen);
    fracDigits = all.substr(intLen);
    const std::size_t firstNonZero = intDigits.find_first_not_of('0');
    intDigits = firstNonZero == std::string::npos ? std::string() : intDigits.substr(firstNonZero);
}

// Emits the digit at place k (counted from the right, 0 = units) with the
// thousands character after it where a group ends.
void emitDigit(std::string& out, char digit, int k, const Section& s, char thousands) {
    out += digit;
    // k digits are still to follow in the integer part, so 1234567 gets its separators after k = 6
    // and k = 3, and none after the units.
    if (s.grouping && k > 0 && k % 3 == 0) out += thousands;
}

struct Rounded {
    std::string intDigits;
    std::string fracDigits;
    bool zero = true;
};

// Scaling comes before rounding, so the zero flag judges what will be shown: 0.004 under "0%"
// becomes 0.4, rounds to 0 and counts as zero.
Rounded roundFor(const Section& s, double magnitude) {
    double v = magnitude;
    if (s.percent) v *= 100.0;
    for (int i = 0; i < s.thousandsDivisions; ++i) v /= 1000.0;
    Rounded r;
    // Rounds to the most places allowed; trailing zeros then come off down to fracMin. 1.5 under
    // "0.0##" gives "500" and ends as "5".
    roundDecimal(v, s.fracMax, r.intDigits, r.fracDigits);
    r.zero = r.intDigits.empty() && r.fracDigits.find_first_not_of('0') == std::string::npos;
    while (static_cast<int>(r.fracDigits.size()) > s.fracMin && r.fracDigits.back() == '0') r.fracDigits.pop_back();
    return r;
}

// Walks the items from left to right while place counts down to the units. 1234.5 under "#,##0.00"
// prints 1, the thousands character, 234, the decimal character and 50, both characters coming
// from the locale.
std::string render(const Section& s, const Rounded& r) {
    const LocaleProfile& loc = currentLocale();
    const std::string& I = r.intDigits;
    const int len = static_cast<int>(I.size());
    auto digitAtPlace = [&](int k) { return I[static_cast<std::size_t>(len - 1 - k)]; };
    std::string out;
    int place = s.intPlaces;  // place of the next integer digit item + 1
    int frac = 0;
    bool firstInt = true;
    for (const Item& it : s.items) {
        switch (it.kind) {
        case Item::Literal: out += it.text; break;
        case Item::IntDigit: {
            // Surplus digits go out before the first place, so none is lost: 12345 under "00"
            // prints 123 here and 45 at the two places.
            if (firstInt) {
                // Digits beyond the places of the pattern print at its first place.
                for (int k = len - 1; k >= s.intPlaces; --k) emitDigit(out, digitAtPlace(k), k, s, loc.thousandsSep);
                firstInt = false;
            }
            const int k = --place;
            // Where the number has no digit, "0" prints a zero and "#" nothing. Such zeros are
            // grouped too: 5 under "0,000" shows as 0,005 with a comma as separator.
            if (k < len) emitDigit(out, digitAtPlace(k), k, s, loc.thousandsSep);
            else if (it.text == "0") emitDigit(out, '0', k, s, loc.thousandsSep);
            break;
        }
        case Item::Point:
            // Without integer places no item prints the integer part, so it goes out here: 12.5
            // under ".00" gives 12.50, while 0.5 gives .50.
            if (s.intPlaces == 0)
                for (int k = len - 1; k >= 0; --k) emitDigit(out, digitAtPlace(k), k, s, loc.thousandsSep);
            // Printed even if no fraction digit follows: 5 under "0.##" ends with the point.
            out += loc.decimalSep;
            break;
        case Item::FracDigit:
            // Places trimmed by roundFor print nothing; the counter still moves on.
            if (frac < static_cast<int>(r.fracDigits.size())) out += r.fracDigits[static_cast<std::size_t>(frac)];
            ++frac;
            break;
        }
    }
    return out;
}

// The sections are positive, negative and zero, in this order. Both are chosen on the magnitude,
// so render never sees a sign.
std::string formatNumber(double value, std::string_view pattern) {
    const std::vector<std::string> parts = splitSections(pattern);
    const Section positive = parseSection(parts[0]);
    const Section negative = parts.size() > 1 ? parseSection(parts[1]) : Section{};
    const Section zeroSection = parts.size() > 2 ? parseSection(parts[2]) : Section{};
    const double magnitude = std::fabs(value);

    const bool useNegative = value < 0 && !negative.empty;
    const Section& chosen = useNegative ? negative : positive;
    const Rounded r = roundFor(chosen, magnitude);
    if (r.zero) {
        // Zero, or rounded to zero: the zero section, never a minus sign.
        if (!zeroSection.empty) return render(zeroSection, roundFor(zeroSection, 0.0));
        // Rounded anew, as the positive section may have other places: -0.4 under "0.0;(0)" rounds
        // to zero in the negative section and prints as 0.0.
        return render(positive, roundFor(positive, 0.0));
    }
    std::string out = render(chosen, r);
    // A negative section brings its own sign: -5 under "0;(0)" is (5). Otherwise the minus goes
    // before everything, literals included: "$0" gives -$5.
    if (value < 0 && !useNegative) out.insert(out.begin(), '-');
    return out;
}

// One unquoted digit place makes the pattern numeric, whatever date letters stand beside it.
bool isDatePattern(std::string_view pattern) {
    bool dateLetter = false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = static_cast<char>(lowerByte(static_cast<unsigned char>(pattern[i])));
        if (c == '\\') {
            ++i;  // the escaped character is text
        } else if (c == '"') {
            // An unclosed quote moves the index to the end and so finishes the loop.
            i = std::min(pattern.find('"', i + 1), pattern.size());
        } else if (c == '0' || c == '#') {
            return false;
        } else if (c == 'd' || c == 'm' || c == 'y' || c == 'h' || c == 'n' || c == 's') {
            dateLetter = true;
        }
    }
    return dateLetter;
}

}  // namespace

std::string Format(double value, std::string_view pattern) {
    if (pattern.empty()) return CStr(value);
    // Lowercased only to compare names; the pattern itself is passed on as given, so its literals
    // keep their case.
    const std::string name = LCase(pattern);
    const LocaleProfile& loc = currentLocale();
    if (name == "general number") return CStr(value);
    // The names must be tested before isDatePattern: "Fixed" and "Standard" contain date letters
    // and no digit place, and would be taken for date patterns.
    if (name == "fixed") return formatNumber(value, "0.00");
    if (name == "standard") return formatNumber(value, "#,##0.00");
    if (name == "percent") return formatNumber(value, "0.00%");
    if (name == "short date") return FormatDate(value, loc.shortDate);
    if (name == "short time") return FormatDate(value, loc.shortTime);
    if (name == "long time") return FormatDate(value, loc.longTime);
    if (name == "general date") return dateText(value);
    if (isDatePattern(pattern)) return FormatDate(value, pattern);
    return formatNumber(value, pattern);
}

}  // namespace bau
