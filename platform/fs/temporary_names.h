#pragma once
// Temporary files beside a shared file (a log's cut, a hive's new version).
//
// A temporary file is created exclusively (O_CREAT | O_EXCL, which never
// follows a link) under the shared file's name, a marker and a tag nobody
// can guess beforehand, so a link planted in a shared folder is never
// written through. Only the holder of the lock that guards the shared file
// uses such files; any it finds left over from a process that died between
// creating and renaming one are removed, regular files only.

#include <functional>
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

// Temporaries that no lock of another file guards (a copy's, a file
// written beside its target, a print list) are held open by their maker,
// through the share modes of the file layer, from the moment they are made
// until they are renamed or removed; one that nobody holds open is a dead
// maker's.

// Whether `name` is `prefix`, a tag of kTemporaryTagLength hexadecimal
// digits and `suffix` (the prefix compared without regard to letter case).
bool isTaggedName(std::string_view name, std::string_view prefix, std::string_view suffix);

// Removes the files of `osFolder` (a UTF-8 system path) whose names, in
// Windows-1252, `ours` accepts, when nobody holds them open. A holder is
// never disturbed: a file is looked at with one attempt at a lock over its
// share-mode markers, which fails at once while anyone holds it, and only
// a file held by nobody is removed, under that lock. Only regular files
// with one name go; a link, a folder or anything else stays.
void removeUnheldTemporaries(const std::string& osFolder, const std::function<bool(std::string_view)>& ours);

// The name of a copy's temporary beside the target named `targetName`:
// ".~<targetName>.<process>-<tag>"; and whether a name is one.
std::string copyTemporaryName(std::string_view targetName);
bool isCopyTemporaryName(std::string_view name);

}  // namespace bau
