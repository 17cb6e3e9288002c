#pragma once
// Expansion of REG_EXPAND_SZ texts: every "%NAME%" whose NAME is set in the
// environment becomes its value (in Windows-1252). Names are found as
// Windows finds them, without regard to case when no exact match exists. A
// "%" that does not open a known name stays as it is, and the search goes on
// from the character after it ("%A%B%" with only B set gives "%A" and B's
// value). A value that Windows-1252 cannot spell is not put in with "?"
// for its character, which would name another folder: the text is then
// not expanded at all, and the refusal says which name and character.

#include <string>
#include <string_view>

namespace bau {

struct Expansion {
    std::string text;     // the expanded text; "" when refused
    std::string refusal;  // the name, its value as far as it can be written and the character; "" when expanded
};

Expansion expandEnvironment(std::string_view text);

}  // namespace bau
