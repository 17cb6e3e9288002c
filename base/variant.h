#pragma once
// The Basic Variant for the loosely typed helpers and the automation layer:
// Empty, Null, Integer, Long, Single, Double, Currency, Date (a date value,
// see base/date_value.h), String (Windows-1252), Boolean, Error (Missing is
// the Error that marks an omitted optional argument) and arrays of Variants
// with one or two dimensions and any lower bounds. Copies are deep: an array
// assigned to another Variant is a copy, as in Basic.
//
// Conversions follow the Basic rules: Empty is 0 or "", Null raises error
// 94, a text converts in the user's notation (error 13 when it is no
// number), whole-number conversions round halves to even with error 6
// outside the range, Boolean True is -1 and prints as "Wahr".
//
// Comparison: numbers numerically, texts by byte, a number against a text
// numerically when the text is numeric and otherwise as texts, Empty as 0
// against a number and as "" against a text. Null compares unordered: every
// comparison with it is false. Arithmetic promotes Integer -> Long -> Double
// on overflow (as a Variant does), keeps Currency exact, Date + number is a
// Date and Date - Date a Double; Null in, Null out.

#include "base/basic_types.h"
#include "base/format.h"
#include "base/numbers.h"

#include <compare>
#include <concepts>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace bau {

// The VarType numbers of the platform.
enum class VarType : int16_t {
    Empty = 0,
    Null = 1,
    Integer = 2,
    Long = 3,
    Single = 4,
    Double = 5,
    Currency = 6,
    Date = 7,
    String = 8,
    Error = 10,
    Boolean = 11,
    Variant = 12,
    Array = 8192,
};

struct VariantArray;

class Variant {
    struct NullTag {};
    struct DateTag {
        double value;
    };
    struct ErrorTag {
        int32_t code;
    };
    // Owns an array and copies it deeply.
    struct ArrayBox {
        std::unique_ptr<VariantArray> p;
        ArrayBox();
        ArrayBox(const ArrayBox& other);
        ArrayBox(ArrayBox&&) noexcept;
        ArrayBox& operator=(const ArrayBox& other);
        ArrayBox& operator=(ArrayBox&&) noexcept;
        ~ArrayBox();
    };
    enum : std::size_t { kEmpty, kNull, kInteger, kLong, kSingle, kDouble, kCurrency, kDate, kString, kError, kBool, kArray };
    using Storage = std::variant<std::monostate, NullTag, int16_t, int32_t, float, double, Currency, DateTag,
                                 std::string, ErrorTag, bool, ArrayBox>;

public:
    // The error code that marks an omitted optional argument.
    static constexpr int32_t kParamNotFound = static_cast<int32_t>(0x80020004u);

    Variant() = default;
    Variant(int16_t v) : v_(std::in_place_index<kInteger>, v) {}
    Variant(int32_t v) : v_(std::in_place_index<kLong>, v) {}
    Variant(float v) : v_(std::in_place_index<kSingle>, v) {}
    Variant(double v) : v_(std::in_place_index<kDouble>, v) {}
    Variant(Currency v) : v_(std::in_place_index<kCurrency>, v) {}
    Variant(bool v) : v_(std::in_place_index<kBool>, v) {}
    Variant(std::string v) : v_(std::in_place_index<kString>, std::move(v)) {}
    Variant(const char* v) : v_(std::in_place_index<kString>, v) {}
    Variant(std::string_view v) : v_(std::in_place_index<kString>, v) {}

    static Variant null();
    static Variant date(double value);
    static Variant missing();
    static Variant error(int32_t code);
    // An array of Empty elements: lb..ub, or lb1..ub1 by lb2..ub2.
    static Variant array(Long lb, Long ub);
    static Variant array(Long lb1, Long ub1, Long lb2, Long ub2);
    // A one-dimensional array of the given elements from lb.
    static Variant array(Long lb, std::vector<Variant> elements);

    // VarType: the type number; an array is 8192 + 12.
    int16_t varType() const;
    VarType type() const;
    bool isEmpty() const { return v_.index() == kEmpty; }
    bool isNull() const { return v_.index() == kNull; }
    bool isError() const { return v_.index() == kError; }
    bool isMissing() const;
    bool isArray() const { return v_.index() == kArray; }
    bool isString() const { return v_.index() == kString; }
    // Basic IsNumeric: numbers, Booleans, Empty and numeric texts.
    bool isNumeric() const;
    int32_t errorCode() const;

    double toDouble() const;
    Long toLong() const;
    Integer toInteger() const;
    Single toSingle() const;
    Currency toCurrency() const;
    bool toBool() const;
    std::string toString() const;
    // The date value (a Date as it is; numbers and numeric texts as numbers).
    double toDate() const;

    // Arrays (error 13 when not an array, 9 outside the bounds).
    int dimensions() const;
    Long lbound(int dimension = 1) const;
    Long ubound(int dimension = 1) const;
    Variant& at(Long i);
    const Variant& at(Long i) const;
    Variant& at(Long i, Long j);
    const Variant& at(Long i, Long j) const;

    friend std::partial_ordering operator<=>(const Variant& a, const Variant& b);
    friend bool operator==(const Variant& a, const Variant& b);
    friend Variant operator+(const Variant& a, const Variant& b);
    friend Variant operator-(const Variant& a, const Variant& b);
    friend Variant operator*(const Variant& a, const Variant& b);
    friend Variant operator/(const Variant& a, const Variant& b);
    friend Variant operator-(const Variant& a);

private:
    Storage v_;

    const VariantArray& arr() const;
    VariantArray& arr();
};

// Null & x is x; only Null & Null stays Null.
Variant Concat(const Variant& a, const Variant& b);

// The conversion functions for Variant arguments. They are templates so
// that a text literal still picks the text overload of base/numbers.h.
template <std::same_as<Variant> V> Integer CInt(const V& v) { return v.toInteger(); }
template <std::same_as<Variant> V> Long CLng(const V& v) { return v.toLong(); }
template <std::same_as<Variant> V> Single CSng(const V& v) { return v.toSingle(); }
template <std::same_as<Variant> V> Double CDbl(const V& v) { return v.toDouble(); }
template <std::same_as<Variant> V> Currency CCur(const V& v) { return v.toCurrency(); }
template <std::same_as<Variant> V> std::string CStr(const V& v) { return v.toString(); }
template <std::same_as<Variant> V> bool IsNumeric(const V& v) { return v.isNumeric(); }

// Format of a Variant: a Date with its pattern (the general date form for an
// empty pattern), numbers and numeric texts as numbers, any other text as it
// stands, Null as "", Empty as 0 (or "" with an empty pattern).
std::string formatVariant(const Variant& v, std::string_view pattern);
template <std::same_as<Variant> V> std::string Format(const V& v, std::string_view pattern = {}) {
    return formatVariant(v, pattern);
}

}  // namespace bau
