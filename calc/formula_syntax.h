#pragma once
// `FormelSyntaxPruefen`: normalises a formula line in place (comment cut,
// remarks blanked, "," as decimal point, square and curly brackets as round
// ones, letters in upper case) and sets a status for each syntax fault it
// finds; the last finding wins.

#include <cstdint>
#include <string>
#include <string_view>

namespace bau {

void FormelSyntaxPruefen(std::string& text, int16_t& status);

// The lower-case and upper-case umlaut pairs that formula lines upper-case
// besides a to z: o, u and a umlaut (sharp s stays).
inline constexpr std::string_view kFormelUmlautPaare = "\xF6\xD6\xFC\xDC\xE4\xC4";

// Syntax codes.
namespace formel {
inline constexpr int16_t kPaar = 10;            // "+/", "*/", "//" and the like
inline constexpr int16_t kBemerkungOffen = 17;  // an apostrophe without its partner
inline constexpr int16_t kOperatorAmEnde = 19;  // operator at the end or before ")"
inline constexpr int16_t kZweiPunkte = 20;      // two points in one number
inline constexpr int16_t kPunktAllein = 21;     // a point between operators
}  // namespace formel

}  // namespace bau
