#pragma once
// Server paths to operating-system paths. A server path is Windows-1252 with
// "\" or "/" between folders; the system's names are UTF-8. Names compare
// without regard to letter case, as on the server's original file systems.

#include "core/status.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace bau {

// Windows-1252 upper case of one byte (ASCII and the accented letters).
bool equalsIgnoringCase(std::string_view a, std::string_view b);
// "*" matches any run of characters, "?" one character; "*.*" matches every
// name. Letter case is ignored.
bool matchesWildcard(std::string_view name, std::string_view pattern);

struct ResolvedPath {
    std::string os;       // UTF-8, absolute
    bool exists = false;  // false: the last component is new (its folder exists)
    // What the resolution's own look at the whole path found, when it made
    // one (not when the name came from listing its folder): a caller that
    // wants only the kind or the length needs no second look.
    bool measured = false;
    bool folder = false;
    int64_t size = 0;
    // Resolved without a look at the whole path (`Look::none`): `exists` is
    // what the name should be, for a caller that opens it at once and
    // resolves with a look should that open fail.
    bool unlooked = false;
};

// Whether the resolution looks at the whole path it resolves to. Without
// a look it still walks (and lists) where no kept variant and no exact
// name gives the path. `fresh`: the last name is one just drawn with an
// unguessable tag, for a file to be made exclusively; it is taken as given
// and not looked for in other letters (its folders are resolved as ever),
// so making it never lists its folder.
enum class Look { whole, none, fresh };

// Whether a name holds "?" or "*": Windows gives no file such a name, and
// the server makes and opens none (a wildcard pattern is matched against a
// listing, never opened), so a "?" put for a character Windows-1252 lacks
// never names another file.
bool holdsWildcard(std::string_view name);

// Resolves `serverPath` against the folder `cwdOs` (an absolute UTF-8 path).
// A component missing under its exact name is matched case-insensitively; a
// missing last component keeps the name as given. A missing folder on the
// way fails with 76; an empty path with 75; a name holding "?" or "*", and
// a relative path in a folder Windows-1252 cannot spell (or that holds
// either), with 64, the latter naming the folder and the character. A
// folder's case variant found so is kept for the apartment and taken
// without listing its parent again while that folder is as listed
// (platform/fs/case_variants.h).
Status resolvePath(const std::string& cwdOs, std::string_view serverPath, ResolvedPath& out,
                   Look look = Look::whole);

// The last name of a server path ("a\\b/C.TXT" → "C.TXT").
std::string lastComponent(std::string_view serverPath);

// The last component of an OS path and the folder before it.
std::string folderOf(const std::string& osPath);
std::string nameOf(const std::string& osPath);

}  // namespace bau
