#pragma once
// Operating-system texts that Windows-1252 cannot spell. utf8ToCp1252 puts
// "?" in place of such a character, and a path so written names another
// folder, or one that is not there: a file would be looked for, made or
// written where nobody finds it again. A path from outside the server (a
// variable of the environment, the login home) is therefore taken only
// when Windows-1252 spells it whole, and otherwise refused with a text
// that names it.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace bau {

// The first character of a UTF-8 text that has no Windows-1252 form.
struct Unspellable {
    std::size_t at = 0;     // its byte offset
    std::string character;  // "U+0142", or "das Byte 0xE4 (kein UTF-8)" for a byte that starts no character
};
std::optional<Unspellable> firstUnspellable(std::string_view utf8);

// The Windows-1252 form of a UTF-8 text when it has one.
std::optional<std::string> cp1252Form(std::string_view utf8);

// The text that refuses `utf8`, named by `whose` (a variable, "BAUSERVER_HOME"):
// whose, "nennt einen Pfad, den Windows-1252 nicht schreiben kann: nach",
// the path as far as it can be written, in quotes, "kommt" and the
// character. Windows-1252.
std::string unspellableText(std::string_view whose, std::string_view utf8, const Unspellable& found);

}  // namespace bau
