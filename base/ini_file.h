#pragma once
// Windows-style INI files, read the way the platform's profile routines read
// them: "[Section]" lines open a section, "Key=Value" lines inside give
// values, lines starting with ";" are comments. Section and key names
// compare case-insensitively (Windows-1252 letters) after trimming blanks
// and tabs; the first matching section and, inside it, the first matching
// key win. A value is trimmed of blanks and tabs, and one pair of matching
// enclosing quotes (" or ') is removed. Files are Windows-1252 text with
// CR LF or LF line ends; a leading UTF-8 byte-order mark is skipped.
//
// The reader only ever reads: nothing here writes an INI file.

#include "base/variant.h"

#include <cstddef>
#include <string>

namespace bau {

// The profile buffer of the server's callers: 255 characters including the
// terminating NUL, so a value is cut to 254.
inline constexpr std::size_t kProfileBuffer = 255;

// The value of `key` in `section` of the file, cut to `bufferSize` - 1
// characters; when the file, the section or the key is absent, the default
// with its trailing blanks removed, cut the same way.
std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue, std::size_t bufferSize,
                                    const std::string& fileName);

// A typed read of an INI value: the profile value (or the default), trimmed
// of blanks and NULs at both ends, converted by the type letter: "I" Integer,
// "L" Long, "S" Single, "D" Double (in the user's number notation), any
// other letter -- or none -- the text. A value that is empty or no number
// under a numeric letter reads as the default converted the same way, and
// as 0 when the default is no number either; a number too large for its
// type still raises the overflow error.
Variant INI_GetValue(const std::string& Sektion, const std::string& Schluessel, const std::string& Vorgabe,
                     const std::string& IniDatei, const Variant& Typ = Variant::missing());

}  // namespace bau
