/*
 * Cuts texts to fixed widths, lays stored chunks over template records and offers two ways to
 * fail: raiseSubscript throws to the caller, while reportReadOnly reports the error and returns.
 */
#include "addresses/engine_support.h"

#include "base/error_object.h"
#include "core/automation_error.h"
#include "core/status.h"

namespace bau {

std::string fitted(std::string_view text, std::size_t width) {
    std::string s(text.substr(0, width));
    s.resize(width, ' ');
    return s;
}

void raiseSubscript(const char* member) {
    throw AutomationError(err::kSubscript, std::string("ADRV3Cls:") + member, errorText(err::kSubscript));
}

void reportReadOnly(const std::string& source) {
    FehlerMelden(err::kPermissionDenied, source, errorText(err::kPermissionDenied));
}

Record entryOver(Record entry, std::string chunk, std::span<const LayoutField> fields) {
    chunk.resize(entry.length(), '\0');
    for (const LayoutField& f : fields) {
        if (f.type == FieldType::Filler) continue;
        // Field positions count from 1 and string offsets from 0: a field at position 11 with
        // width 4 covers bytes 10 to 13, in the chunk and in the entry.
        const auto at = std::size_t(f.field.pos - 1), width = std::size_t(f.field.width);
        entry.bytes().replace(at, width, chunk, at, width);
    }
    return entry;
}

}  // namespace bau
