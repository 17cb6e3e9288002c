#pragma once
// The notes of saves in place at the other names of a file in its folder,
// found without a listing of the folder each time, however often the
// folder changes (platform/fs/in_place_notes_found.h says where a file's
// note is looked for: at its own name, and at the notes of its other names
// in its folder).
//
// A note is paired with a file by name: the notes of a file's other names
// are the files at "<name>.~alt" (or its second, ".~alt~") in its folder
// whose "<name>" is now the same file (device and file number by a look
// at the name itself), never by the file number a note's head names, which
// a copy of the folder or a remount changes.
//
// Two things are kept by the apartment, each taken once settled
// (platform/fs/folder_stamps.h: a change within a listing's tick is never
// missed):
// - For a folder, whether a listing found any file at a note's name. A
//   file comes to a name only by a change of the folder's entries, which
//   moves its times: while a `stat` of the folder shows what the listing
//   saw and it found none, no file there has a note at another name.
// - For a file in a folder, its names there. A link, an unlink or a rename
//   of any of its names moves the file's status-change time and its count
//   of names, however its folder changes otherwise: while the file's
//   `stat` shows what the listing saw, in the same folder, its names are
//   those. Their notes are then looked at directly, one look at each note's
//   name; a changing folder is not listed again.
// What is kept is a filter only: every note it gives is looked at as
// before (its head read, its rights those of the user who reads now).
//
// At most 1,024 folders and 1,024 files are kept; beyond that all are
// dropped.

#include "core/status.h"

#include <cstdint>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace bau::in_place {

// The files at the note's names of the other names in its folder of the
// file `path` names (a server path; `file` its stat, taken before), in the
// order of the folder's listing (by name, regardless of case): server
// paths.
Status notesOfOtherNames(const std::string& path, const struct stat& file, std::vector<std::string>& notes);

// Whether there is any such file.
bool noteOfAnotherNameMayLie(const std::string& path, const struct stat& file);

// How many times the apartment has listed folders for them.
uint64_t noteListings();

}  // namespace bau::in_place
