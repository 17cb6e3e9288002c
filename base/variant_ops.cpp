// Variant comparison, concatenation and arithmetic by the Basic rules.

#include "base/variant.h"

#include "base/strings.h"
#include "core/status.h"

#include <cmath>
#include <limits>

namespace bau {

namespace {

bool isNumberType(VarType t) {
    switch (t) {
    case VarType::Integer: case VarType::Long: case VarType::Single: case VarType::Double:
    case VarType::Currency: case VarType::Date: case VarType::Boolean: return true;
    default: return false;
    }
}

void requireScalar(const Variant& v) {
    if (v.isArray() || v.isError()) raiseBasicError(err::kTypeMismatch);
}

std::partial_ordering orderOf(int c) {
    return c < 0 ? std::partial_ordering::less
                 : (c > 0 ? std::partial_ordering::greater : std::partial_ordering::equivalent);
}

std::partial_ordering compareNumbers(const Variant& a, const Variant& b) {
    if (a.type() == VarType::Currency && b.type() == VarType::Currency)
        return a.toCurrency() <=> b.toCurrency();
    return a.toDouble() <=> b.toDouble();
}

// A number against a text: numerically when the text is a number in the
// user's notation, otherwise the number's text against the text.
std::partial_ordering compareMixed(const Variant& number, const Variant& text) {
    if (text.isNumeric()) return number.toDouble() <=> text.toDouble();
    return orderOf(StrComp(number.toString(), text.toString()));
}

// The arithmetic type of an operand: Empty and Boolean count as Integer.
VarType arithmeticType(const Variant& v) {
    switch (v.type()) {
    case VarType::Empty: case VarType::Boolean: return VarType::Integer;
    case VarType::String: return VarType::Double;
    default: return v.type();
    }
}

int rank(VarType t) {
    switch (t) {
    case VarType::Integer: return 1;
    case VarType::Long: return 2;
    case VarType::Single: return 3;
    case VarType::Double: return 4;
    case VarType::Currency: return 5;
    case VarType::Date: return 6;
    default: raiseBasicError(err::kTypeMismatch);
    }
}

VarType resultType(const Variant& a, const Variant& b) {
    const VarType x = arithmeticType(a), y = arithmeticType(b);
    // Single with Long loses digits in a Single: the sum is a Double.
    if ((x == VarType::Single && y == VarType::Long) || (x == VarType::Long && y == VarType::Single))
        return VarType::Double;
    return rank(x) >= rank(y) ? x : y;
}

// A whole-number result as the smallest of Integer, Long, Double that holds
// it: a Variant grows instead of overflowing.
Variant wholeNumber(int64_t r, VarType type) {
    if (type == VarType::Integer && r >= INT16_MIN && r <= INT16_MAX) return Variant(static_cast<int16_t>(r));
    if (r >= INT32_MIN && r <= INT32_MAX) return Variant(static_cast<int32_t>(r));
    return Variant(static_cast<double>(r));
}

enum class Op { Add, Sub, Mul };

Variant arithmetic(const Variant& a, const Variant& b, Op op) {
    requireScalar(a);
    requireScalar(b);
    if (a.isNull() || b.isNull()) return Variant::null();
    const VarType t = resultType(a, b);
    switch (t) {
    case VarType::Integer:
    case VarType::Long: {
        const int64_t x = a.toLong(), y = b.toLong();
        return wholeNumber(op == Op::Add ? x + y : op == Op::Sub ? x - y : x * y, t);
    }
    case VarType::Single: {
        const float x = a.toSingle(), y = b.toSingle();
        return Variant(CSng(op == Op::Add ? double(x) + y : op == Op::Sub ? double(x) - y : double(x) * y));
    }
    case VarType::Currency: {
        const bool exact = arithmeticType(a) != VarType::Single && arithmeticType(a) != VarType::Double &&
                           arithmeticType(b) != VarType::Single && arithmeticType(b) != VarType::Double;
        if (op == Op::Mul && !exact) return Variant(CCur(a.toDouble() * b.toDouble()));
        const Currency x = a.toCurrency(), y = b.toCurrency();
        return Variant(op == Op::Add ? x + y : op == Op::Sub ? x - y : x * y);
    }
    case VarType::Date: {
        const double x = a.toDouble(), y = b.toDouble();
        if (op == Op::Mul) return Variant(x * y);
        // Date - Date is a number of days; Date +/- a number is a Date.
        if (op == Op::Sub && a.type() == VarType::Date && b.type() == VarType::Date) return Variant(x - y);
        return Variant::date(op == Op::Add ? x + y : x - y);
    }
    default: {
        const double x = a.toDouble(), y = b.toDouble();
        const double r = op == Op::Add ? x + y : op == Op::Sub ? x - y : x * y;
        if (!std::isfinite(r)) raiseOverflow();
        return Variant(r);
    }
    }
}

}  // namespace

std::partial_ordering operator<=>(const Variant& a, const Variant& b) {
    requireScalar(a);
    requireScalar(b);
    if (a.isNull() || b.isNull()) return std::partial_ordering::unordered;
    const bool an = isNumberType(a.type()), bn = isNumberType(b.type());
    if (a.isString() && b.isString()) return orderOf(StrComp(a.toString(), b.toString()));
    if (an && bn) return compareNumbers(a, b);
    if (a.isEmpty() && b.isEmpty()) return std::partial_ordering::equivalent;
    // Empty takes the other side's kind: "" against a text, 0 against a number.
    if (a.isEmpty()) return b.isString() ? orderOf(StrComp("", b.toString())) : 0.0 <=> b.toDouble();
    if (b.isEmpty()) return a.isString() ? orderOf(StrComp(a.toString(), "")) : a.toDouble() <=> 0.0;
    if (an) return compareMixed(a, b);
    const std::partial_ordering r = compareMixed(b, a);
    return r == std::partial_ordering::less ? std::partial_ordering::greater
           : r == std::partial_ordering::greater ? std::partial_ordering::less
                                                 : r;
}

bool operator==(const Variant& a, const Variant& b) { return (a <=> b) == 0; }

Variant Concat(const Variant& a, const Variant& b) {
    if (a.isNull() && b.isNull()) return Variant::null();
    return Variant((a.isNull() ? std::string() : a.toString()) + (b.isNull() ? std::string() : b.toString()));
}

Variant operator+(const Variant& a, const Variant& b) {
    // Two texts (or a text and Empty) are joined, not added.
    const bool textA = a.isString() || a.isEmpty(), textB = b.isString() || b.isEmpty();
    if (textA && textB && (a.isString() || b.isString())) return Variant(a.toString() + b.toString());
    return arithmetic(a, b, Op::Add);
}

Variant operator-(const Variant& a, const Variant& b) { return arithmetic(a, b, Op::Sub); }
Variant operator*(const Variant& a, const Variant& b) { return arithmetic(a, b, Op::Mul); }

Variant operator/(const Variant& a, const Variant& b) {
    requireScalar(a);
    requireScalar(b);
    if (a.isNull() || b.isNull()) return Variant::null();
    const double x = a.toDouble(), y = b.toDouble();
    // 0 / 0 is the platform's overflow, any other x / 0 a division by zero.
    if (y == 0.0) raiseBasicError(x == 0.0 ? err::kOverflow : err::kDivisionByZero);
    const double r = x / y;
    if (!std::isfinite(r)) raiseOverflow();
    return Variant(r);
}

Variant operator-(const Variant& a) { return Variant(int16_t{0}) - a; }

}  // namespace bau
