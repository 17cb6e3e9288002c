// Function values, powers and the range check of the formula evaluator.

#include "calc/formula_tables.h"

#include "base/basic_types.h"

#include <cmath>

namespace bau {

namespace {

// ARCCOS subtracts from this constant as written, not from pi/2.
constexpr double kArccosBasis = 1.57079637050629;

constexpr int16_t kBereich = 18;     // argument outside the function's domain
constexpr int16_t kLogarithmus = 12; // logarithm of a value <= 0
constexpr int16_t kWurzel = 13;      // root of a negative value

}  // namespace

bool formelArcFolgt(std::string_view text, std::size_t start) {
    if (start + 6 > text.size()) return false;
    const std::string_view four = text.substr(start + 2, 4);
    return four == "CSIN" || four == "CCOS" || four == "CTAN" || four == "CCOT";
}

double formelGeprueft(double wert) {
    if (std::isinf(wert)) raiseOverflow();
    if (std::isnan(wert)) raiseBasicError(5);
    return wert;
}

double formelFunktionWert(int nummer, double x, int16_t& status) {
    const double halbPi = 2.0 * std::atan(1.0);
    // A square beyond the Double range is an overflow like any other, not an
    // argument outside the domain.
    switch (nummer) {
    case 1: {  // ARCSIN
        const double rest = 1.0 - formelGeprueft(x * x);
        if (rest < 0) break;
        // At x = 1 and -1 the quotient has no value; the angle there is +-pi/2.
        if (rest == 0) return x > 0 ? halbPi : -halbPi;
        return std::atan(x / std::sqrt(rest));
    }
    case 2: {  // ARCCOS
        const double rest = 1.0 - formelGeprueft(x * x);
        if (rest < 0) break;
        if (rest == 0) return 0.0;
        return kArccosBasis - std::atan(x / std::sqrt(rest));
    }
    case 3: return halbPi - std::atan(x);  // ARCCOT
    case 4: return std::atan(x);           // ARCTAN
    case 5: {                              // COT
        const double t = std::tan(x);
        if (t == 0) break;
        return formelGeprueft(1.0 / t);
    }
    case 6: return std::sin(x);
    case 7: return std::cos(x);
    case 8: return std::tan(x);
    case 9: return formelGeprueft(std::exp(x));
    case 10: return std::fabs(x);
    case 11:  // LN
    case 12:  // LG
        if (x <= 0) {
            status = kLogarithmus;
            return 0.0;
        }
        return nummer == 11 ? std::log(x) : std::log(x) / std::log(10.0);
    case 13:  // W, the square root
        if (x < 0) {
            status = kWurzel;
            return 0.0;
        }
        return std::sqrt(x);
    default: return 0.0;
    }
    status = kBereich;
    return 0.0;
}

double formelPotenz(double basis, double exponent, int16_t& status) {
    if (basis < 0 && exponent != std::floor(exponent)) {
        status = kWurzel;
        return 0.0;
    }
    if (basis == 0 && exponent < 0) raiseBasicError(5);
    return formelGeprueft(std::pow(basis, exponent));
}

}  // namespace bau
