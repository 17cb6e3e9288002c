#pragma once
// The Basic value types as the stored files and the conversions know them:
// Integer 16 bits, Long 32 bits, Single and Double IEEE, Currency a 64-bit
// count of 1/10000 (four fixed decimals, no binary rounding). Currency
// arithmetic that leaves its range raises error 6 (overflow) like the
// original's run time did.

#include <compare>
#include <cstdint>
#include <string>

namespace bau {

using Integer = int16_t;
using Long = int32_t;
using Single = float;
using Double = double;

// Raises AutomationError(6) "Überlauf"; defined with the conversions.
[[noreturn]] void raiseOverflow();
// Raises AutomationError(number) with the platform's wording of the number.
[[noreturn]] void raiseBasicError(int32_t number);

class Currency {
public:
    static constexpr int64_t kScale = 10000;

    constexpr Currency() = default;
    // The value count / 10000.
    static constexpr Currency fromCount(int64_t count) {
        Currency c;
        c.count_ = count;
        return c;
    }
    // A whole number of currency units (error 6 beyond the range).
    static Currency fromLong(int64_t units) {
        int64_t c = 0;
        if (__builtin_mul_overflow(units, kScale, &c)) raiseOverflow();
        return fromCount(c);
    }

    constexpr int64_t count() const { return count_; }
    double toDouble() const { return static_cast<double>(count_) / kScale; }

    Currency operator-() const {
        if (count_ == INT64_MIN) raiseOverflow();
        return fromCount(-count_);
    }
    friend Currency operator+(Currency a, Currency b) {
        int64_t c = 0;
        if (__builtin_add_overflow(a.count_, b.count_, &c)) raiseOverflow();
        return fromCount(c);
    }
    friend Currency operator-(Currency a, Currency b) {
        int64_t c = 0;
        if (__builtin_sub_overflow(a.count_, b.count_, &c)) raiseOverflow();
        return fromCount(c);
    }
    // The exact product rounded to 1/10000, halves to even.
    friend Currency operator*(Currency a, Currency b);
    // Division gives a Double, as in Basic.
    friend double operator/(Currency a, Currency b);

    Currency& operator+=(Currency b) { return *this = *this + b; }
    Currency& operator-=(Currency b) { return *this = *this - b; }

    friend constexpr auto operator<=>(Currency, Currency) = default;
    friend constexpr bool operator==(Currency, Currency) = default;

private:
    int64_t count_ = 0;
};

}  // namespace bau
