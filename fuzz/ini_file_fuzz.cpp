// Fuzz target of the INI reader (base/ini_file.h): any file gives a value
// that fits the profile buffer, and the typed read gives a value or the
// overflow error, nothing else.

#include "base/ini_file.h"
#include "core/apartment.h"
#include "core/automation_error.h"
#include "fuzz/fuzz_file.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace bau;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::InputFile file(data, size);
    // Look up the first section and key the input names, and fixed ones.
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::size_t open = text.find('[');
    const std::size_t close = open == std::string::npos ? open : text.find(']', open);
    const std::string section = close == std::string::npos ? "Allgemein" : text.substr(open + 1, close - open - 1);
    const std::size_t eq = close == std::string::npos ? close : text.find('=', close);
    const std::size_t lineStart = eq == std::string::npos ? eq : text.rfind('\n', eq);
    const std::string key = eq == std::string::npos || lineStart == std::string::npos || lineStart < close
                                ? std::string("Pfad")
                                : text.substr(lineStart + 1, eq - lineStart - 1);

    for (const std::string& s : {section, std::string("Allgemein")}) {
        const std::string value = GetPrivateProfileString(s, key, "  Vorgabe  ", kProfileBuffer, file.path());
        if (value.size() > kProfileBuffer - 1) std::abort();
        for (const char* type : {"I", "L", "S", "D", "T"}) {
            try {
                (void)INI_GetValue(s, key, "7", file.path(), Variant(std::string(type)));
            } catch (const AutomationError& e) {
                if (e.number() != 6) std::abort();  // only a number too large for its type
            }
        }
    }
    Apartment::reset();
    return 0;
}
