#pragma once
// The message step of the formula interpreter: after every opcode a status
// of 1 or more (but not 99) is written into the message buffer with the
// working copy, and the buffer is shown in one box unless the interpreter is
// quiet or collecting. In collect mode the buffer stops growing a little
// past 500 characters and ends with "...".
//
// The message texts 14415 to 14515 are in data/texte.txt; status 23 (a
// partial result of 1E15 or more, which has no number text) shows text
// 14510. A status reported through this step keeps quiet mode: a caller that
// set it sees nothing.

#include "calc/formula_command.h"

#include <cstdint>
#include <string>

namespace bau {

// The text number of a status code, 0 for a code without text.
int32_t formelMeldungsText(int16_t status);

void formelMelden(FormelVariablenTabelle& t, const std::string& arbeit, const std::string& name, int16_t nachkomma,
                  int16_t status);

}  // namespace bau
