#pragma once
// File tests and truncation of the utility library. Paths are server paths
// (Windows-1252); no wildcards are interpreted.

#include "core/status.h"

#include <cstdint>
#include <string_view>

namespace bau::util {

// Whether a file (not a folder) of that path exists.
bool Exist(std::string_view path);

// The file's size in bytes; 0 when it does not exist or is a folder.
int64_t FileSize(std::string_view path);

// Cuts the file to `length` bytes. A file already that short stays as it is
// (nothing is appended). Errors: 5 for a negative length, 53 for a missing
// file, 70 when the system refuses, 75 otherwise.
Status ClipFile(std::string_view path, int64_t length);

}  // namespace bau::util
