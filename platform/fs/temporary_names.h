#pragma once
// Temporary files beside a shared file (a log's cut, a hive's new version).
//
// A temporary file is created exclusively (O_CREAT | O_EXCL, which never
// follows a link) under the shared file's name, a marker and a tag nobody
// can guess beforehand, so a link planted in a shared folder is never
// written through. Only the holder of the lock that guards the shared file
// uses such files; any it finds left over from a process that died between
// creating and renaming one are removed, regular files only.

#include <string>
#include <string_view>

namespace bau {

// Length of the tag: hexadecimal digits from the system's random source.
inline constexpr std::size_t kTemporaryTagLength = 12;

// A fresh tag of kTemporaryTagLength hexadecimal digits.
std::string unpredictableTag();

// Removes "<osPath><marker><tag>" files (osPath a UTF-8 system path). A link
// or a folder of such a name stays as it is.
void removeStaleTemporaries(const std::string& osPath, std::string_view marker);

}  // namespace bau
