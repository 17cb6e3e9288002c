#pragma once
// A fixed-length text field of an in-memory line or row (the counterpart of
// a text field in a record): always exactly N bytes of Windows-1252,
// blank-padded and cut on assignment, returned untrimmed. A new field holds
// N NUL characters, as a freshly dimensioned table does; rows rely on that
// (a row still filled with NUL characters sorts below blanks).

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace bau {

template <std::size_t N>
class FixedText {
public:
    static constexpr std::size_t kWidth = N;

    constexpr FixedText() { bytes_.fill('\0'); }

    // A field of N copies of one character (blanks, NULs).
    static constexpr FixedText filled(char c) {
        FixedText t;
        t.bytes_.fill(c);
        return t;
    }

    // Left-aligned assignment: blank-padded to N, cut when longer.
    constexpr void assign(std::string_view v) {
        std::size_t n = std::min(v.size(), N);
        std::copy_n(v.begin(), n, bytes_.begin());
        std::fill(bytes_.begin() + static_cast<std::ptrdiff_t>(n), bytes_.end(), ' ');
    }
    constexpr void fill(char c) { bytes_.fill(c); }

    std::string_view view() const { return std::string_view(bytes_.data(), N); }
    std::string str() const { return std::string(bytes_.data(), N); }

    constexpr bool operator==(const FixedText&) const = default;

private:
    std::array<char, N> bytes_;
};

}  // namespace bau
