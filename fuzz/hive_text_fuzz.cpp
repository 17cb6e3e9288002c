// Fuzz target of the hive text reader (platform/registry/hive_text.h): any
// bytes are read or refused without harm, and a hive that was read writes
// out as a text that reads back to the same tree.

#include "core/apartment.h"
#include "platform/registry/hive_text.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace bau;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    reg::HiveTree tree;
    if (reg::parseHive(text, tree)) {
        const std::string written = reg::formatHive(tree, "HKEY_CURRENT_USER");
        reg::HiveTree again;
        if (!reg::parseHive(written, again)) std::abort();  // the writer's text is unreadable
        if (reg::formatHive(again, "HKEY_CURRENT_USER") != written) std::abort();  // the tree changed
    }
    Apartment::reset();
    return 0;
}
