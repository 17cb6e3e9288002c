#pragma once
// The Basic number conversions, reproduced once for the whole tree.
//
// - CInt/CLng round halves to the even neighbour (0.5 -> 0, 1.5 -> 2,
//   -2.5 -> -2) and raise error 6 outside the type's range; CSng and CCur do
//   the same for their ranges. Int floors, Fix truncates.
// - Text to number comes in two flavours: Val reads the leading number with
//   "." as decimal point whatever the locale (the form stored in files and
//   formulas); CDbl/CInt/IsNumeric of a text read the user's notation (de-AT:
//   "1.234,5") and raise error 13 on a text that is no number.
// - CStr writes the locale's decimal character: Double with 15 significant
//   digits, Single with 7, exponent forms "1E-05", "1,5E+20" outside
//   1E-05 < |x| < 1E+15; Boolean as "Wahr"/"Falsch".
//
// Run-time errors raised by these conversions (and by the Variant) carry the
// source "Laufzeit" and the platform's wording (`errorText`, core/status.h).

#include "base/basic_types.h"

#include <string>
#include <string_view>

namespace bau {

Integer CInt(double x);
Long CLng(double x);
Single CSng(double x);
Currency CCur(double x);
// Locale-aware text conversions (error 13 when the text is not numeric).
Integer CInt(std::string_view text);
Long CLng(std::string_view text);
Single CSng(std::string_view text);
Double CDbl(std::string_view text);
Currency CCur(std::string_view text);

// Int rounds towards minus infinity, Fix towards zero.
double Int(double x);
double Fix(double x);

// Basic "a \ b" and "a Mod b": both operands first rounded to Long (halves
// to even); b = 0 raises error 11. Mod takes the sign of a.
Long IntDiv(double a, double b);
Long Mod(double a, double b);

// The leading number of a text: blanks, tabs and line feeds are skipped
// anywhere, "." is the decimal point, "E" or "D" starts an exponent,
// "&H"/"&O" read hex and octal (four hex digits as an Integer image, so
// "&HFFFF" is -1). Reading stops at the first other character; no number
// gives 0. Never locale-aware.
double Val(std::string_view text);

// True when the text is a number in the user's notation: blanks around it,
// an optional leading sign, digits with thousands separators, one decimal
// separator, an optional exponent, or "&H"/"&O" forms. No currency sign.
bool IsNumeric(std::string_view text);

std::string CStr(double x);
std::string CStr(float x);
std::string CStr(int16_t x);
std::string CStr(int32_t x);
std::string CStr(bool x);
std::string CStr(Currency x);

// The digits of a double rounded to 15 significant digits: "d1d2..." without
// trailing zeros ("0" for zero) and the decimal exponent of d1, so that
// |x| = 0.d1d2... * 10^(exponent + 1). Format and CStr build on it.
struct DecimalDigits {
    std::string digits;
    int exponent = 0;
    bool negative = false;
};
DecimalDigits decimalDigits(double x, int significant = 15);

}  // namespace bau
