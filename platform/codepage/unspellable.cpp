/*
 * Tells whether a UTF-8 text can be written in Windows-1252 and words the refusal when it cannot.
 * firstUnspellable and cp1252Form apply the same two tests, the length from decodeUtf8 and the
 * mapped flag, so cp1252Form gives nullopt exactly when firstUnspellable finds something.
 */
#include "platform/codepage/unspellable.h"

#include "platform/codepage/codepage.h"

#include <cstdio>

namespace bau {

std::optional<Unspellable> firstUnspellable(std::string_view utf8) {
    char name[32];
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t cp = 0;
        const std::size_t len = decodeUtf8(utf8, i, cp);
        if (len == 0) {
            const unsigned byte = static_cast<unsigned char>(utf8[i]);
            std::snprintf(name, sizeof name, "das Byte 0x%02X (kein UTF-8)", byte);
            return Unspellable{i, name};
        }
        bool mapped = false;
        (void)unicodeToCp1252(cp, &mapped);
        if (!mapped) {
            std::snprintf(name, sizeof name, "U+%04X", unsigned(cp));
            return Unspellable{i, name};
        }
        i += len;
    }
    return std::nullopt;
}

std::optional<std::string> cp1252Form(std::string_view utf8) {
    // One pass: listings ask this of every name in a folder.
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t cp = 0;
        const std::size_t len = decodeUtf8(utf8, i, cp);
        bool mapped = false;
        const unsigned char c = len == 0 ? 0 : unicodeToCp1252(cp, &mapped);
        // mapped is still false when len is 0, so this test also stops at a malformed byte.
        if (!mapped) return std::nullopt;
        out += static_cast<char>(c);
        i += len;
    }
    return out;
}

// found must come from the same utf8: all before found.at is then spellable, and the quoted part
// contains no substituted '?'.
std::string unspellableText(std::string_view whose, std::string_view utf8, const Unspellable& found) {
    return std::string(whose) + " nennt einen Pfad, den Windows-1252 nicht schreiben kann: nach \"" +
           utf8ToCp1252(utf8.substr(0, found.at)) + "\" kommt " + found.character;
}

}  // namespace bau
