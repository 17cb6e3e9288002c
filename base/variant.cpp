// Variant: construction, type queries, conversions and arrays.

#include "base/variant.h"

#include "core/automation_error.h"
#include "base/strings.h"
#include "core/status.h"

#include <cmath>

namespace bau {

namespace {

[[noreturn]] void raiseNull() {
    // The platform's wording; the error numbers in core/status.h stop
    // before the Variant-only ones.
    throw AutomationError(err::kInvalidUseOfNull, "Laufzeit", errorText(err::kInvalidUseOfNull));
}
[[noreturn]] void raiseTypeMismatch() { raiseBasicError(err::kTypeMismatch); }
}  // namespace

// The factories set bounds and items together: items holds as many elements as the product of the
// extents, and offset relies on that. The type is complete only in this file, which is why the
// ArrayBox members are defined here.
struct VariantArray {
    std::vector<std::pair<Long, Long>> bounds;  // (lower, upper) per dimension
    std::vector<Variant> items;                 // first index varies fastest

    // Turns one index per dimension into a position in items. With bounds 1..3 and 0..1, index (2,
    // 1) gives 1 from the first dimension; the stride is then 3, so the second adds 1 * 3 and the
    // result is 4. A wrong number of indexes is error 9, like an index outside its bounds.
    std::size_t offset(const std::vector<Long>& index) const {
        if (index.size() != bounds.size()) raiseBasicError(err::kSubscript);
        std::size_t off = 0, stride = 1;
        for (std::size_t d = 0; d < bounds.size(); ++d) {
            const auto [lo, hi] = bounds[d];
            if (index[d] < lo || index[d] > hi) raiseBasicError(err::kSubscript);
            off += static_cast<std::size_t>(index[d] - lo) * stride;
            stride *= static_cast<std::size_t>(hi - lo + 1);
        }
        return off;
    }
};

Variant::ArrayBox::ArrayBox() : p(std::make_unique<VariantArray>()) {}
Variant::ArrayBox::ArrayBox(const ArrayBox& other) : p(std::make_unique<VariantArray>(*other.p)) {}
// A move leaves the source box without an array, so it may afterwards only be assigned to or
// destroyed.
Variant::ArrayBox::ArrayBox(ArrayBox&&) noexcept = default;
// The copy is complete before the old array is released, so self-assignment works and a copy that
// throws leaves the target unchanged.
Variant::ArrayBox& Variant::ArrayBox::operator=(const ArrayBox& other) {
    p = std::make_unique<VariantArray>(*other.p);
    return *this;
}
Variant::ArrayBox& Variant::ArrayBox::operator=(ArrayBox&&) noexcept = default;
Variant::ArrayBox::~ArrayBox() = default;

Variant Variant::null() {
    Variant v;
    v.v_.emplace<kNull>();
    return v;
}

Variant Variant::date(double value) {
    Variant v;
    v.v_.emplace<kDate>(DateTag{value});
    return v;
}

Variant Variant::missing() { return error(kParamNotFound); }

Variant Variant::error(int32_t code) {
    Variant v;
    v.v_.emplace<kError>(ErrorTag{code});
    return v;
}

namespace {
std::size_t extent(Long lb, Long ub) {
    // An upper bound below the lower one is the original's subscript error.
    if (ub < lb - 1) raiseBasicError(err::kSubscript);
    // The subtraction runs in 64 bits because the extent of wide bounds does not fit a Long:
    // -2000000000..2000000000 has 4000000001 elements. Bounds 1..0 give 0, an array without
    // elements.
    return static_cast<std::size_t>(static_cast<int64_t>(ub) - lb + 1);
}
}  // namespace

Variant Variant::array(Long lb, Long ub) {
    Variant v;
    VariantArray& a = *v.v_.emplace<kArray>().p;
    a.bounds = {{lb, ub}};
    a.items.resize(extent(lb, ub));
    return v;
}

Variant Variant::array(Long lb1, Long ub1, Long lb2, Long ub2) {
    Variant v;
    VariantArray& a = *v.v_.emplace<kArray>().p;
    a.bounds = {{lb1, ub1}, {lb2, ub2}};
    // Bounds 1..3 by 0..1 give 3 * 2 = 6 Empty elements; one dimension without elements makes the
    // whole array empty.
    a.items.resize(extent(lb1, ub1) * extent(lb2, ub2));
    return v;
}

Variant Variant::array(Long lb, std::vector<Variant> elements) {
    Variant v;
    VariantArray& a = *v.v_.emplace<kArray>().p;
    // Three elements from lower bound 0 get the bounds 0..2. An empty list gets 0..-1, so every
    // index then fails the bounds check.
    a.bounds = {{lb, static_cast<Long>(lb + static_cast<Long>(elements.size()) - 1)}};
    a.items = std::move(elements);
    return v;
}

VarType Variant::type() const {
    // The table is indexed by the storage alternative and must keep the order of Storage and its k
    // constants. A cast would not do, because the numbers part after String: Error is alternative
    // 9 but type number 10.
    static constexpr VarType kTypes[] = {VarType::Empty,  VarType::Null,     VarType::Integer, VarType::Long,
                                         VarType::Single, VarType::Double,   VarType::Currency, VarType::Date,
                                         VarType::String, VarType::Error,    VarType::Boolean, VarType::Array};
    return kTypes[v_.index()];
}

int16_t Variant::varType() const {
    if (isArray()) return static_cast<int16_t>(static_cast<int>(VarType::Array) + static_cast<int>(VarType::Variant));
    return static_cast<int16_t>(type());
}

bool Variant::isMissing() const { return isError() && std::get<kError>(v_).code == kParamNotFound; }

int32_t Variant::errorCode() const {
    if (!isError()) raiseTypeMismatch();
    return std::get<kError>(v_).code;
}

bool Variant::isNumeric() const {
    switch (v_.index()) {
    case kEmpty: case kInteger: case kLong: case kSingle: case kDouble: case kCurrency: case kBool: return true;
    case kString: return IsNumeric(std::get<kString>(v_));
    default: return false;
    }
}

// The common route of the numeric conversions: toLong, toInteger, toSingle, toCurrency, toBool and
// toDate fall back on it and so share its errors. Error values and arrays end in the default
// branch with error 13.
double Variant::toDouble() const {
    switch (v_.index()) {
    case kEmpty: return 0.0;
    case kNull: raiseNull();
    case kInteger: return std::get<kInteger>(v_);
    case kLong: return std::get<kLong>(v_);
    case kSingle: return std::get<kSingle>(v_);
    case kDouble: return std::get<kDouble>(v_);
    case kCurrency: return std::get<kCurrency>(v_).toDouble();
    case kDate: return std::get<kDate>(v_).value;
    case kString: return CDbl(std::get<kString>(v_));
    case kBool: return std::get<kBool>(v_) ? -1.0 : 0.0;
    default: raiseTypeMismatch();
    }
}

Long Variant::toLong() const {
    if (v_.index() == kInteger) return std::get<kInteger>(v_);
    if (v_.index() == kLong) return std::get<kLong>(v_);
    return CLng(toDouble());
}

// Only an Integer is returned directly. A Long goes through the range check of CInt, so 40000
// raises error 6.
Integer Variant::toInteger() const {
    if (v_.index() == kInteger) return std::get<kInteger>(v_);
    return CInt(toDouble());
}

Single Variant::toSingle() const { return CSng(toDouble()); }

Currency Variant::toCurrency() const {
    switch (v_.index()) {
    case kCurrency: return std::get<kCurrency>(v_);
    // These kinds are whole numbers that fit a Long, so they reach Currency without fractional
    // rounding; True becomes -1 and Empty 0.
    case kInteger: case kLong: case kBool: case kEmpty: return Currency::fromLong(toLong());
    default: return CCur(toDouble());
    }
}

// The German and English words are tried first, without regard to case or outer blanks. Any other
// text has to convert as a number: "0" is false, "abc" raises error 13.
bool Variant::toBool() const {
    if (v_.index() == kString) {
        const std::string t = UCase(Trim(std::get<kString>(v_)));
        if (t == "WAHR" || t == "TRUE") return true;
        if (t == "FALSCH" || t == "FALSE") return false;
    }
    return toDouble() != 0.0;
}

std::string Variant::toString() const {
    switch (v_.index()) {
    case kEmpty: return {};
    case kNull: raiseNull();
    case kInteger: return CStr(std::get<kInteger>(v_));
    case kLong: return CStr(std::get<kLong>(v_));
    case kSingle: return CStr(std::get<kSingle>(v_));
    case kDouble: return CStr(std::get<kDouble>(v_));
    case kCurrency: return CStr(std::get<kCurrency>(v_));
    case kDate: return dateText(std::get<kDate>(v_).value);
    case kString: return std::get<kString>(v_);
    case kError: return "Fehler " + std::to_string(std::get<kError>(v_).code);
    case kBool: return CStr(std::get<kBool>(v_));
    default: raiseTypeMismatch();
    }
}

double Variant::toDate() const { return toDouble(); }

const VariantArray& Variant::arr() const {
    if (!isArray()) raiseTypeMismatch();
    return *std::get<kArray>(v_).p;
}

VariantArray& Variant::arr() {
    if (!isArray()) raiseTypeMismatch();
    return *std::get<kArray>(v_).p;
}

int Variant::dimensions() const { return static_cast<int>(arr().bounds.size()); }

Long Variant::lbound(int dimension) const {
    const VariantArray& a = arr();
    // Dimensions count from 1. The test for less than 1 comes first so that the cast to an
    // unsigned type sees no negative number.
    if (dimension < 1 || static_cast<std::size_t>(dimension) > a.bounds.size()) raiseBasicError(err::kSubscript);
    return a.bounds[static_cast<std::size_t>(dimension - 1)].first;
}

Long Variant::ubound(int dimension) const {
    const VariantArray& a = arr();
    if (dimension < 1 || static_cast<std::size_t>(dimension) > a.bounds.size()) raiseBasicError(err::kSubscript);
    return a.bounds[static_cast<std::size_t>(dimension - 1)].second;
}

// The reference points into this Variant's own array, so assigning through it changes the element
// in place. It is valid until the Variant is given another value.
Variant& Variant::at(Long i) { return arr().items[arr().offset({i})]; }
const Variant& Variant::at(Long i) const { return arr().items[arr().offset({i})]; }
Variant& Variant::at(Long i, Long j) { return arr().items[arr().offset({i, j})]; }
const Variant& Variant::at(Long i, Long j) const { return arr().items[arr().offset({i, j})]; }

std::string formatVariant(const Variant& v, std::string_view pattern) {
    switch (v.type()) {
    case VarType::Null: return {};
    case VarType::Empty: return pattern.empty() ? std::string() : Format(0.0, pattern);
    case VarType::Date: return pattern.empty() ? v.toString() : Format(v.toDate(), pattern);
    case VarType::String:
        if (!v.isNumeric()) return v.toString();
        return pattern.empty() ? v.toString() : Format(v.toDouble(), pattern);
    default:
        if (pattern.empty()) return v.toString();
        // With a pattern, a Boolean is formatted as its number, -1 or 0, and an Error value raises
        // error 13; without one, both appear as their toString text.
        return Format(v.toDouble(), pattern);
    }
}

}  // namespace bau
