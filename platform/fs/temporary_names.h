#pragma once
// Temporary files beside a shared file (a log's cut, a hive's new version),
// and every other name the server derives from a user's file name.
//
// A temporary file is created exclusively (O_CREAT | O_EXCL, which never
// follows a link) under the shared file's name, a marker and a tag nobody
// can guess beforehand, so a link planted in a shared folder is never
// written through. Only the holder of the lock that guards the shared file
// uses such files; any it finds left over from a process that died between
// creating and renaming one are removed, regular files only.
//
// Derived names. A name made from a user's name (a note beside a data
// file, a temporary beside a target, a print list named for its project)
// must fit in a folder whatever the user's name: the system takes names of
// up to kLongestName bytes (UTF-8), and a user's name may use all of them.
// So a derived name that would be longer is made from the user's name cut
// to fit and a digest of the whole name (`derivedName`). The digest is of
// the name in capitals, so names in other letters give names in other
// letters, as short ones do; and it is the same in every process, so a
// note is found, and litter recognised, by the name alone.
//
// Clean-ups. The temporaries that no other lock guards (a file being made,
// a copy's, a file written beside its target, a print list) are held open
// by their makers through the share modes: one that nobody holds is a dead
// maker's. A folder is cleaned of them once by each apartment that makes
// such a file in it, and again only where litter was met since (a lookup
// in the folder saw one of their names, a maker's exclusive create found
// its name taken) or after kCleanAgainAfter: so the usual save or copy
// does not list its folder, however full. A dead print list goes with the
// note its sort left beside it (the note first, where the list's owner
// owns it), and so does such a note whose list is gone (where the cleaning
// user owns it): nothing of a dead list stays.

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

namespace bau {

// Length of the tag: hexadecimal digits from the system's random source.
inline constexpr std::size_t kTemporaryTagLength = 12;

// The longest name of one file the system takes, in bytes of UTF-8.
inline constexpr std::size_t kLongestName = 255;

// A folder cleaned by an apartment is cleaned by it again after this long.
inline constexpr std::chrono::minutes kCleanAgainAfter{10};

// A fresh tag of kTemporaryTagLength hexadecimal digits.
std::string unpredictableTag();

// `before` + `name` + `after` (Windows-1252; `name` a user's file name)
// where its UTF-8 form fits in kLongestName bytes; else `name` is cut at
// the longest length that fits with "~" and the 16 hexadecimal digits of a
// digest of `name` in capitals after it.
std::string derivedName(std::string_view before, std::string_view name, std::string_view after);
// The same for the last name of `path` (a server path, "\" or "/" between
// folders): the name of a note or a temporary beside the file.
std::string derivedPath(std::string_view path, std::string_view after);

// The temporary "<osPath><marker><tag>" beside the file at `osPath` (a
// UTF-8 system path), its name derived as derivedName does.
std::string temporaryBeside(const std::string& osPath, std::string_view marker, std::string_view tag);
// Removes the temporaries `temporaryBeside` names for `osPath` and
// `marker`, whatever their tags. A link or a folder of such a name stays as
// it is.
void removeStaleTemporaries(const std::string& osPath, std::string_view marker);

// Whether `name` is `prefix`, a tag of kTemporaryTagLength hexadecimal
// digits and `suffix` (the prefix compared without regard to letter case).
bool isTaggedName(std::string_view name, std::string_view prefix, std::string_view suffix);

// Removes the files of `osFolder` (a UTF-8 system path) whose names, in
// Windows-1252, `ours` accepts, when nobody holds them open. A holder is
// never disturbed: a file is looked at with one attempt at a lock over its
// share-mode markers, which fails at once while anyone holds it, and only
// a file held by nobody is removed, under that lock. Only regular files
// with one name go; a link, a folder or anything else stays. The one
// exception is a file being made whose maker died between giving it its
// name and letting go of the temporary one (`isMakingOf`): while its other
// name is the file it was made for, and nobody holds it, the temporary
// name goes and the file keeps its own. A print list goes with its sort's
// note (kRecordNoteSuffix, at either of its names), removed first by the
// same rule where the list's owner owns it; a note at a list's name whose
// list is gone goes too, where this process's user owns it.
void removeUnheldTemporaries(const std::string& osFolder, const std::function<bool(std::string_view)>& ours);

// The held temporaries of every maker (below) that nobody holds, removed
// from `osFolder` as removeUnheldTemporaries does; only when the folder is
// due for it (see the head of this file).
void removeDeadTemporaries(const std::string& osFolder);
// Litter was met in `osFolder`: its next removeDeadTemporaries cleans it.
void noteLitter(const std::string& osFolder);
// Whether a name (Windows-1252) is one of the held temporaries below: its
// maker's or a dead maker's. The same for a name as listed (UTF-8).
bool isHeldTemporaryName(std::string_view name);
bool isHeldTemporaryOs(std::string_view osName);

// The held temporaries, by maker. Each name tells whether it is one
// (Windows-1252, compared as isTaggedName does).
//
// A file being made (FileSystem::createWhole): ".~N." <name> "." <tag>;
// made from the target's name as the system spells it (UTF-8).
std::string makingName(std::string_view targetName, std::string_view tag);
bool isMakingName(std::string_view name);
bool isMakingOf(std::string_view name, std::string_view targetName);
// A copy's temporary beside the target named `targetName`:
// ".~<targetName>.<process>-<tag>" (both as the system spells them).
std::string copyTemporaryName(std::string_view targetName);
bool isCopyTemporaryName(std::string_view name);
// A file written beside its target (platform/fs/written_beside.h):
// "<target>.neu<tag>" (a server path).
std::string besideName(std::string_view target, std::string_view tag);
bool isBesideName(std::string_view name);
// A print list: "<project file name>.~<tag>.TMP" (a server path).
std::string listName(std::string_view projectPath, std::string_view tag);
bool isListName(std::string_view name);

}  // namespace bau
