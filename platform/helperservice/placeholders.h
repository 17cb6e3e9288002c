#pragma once
// Text routines of the helper service that the text service shares: every
// occurrence of a text replaced, and numbered placeholders "{1}", "{2}" ...
// filled from a list of values. Both work on Windows-1252 bytes.

#include <string>
#include <string_view>
#include <vector>

namespace bau {

// The text with every occurrence of search replaced, scanning left to right
// without rescanning inserted text. An empty search leaves the text as it is.
std::string replaceAll(std::string_view text, std::string_view search, std::string_view replacement);

// The template with "{n}" replaced by values[n - 1] in one pass, so a value
// that itself contains "{2}" is not filled again. A placeholder whose number
// has no value, and any other brace, stays as written.
std::string fillPlaceholders(std::string_view tmpl, const std::vector<std::string>& values);

}  // namespace bau
