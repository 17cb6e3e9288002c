// Fuzz target of the text service's table reader
// (platform/textservice/text_table.h): any bytes give a table, every number
// in it finds its text, and no text holds a line break.

#include "core/apartment.h"
#include "platform/textservice/text_table.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace bau;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const TextTable table = parseTextTable(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const auto& [number, text] : table.texts) {
        if (table.find(number) != &text) std::abort();
        if (text.find('\n') != std::string::npos) std::abort();
    }
    Apartment::reset();
    return 0;
}
