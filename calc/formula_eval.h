#pragma once
// `FormelRechnen`: the value of one formula expression of the free-formula
// interpreter.
//
// The value is defined by a rewriting of the text (each partial result is
// turned into its number text and put back in place of its operation), so
// every partial result is rounded to 15 significant digits and the quirks of
// that rewriting are part of the result. Two ways compute it:
// - formula_fast.cpp reads a well-formed expression (numbers, operators,
//   brackets, the functions and constants) once into tokens and computes the
//   operations in the rewriting's order, rounding each partial result;
// - formula_rewrite.cpp rewrites the text step by step; it takes every text
//   the fast way does not read, and the rare sign runs it does not model.
// Both give the same value, status and partial results for every text.
//
// Status codes are only ever set, never cleared (the caller passes 0, or -1
// after a substitution). A value out of the Double range raises the run-time
// error 6 to the caller.

#include <cstdint>
#include <string>
#include <string_view>

namespace bau {

// Status codes of the evaluator.
namespace formel {
inline constexpr int16_t kNameVorOperand = 2;    // a letter before an operand
inline constexpr int16_t kZeichen = 3;           // a forbidden character
inline constexpr int16_t kKlammern = 11;         // brackets that do not match, or empty
inline constexpr int16_t kLogarithmus = 12;
inline constexpr int16_t kWurzel = 13;           // root or power of a negative value
inline constexpr int16_t kOperatorVorne = 14;    // "^", "*" or "/" at the start
inline constexpr int16_t kDivisionNull = 15;
inline constexpr int16_t kKlammerNachbar = 16;   // a bracket next to a number
inline constexpr int16_t kBereich = 18;          // ARCSIN, ARCCOS, COT outside their domain
inline constexpr int16_t kFunktionOhneKlammer = 22;
// A partial result of magnitude 1E15 or more: it has no number text, so it
// cannot stand in the expression; the evaluation ends with 0.
inline constexpr int16_t kZuGross = 23;

// Texts are at most this long (positions are 16-bit); a longer one raises 6.
inline constexpr std::size_t kMaxLaenge = 32767;
// Bracket levels beyond this many report kKlammern instead of recursing on.
inline constexpr int kMaxTiefe = 1000;
}  // namespace formel

void FormelRechnen(const std::string& text, double& ergebnis, int16_t& status);

// The two ways, for the tests and the benchmark. The fast way returns false,
// touching nothing, for a text it does not read.
bool formelRechnenSchnell(std::string_view text, double& ergebnis, int16_t& status);
void formelRechnenUmschreibend(std::string_view text, double& ergebnis, int16_t& status, int tiefe = 0);

}  // namespace bau
