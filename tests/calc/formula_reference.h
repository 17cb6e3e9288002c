#pragma once
// A slow, literal form of the formula evaluator's text rewriting, phase by
// phase and position by position (1-based), kept only to check the
// evaluator against. It follows the evaluator's rules for partial results
// without number text and for names right of an operator.

#include <cstdint>
#include <string>
#include <vector>

namespace bau::test {

void referenzRechnen(const std::string& text, double& ergebnis, int16_t& status);

// The substitution of variables and constants, written down literally: each
// name found is replaced in the whole text where it stands.
void referenzEinsetzen(std::string& text, const std::vector<std::string>& namen, const std::vector<double>& werte,
                       int16_t& status);

}  // namespace bau::test
