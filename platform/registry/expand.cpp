/*
 * Copies a text from left to right and puts environment values in place of the names between
 * percent signs. lookup returns a value as the system holds it, and expandEnvironment checks it
 * before converting and appending it. Values are not scanned again, so a percent sign inside one
 * stays.
 */
#include "platform/registry/expand.h"

#include "platform/codepage/codepage.h"
#include "platform/codepage/unspellable.h"
#include "platform/registry/hive_tree.h"

#include <cstdlib>
#include <optional>
#include <unistd.h>

namespace bau {

namespace {

// The environment value of `name` (Windows-1252 in, the operating
// system's text out).
std::optional<std::string> lookup(std::string_view name) {
    const std::string osName = cp1252ToUtf8(name);
    if (const char* value = std::getenv(osName.c_str())) return std::string(value);
    // Reached only without an exact match; the first entry whose name matches wins.
    for (char** entry = environ; entry && *entry; ++entry) {
        std::string_view item(*entry);
        std::size_t eq = item.find('=');
        if (eq == std::string_view::npos) continue;
        if (reg::sameName(utf8ToCp1252(item.substr(0, eq)), name)) return std::string(item.substr(eq + 1));
    }
    return std::nullopt;
}

}  // namespace

Expansion expandEnvironment(std::string_view text) {
    Expansion out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '%') {
            std::size_t close = text.find('%', i + 1);
            // An empty name is no reference: in "%%A%" the first sign is copied and the second
            // opens A.
            if (close != std::string_view::npos && close > i + 1) {
                const std::string_view name = text.substr(i + 1, close - i - 1);
                if (auto value = lookup(name)) {
                    if (const auto found = firstUnspellable(*value))
                        return {{}, unspellableText(std::string(name), *value, *found)};
                    out.text += utf8ToCp1252(*value);
                    i = close + 1;
                    continue;
                }
            }
        }
        out.text += text[i++];
    }
    return out;
}

}  // namespace bau
