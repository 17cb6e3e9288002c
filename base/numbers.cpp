/*
 * Converts between the run time's number types and text, and does Currency arithmetic and
 * whole-number division. Narrowing to whole numbers and Currency rounds halves to even, and values
 * outside the target's range raise an error instead of wrapping. The conversions from text go
 * through CDbl first and so follow the user's locale. Floating values become text in two steps,
 * decimalDigits and then generalForm, while Currency is written from its exact count.
 */
#include "base/numbers.h"

#include "core/automation_error.h"
#include "platform/locale/locale.h"
#include "core/status.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace bau {

namespace {
constexpr const char* kSource = "Laufzeit";

// Rounds to the nearest whole number, halves to the even neighbour.
double roundHalfEven(double x) {
    double r = std::floor(x);
    double diff = x - r;
    // diff is measured from the floor, so negative values follow the same rule: 2.5 gives 2, 3.5
    // gives 4 and -2.5, with floor -3, gives -2. For odd negative numbers fmod returns -1, hence
    // the test against 0.
    if (diff > 0.5 || (diff == 0.5 && std::fmod(r, 2.0) != 0.0)) r += 1.0;
    return r;
}

template <class T>
T roundedInto(double x, double lo, double hi) {
    // NaN would slip through the range test below, because comparisons with it are false.
    if (std::isnan(x)) raiseOverflow();
    double r = roundHalfEven(x);
    // The range is tested after rounding: for an Integer 32767.5 becomes 32768 and raises, while
    // -32768.5 becomes -32768 and fits.
    if (r < lo || r > hi) raiseOverflow();
    return static_cast<T>(r);
}

// The general number form of the run time: fixed notation when the decimal
// exponent e lies in -5 < e < precision, otherwise d,dddE+xx.
std::string generalForm(const DecimalDigits& d, int precision) {
    const char dec = currentLocale().decimalSep;
    std::string out = d.negative ? "-" : "";
    const std::string& g = d.digits;
    const int e = d.exponent;
    if (g == "0") return "0";
    if (e > -5 && e < precision) {
        if (e >= 0) {
            const std::size_t intLen = static_cast<std::size_t>(e) + 1;
            if (g.size() <= intLen) {
                out += g + std::string(intLen - g.size(), '0');
            } else {
                out += g.substr(0, intLen) + dec + g.substr(intLen);
            }
        } else {
            // With exponent -3 and digit 5, two zeros follow the separator: 0,005 where the
            // separator is a comma.
            out += std::string("0") + dec + std::string(static_cast<std::size_t>(-e - 1), '0') + g;
        }
        return out;
    }
    out += g[0];
    if (g.size() > 1) out += dec + g.substr(1);
    char exp[16];
    std::snprintf(exp, sizeof exp, "E%c%02d", e < 0 ? '-' : '+', std::abs(e));
    return out + exp;
}
}  // namespace

void raiseBasicError(int32_t number) { throw AutomationError(number, kSource, errorText(number)); }

void raiseOverflow() { raiseBasicError(err::kOverflow); }

Currency operator*(Currency a, Currency b) {
    // The product carries the scale twice and may exceed 64 bits; one division by kScale brings it
    // back to a count.
    __int128 p = static_cast<__int128>(a.count()) * b.count();
    __int128 q = p / Currency::kScale;
    __int128 rem = p % Currency::kScale;
    // Halves to even on the exact remainder.
    __int128 twice = (rem < 0 ? -rem : rem) * 2;
    // The division cut towards zero, so rounding moves q away from zero. The direction comes from
    // p because q may be 0 and have no sign.
    if (twice > Currency::kScale || (twice == Currency::kScale && (q % 2) != 0)) q += (p < 0 ? -1 : 1);
    if (q > INT64_MAX || q < INT64_MIN) raiseOverflow();
    return Currency::fromCount(static_cast<int64_t>(q));
}

double operator/(Currency a, Currency b) {
    if (b.count() == 0) raiseBasicError(a.count() == 0 ? err::kOverflow : err::kDivisionByZero);
    // Both counts carry the same scale, which cancels out.
    return static_cast<double>(a.count()) / static_cast<double>(b.count());
}

