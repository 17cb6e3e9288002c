#pragma once
// The legends' literal texts that hold letters beyond ASCII, in one place
// and as Windows-1252 bytes, so the drawing code holds none.

namespace bau::legenden::literal {

inline constexpr const char* kLegOeNErr = "Leg_\xD6NErr";              // "Leg_ÖNErr"
inline constexpr const char* kSchaetzpreis1 = "Sch\xE4tzpreis 1";      // "Schätzpreis 1"
inline constexpr const char* kSchaetzpreis2 = "Sch\xE4tzpreis 2";      // "Schätzpreis 2"
inline constexpr const char* kSchaetzpreisMinus1 = "Sch\xE4tzpreis-1";  // "Schätzpreis-1"
inline constexpr const char* kSchaetzpreisMinus2 = "Sch\xE4tzpreis-2";  // "Schätzpreis-2"
inline constexpr const char* kGroesse = "Gr\xF6\xDF" "e";              // "Größe"
// The sample whose height is one text line of the price comparison heading.
inline constexpr const char* kZeilenhoeheProbe = "g\xC4";  // "gÄ"

}  // namespace bau::legenden::literal
