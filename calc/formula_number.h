#pragma once
// Numbers inside formula texts of the free-formula interpreter.
//
// A formula text holds numbers only in plain decimal form: "." as decimal
// point, at most 15 significant digits, no exponent, no thousands separator,
// no "0" before the point below 1 (".5"), and values below 0.0001 written out
// with leading zeros ("0.00001"). Every partial result of an evaluation is
// rounded to that form, so the value of a formula is the value of its texts.

#include <cstdint>
#include <string>
#include <string_view>

namespace bau {

// Magnitude from which a value has no number text.
inline constexpr double kFormelZahlGrenze = 1e15;

// The number text of a value; the empty text (and the warning box of the
// formula interpreter) when its rounded magnitude is 1E15 or more.
std::string ZahlOhneExponent(const double& wert);

// The same text without the box: `zuGross` tells that the value has no text.
std::string formelZahlText(double wert, bool& zuGross);

// The value of the number text of a value (the value rounded to 15
// significant digits), for a value whose rounded magnitude is below 1E15.
// Sets `zuGross` instead when it is 1E15 or more.
double formelZahlWert(double wert, bool& zuGross);

// The leading number of a text: an optional sign, digits with at most one
// ".", optionally D or E (capitals only) with an optional sign and digits;
// blanks are passed
// over; no number reads as 0. A number beyond the Double range raises the
// run-time error 6.
double formelLeadingNumber(std::string_view text);

// True when the text equals the number text of its leading number, or that
// text with "+" in front ("7", "+7"; not "7.0" or "0.5").
bool formelIstZahl(std::string_view text);

// The letters of formula names: A to Z, the upper-case umlauts and sharp s.
bool formelBuchstabe(char c);

}  // namespace bau
