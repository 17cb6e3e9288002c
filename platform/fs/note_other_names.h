#pragma once
// The notes of saves in place that lie in a folder, kept by the apartment,
// so that a file with further names is read and opened without a listing
// of its folder each time (platform/fs/in_place_notes_found.h says where
// its note is looked for: at its own name, and at the notes of its other
// names in its folder).
//
// A listing keeps, for each file at a note's name ("*.~alt", the letters
// in any case), the file number its head names: a note's head is whole
// before it has its name, and names the file it was written for. A file
// there that is no regular file, shorter than the two heads, or whose head
// is not whole is no note of the server's and is not kept; one whose head
// cannot be read (the user may not open it) is kept as a note of any file.
// Only the file number counts, not the device: a remount changes that.
//
// A file at a note's name comes, goes or is renamed only by a change of
// the folder's entries, which moves its times: what a listing kept is
// taken while a `stat` of the folder shows what the listing saw, once the
// listing is settled (platform/fs/folder_stamps.h: a change within the
// listing's tick is never missed). Else the folder is listed again. What
// is kept is a filter only: every note it gives is looked at as before
// (its head read again, its rights those of the user who reads now).
//
// At most 1,024 folders are kept; beyond that all are dropped.

#include "core/status.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bau::in_place {

// The files in the folder of `path` (a server path) at a note's name that
// may be the note of the file numbered `inode` that `path` names, in the
// order of the folder's listing (by name, regardless of case), the note's
// name of `path` left out: server paths.
Status notesOfOtherNames(const std::string& path, uint64_t inode, std::vector<std::string>& notes);

// Whether there is any such file.
bool noteOfAnotherNameMayLie(const std::string& path, uint64_t inode);

// How many folders the apartment has listed for them.
uint64_t noteListings();

}  // namespace bau::in_place
