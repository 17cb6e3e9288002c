#pragma once
// Bit strings: texts whose bytes carry flags (a field of a record). Bit n
// (from 0) lies in character n \ 8 + 1 with the weight 2^(7 - n mod 8), so
// bit 0 is the most significant bit of the first character.
//
// The callers size their bit strings (fixed record fields); a bit beyond the
// end, or a negative bit number, raises error 9 and leaves the text as it
// was, so a flag can never be written past its field.

#include <cstdint>
#include <string>
#include <string_view>

namespace bau::util {

// -1 when bit n is set, 0 when it is clear.
int16_t GetBit(std::string_view bits, int32_t n);

// Sets bit n when value is not 0, clears it when value is 0, in place.
void SetBit(std::string& bits, int32_t n, int32_t value);

}  // namespace bau::util
