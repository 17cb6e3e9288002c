/*
 * Reads and writes single flags in a byte string. Both operations get byte index and mask from one
 * checked helper, which throws before anything is changed.
 */
#include "platform/utility/bits.h"

#include "core/automation_error.h"
#include "core/status.h"

namespace bau::util {

namespace {
struct BitPlace {
    std::size_t index;
    unsigned char mask;
};

BitPlace place(std::size_t size, int32_t n, const char* operation) {
    // The sign is tested on its own because -3 / 8 is 0 and would pass as the first byte.
    if (n < 0 || static_cast<std::size_t>(n / 8) >= size)
        throw AutomationError(err::kSubscript, operation, errorText(err::kSubscript));
    // Bit 10 gives index 1 and mask 0x80 >> 2 = 0x20.
    return {static_cast<std::size_t>(n / 8), static_cast<unsigned char>(0x80u >> (n % 8))};
}
}  // namespace

int16_t GetBit(std::string_view bits, int32_t n) {
    BitPlace p = place(bits.size(), n, "GetBit");
    return (static_cast<unsigned char>(bits[p.index]) & p.mask) ? -1 : 0;
}

void SetBit(std::string& bits, int32_t n, int32_t value) {
    BitPlace p = place(bits.size(), n, "SetBit");
    unsigned char c = static_cast<unsigned char>(bits[p.index]);
    c = value ? static_cast<unsigned char>(c | p.mask) : static_cast<unsigned char>(c & ~p.mask);
    bits[p.index] = static_cast<char>(c);
}

}  // namespace bau::util
