#pragma once
// A slow, literal transcription of the formula evaluator's text rewriting,
// step by step and position by position (1-based, as written down for the
// system), kept only to check the evaluator against. The mended behaviours
// are marked "mended" and follow the evaluator.

#include <cstdint>
#include <string>

namespace bau::test {

void referenzRechnen(const std::string& text, double& ergebnis, int16_t& status);

}  // namespace bau::test
