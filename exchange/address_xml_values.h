#pragma once
// The value conventions of the address exchange file: how the export writes
// a field's value as element text and how the import reads it back.
//
// - Numbers are written without grouping, Doubles with the locale's
//   decimal sign; reading takes "," and "." both as the decimal sign, so a
//   file keeps its percentages between systems of either setting.
// - A number text that is none (an empty one included) raises 13, one too
//   large for its field 6, both to the caller of the run.
// - Match codes: 1 to 10 characters of the 68-character alphabet after
//   upper-casing and trimming; anything else is invalid.

#include <cstdint>
#include <string>
#include <string_view>

namespace bau::adrxml {

inline constexpr char kTitelImport[] = "XML Import von Adressdaten";
inline constexpr char kTitelExport[] = "XML Export von Adressdaten";
inline constexpr char kTrenner[] = "</>";
inline constexpr char kVorlage[] = "Tevo_Orbitex_V4_Adressen.xml";
inline constexpr char kQuelleImport[] = "ADRV3Cls:XML_Import";
inline constexpr char kQuelleExport[] = "ADRV3Cls:XML_Export";

// The number a text holds: blanks around it, an optional sign, digits with
// at most one decimal sign ("," or "."), an optional exponent. Error 13
// (source `quelle`) for anything else.
double readNumber(std::string_view text, const char* quelle);
// Rounded to the field (halves to even); error 6 outside its range.
int16_t readInteger(std::string_view text, const char* quelle);
int32_t readLong(std::string_view text, const char* quelle);

// Flags: empty, "0" and "FALSE" (any case, blanks around) give 0, all else 1.
int16_t readFlag(std::string_view text);
// "0", "1" or "2" (blanks around) give that kind; anything else 0.
int16_t readAdressArt(std::string_view text);

// The match-code rule over one "MATCH" text: `nr` (10 characters) takes
// the code when the text is valid, is blanked when the text has 1 to 10
// characters and is not, and is left as it is when the text is empty or
// longer than 10.
void applyMatch(const std::string& raw, std::string& nr);

// A Double as the export writes it (the locale's decimal sign, no grouping).
std::string doubleText(double v);

// A value as the export writes it: the trailing blanks removed.
std::string valueText(std::string_view v);

}  // namespace bau::adrxml