Integer CInt(double x) { return roundedInto<Integer>(x, -32768.0, 32767.0); }
Long CLng(double x) { return roundedInto<Long>(x, -2147483648.0, 2147483647.0); }

Single CSng(double x) {
    if (std::isnan(x) || std::fabs(x) > static_cast<double>(FLT_MAX)) raiseOverflow();
    return static_cast<Single>(x);
}

Currency CCur(double x) {
    // 2^63 is the first count beyond the range.
    double c = roundHalfEven(x * static_cast<double>(Currency::kScale));
    // INT64_MAX has no exact double, so the upper limit is tested with >= against 2^63; the lower
    // limit is exact and itself still fits.
    if (std::isnan(c) || c >= 9223372036854775808.0 || c < -9223372036854775808.0) raiseOverflow();
    return Currency::fromCount(static_cast<int64_t>(c));
}

Integer CInt(std::string_view text) { return CInt(CDbl(text)); }
Long CLng(std::string_view text) { return CLng(CDbl(text)); }
Single CSng(std::string_view text) { return CSng(CDbl(text)); }
Currency CCur(std::string_view text) { return CCur(CDbl(text)); }

// The two differ below zero: Int(-2.5) is -3, Fix(-2.5) is -2.
double Int(double x) { return std::floor(x); }
double Fix(double x) { return std::trunc(x); }

Long IntDiv(double a, double b) {
    // Operands are rounded before dividing: 7.5 and 2 become 8 and 2 and give 4, and a divisor of
    // 0.4 counts as 0.
    const Long x = CLng(a);
    const Long y = CLng(b);
    if (y == 0) raiseBasicError(err::kDivisionByZero);
    if (x == INT32_MIN && y == -1) raiseOverflow();
    return x / y;
}

Long Mod(double a, double b) {
    const Long x = CLng(a);
    const Long y = CLng(b);
    if (y == 0) raiseBasicError(err::kDivisionByZero);
    // The remainder is 0 for any x, and INT32_MIN % -1 is undefined in C++.
    if (y == -1) return 0;
    return x % y;
}

DecimalDigits decimalDigits(double x, int significant) {
    DecimalDigits d;
    d.negative = std::signbit(x) && x != 0.0;
    if (x == 0.0 || !std::isfinite(x)) {
        d.digits = "0";
        return d;
    }
    char buf[64];
    // snprintf does the rounding, so a carry such as 9.99 to 10 is already reflected in the
    // exponent.
    std::snprintf(buf, sizeof buf, "%.*e", significant - 1, std::fabs(x));
    // buf is "d.ddddde+XX" (or "de+XX" for one digit).
    std::string digits;
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p != '.') digits += *p;
    d.exponent = *p ? std::atoi(p + 1) : 0;
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    d.digits = digits;
    return d;
}

// Fifteen digits hide binary residue: 0.1 + 0.2 is written as 0.3, with the locale's separator.
std::string CStr(double x) { return generalForm(decimalDigits(x, 15), 15); }
std::string CStr(float x) { return generalForm(decimalDigits(x, 7), 7); }
std::string CStr(int16_t x) { return std::to_string(x); }
std::string CStr(int32_t x) { return std::to_string(x); }
std::string CStr(bool x) { return x ? "Wahr" : "Falsch"; }

std::string CStr(Currency x) {
    const int64_t c = x.count();
    // Unsigned so that the most negative count has a magnitude too.
    const uint64_t mag = c < 0 ? 0 - static_cast<uint64_t>(c) : static_cast<uint64_t>(c);
    std::string out = (c < 0 ? "-" : "") + std::to_string(mag / Currency::kScale);
    // Adding kScale and dropping the first digit keeps leading zeros, which needs a power of ten:
    // at a scale of 10000, 500 becomes 10500, then "0500" and, trimmed, "05".
    std::string frac = std::to_string(mag % Currency::kScale + Currency::kScale).substr(1);
    while (!frac.empty() && frac.back() == '0') frac.pop_back();
    if (!frac.empty()) out += currentLocale().decimalSep + frac;
    return out;
}

}  // namespace bau
