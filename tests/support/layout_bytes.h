#pragma once
// Records written down the way the stored layouts read: "a-b X" items (or
// "a X" for one byte) separated by ";", positions 1-based, covering the
// record from 1 to its length without gap or overlap. X is T (blanks), N or
// 0 (NUL bytes: zero numbers, NUL fillers), M (Integers -1) or =c (the
// letter c); any other letter goes to `more`, which gives the byte of that
// item at its i-th byte (0-based), record position p (1-based), or nothing
// for a letter it does not know either. Unknown letters, gaps, overlaps and
// a short cover fail the test.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace bau::test {

using MoreLetters = std::function<std::optional<char>(const std::string& what, std::size_t i, std::size_t p)>;

std::string layoutBytes(std::size_t length, const std::string& spec, const MoreLetters& more = {});

}  // namespace bau::test
