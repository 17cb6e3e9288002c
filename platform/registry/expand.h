#pragma once
// Expansion of REG_EXPAND_SZ texts: every "%NAME%" whose NAME is set in the
// environment becomes its value (in Windows-1252). Names are found as
// Windows finds them, without regard to case when no exact match exists. A
// "%" that does not open a known name stays as it is, and the search goes on
// from the character after it ("%A%B%" with only B set gives "%A" and B's
// value).

#include <string>
#include <string_view>

namespace bau {

std::string expandEnvironment(std::string_view text);

}  // namespace bau
