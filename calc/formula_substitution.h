#pragma once
// Variable substitution and annotation of formula lines.
//
// `VariablenEinsetzen` turns a normalised expression into one the evaluator
// computes: every variable name becomes the number text of its value (the
// formula variables first, then the loaded global variables by their names
// in upper case), every constant name its number. `FormelMitWerten` gives
// the readable form of a line with values in place of names, optionally with
// each changed part as written behind it in apostrophes. `KommentarAbtrennen`
// splits a line into formula and comment.

#include <cstdint>
#include <string>
#include <vector>

namespace bau {

// Status: -1 when a variable was replaced, 2 when a name is no variable (the
// text then keeps the replacements made so far), 23 when a value has no
// number text; unchanged otherwise.
void VariablenEinsetzen(std::string& text, const std::vector<std::string>& namen,
                        const std::vector<double>& werte, int16_t& status);

// Replaces each constant name from left to right up to the first one behind
// an odd count of double quotes; the AR of an ARC name stays. Each name is
// one pass over the text.
void formelKonstantenErsetzen(std::string& text);

// `bemerkungen` 0 = off.
void FormelMitWerten(std::string& zeile, const std::vector<std::string>& namen, const std::vector<double>& werte,
                     int16_t& status, int16_t bemerkungen);

void KommentarAbtrennen(const std::string& zeile, std::string& formel, std::string& kommentar);

}  // namespace bau
