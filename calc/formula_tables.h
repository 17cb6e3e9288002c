#pragma once
// The constant and function tables of the free-formula interpreter, the
// reserved names, and the values of the functions. The tables are constant
// data, the same for every apartment.

#include <array>
#include <cstdint>
#include <string_view>

namespace bau {

struct FormelKonstante {
    std::string_view name;
    std::string_view ersatz;  // used exactly as written: no more precise than shown
};

// `FormelKonstanten`, in the order in which they are replaced.
inline constexpr std::array<FormelKonstante, 6> FormelKonstanten{{
    {"PI", "3.141592654"},
    {"AG", "0.017453293"},
    {"AR", "57.29577951"},
    {"NG", "0.015707963"},
    {"NR", "63.66197723"},
    {"**", "^"},
}};

// `FormelFunktionen`, numbered 1 to 13 in this order; they are applied in it,
// and the ARC names come first so that SIN, COS, TAN and COT are not found
// inside them.
inline constexpr std::array<std::string_view, 13> FormelFunktionen{
    "ARCSIN", "ARCCOS", "ARCCOT", "ARCTAN", "COT", "SIN", "COS", "TAN", "EXP", "ABS", "LN", "LG", "W"};

// True when the four characters that begin two places after a constant's
// first character make it the AR of ARCSIN, ARCCOS, ARCTAN or ARCCOT.
bool formelArcFolgt(std::string_view text, std::size_t constantStart);

// The value of function `nummer` (1 to 13) at x. A domain failure sets
// `status` (12, 13 or 18) and gives 0. A value out of the Double range raises
// the run-time error 6.
double formelFunktionWert(int nummer, double x, int16_t& status);

// The power as the evaluator takes it: a negative base with an exponent that
// is not whole sets status 13 and gives 0; a result out of the Double range
// raises the run-time error 6 (an undefined one, error 5).
double formelPotenz(double basis, double exponent, int16_t& status);

// Sum, difference, product: a result out of the Double range raises error 6.
double formelGeprueft(double wert);

}  // namespace bau
