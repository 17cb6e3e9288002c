#pragma once
// A file written whole in place (platform/fs/written_beside.h: where
// nothing with the target's rights can be made beside it) keeps the content
// it overwrites in a note beside it, "<target>.~alt", until the new content
// is whole on the disk. A writer killed or failing in the middle leaves the
// old content there for whoever comes next: every later reader and saver
// finds the old content or the new one whole, never a mix.
//
// Rules
// - The note is made only by the writer that holds the target for writing,
//   denying other writers, under its whole-file lock: under a name of its
//   own beside the target (a held temporary), with the target's rights or
//   narrower, filled and synced, and only then given the note's name where
//   that is free, and the folder synced: so a note's name never shows a
//   part of it, and it is on the disk before the target is touched. Readers
//   of the whole file take a shared lock on it, so they wait for the write
//   (10 s at most, then 70) and find a note only where its writer is gone.
// - A file at the note's name is the server's note only where its head is
//   whole, it has one name and everyone who may write it may write the
//   target, by their modes and lists as they stand
//   (platform/fs/note_makers.h): anything else there (a copy kept as
//   "<name>.~alt", a note another user wrote by hand, a link of a writer's
//   file) is the user's, never removed, written, applied or reported, and
//   reads and saves go on as without it: a save's note then takes the
//   second name, "<target>.~alt~", where every finder looks too. A note of
//   a writer that others may write as well (the target narrowed after the
//   writer died), or whose writer may no longer write the target, is never
//   applied; where it would have been, readers and openers are refused
//   (62), the note named, and a save goes on, after which such a note
//   refuses nobody (the save's own note is the one the target is marked
//   for). A note is paired with its file by name and content,
//   not by device and file number: it holds after a remount and in a copy
//   of the folder.
// - A note applies only to what its writer left, whatever cut it
//   (platform/fs/in_place_note_format.h). A target that holds the old or
//   the new content whole, or anything else (a restore, another program, a
//   later save, a file renamed onto the name), needs nothing: the note no
//   longer applies, and a saver removes it, or, where its name cannot go
//   (a folder with the sticky bit), makes it void; the next saver uses a
//   void note of his own for his save, its rights narrowed to the file's
//   first, never another user's.
// - A note that applies: a saver puts the old content back under the
//   whole-file lock before anything else, a reader reads the old content
//   from the note, a channel's open has it put back first; one who may not
//   write the file goes on only where it lies whole, else is told whom to
//   ask.
// - A note whose old content or piece table is damaged beside a torn target,
//   or that the user may not read (where the target was written after it
//   took its name: else it holds nothing the target needs), is never
//   applied: the read or save is
//   refused (62, or the open's own error), the note named, the target as it
//   is, with who can complete it or that the file wants a restore; nobody
//   is told to remove a note.
// - The notes earlier builds left are applied as they applied them: the
//   builds before's (".~alt", a length between the two contents taken
//   for theirs, the oldest's table cut at pages) by the same rule; the
//   first build's ("<target>.alt") to the file whose device and file
//   number it names where that file was made before the note (one made
//   again at the name gets the number back from the system: it is left as
//   it is), and beside any other file that holds neither content whole,
//   or where its birth cannot be told, it refuses readers and openers
//   (62), both named, while a save replaces the file and the note with it.
// - A file with further names is read through any of them: the notes of
//   its names in its folder are looked at.
// - A save returns done only once its note is void on the disk, before
//   its name goes: a power cut that brings the name back brings nothing
//   that acts, and the saved content stays.
// - A write that fails puts the old content back at once; where that fails
//   too, the note stays and the refusal says that the next reader or saver
//   puts it back.
// - A save that puts a new file in the target's place (beside) removes the
//   note of the replaced file, void now, while the new file is still held.
// - Where no note can be made (a folder that takes no new file, both
//   names held by files not the writer's to fill, a file system that gives
//   no name in one step),
//   the target is written in place as ever, the old content kept in memory
//   and put back where a write fails, but a writer killed in the middle
//   leaves it cut.

#include "core/status.h"
#include "platform/fs/file_system.h"

#include <string>
#include <string_view>

namespace bau {

inline constexpr std::string_view kInPlaceNoteSuffix = ".~alt";
// Where the first build left its note: still applied as it applied it.
inline constexpr std::string_view kFirstNoteSuffix = ".alt";
// No more than this is kept in memory for a write in place: a save's
// content, or the old content where no note can hold it. (A note and a
// copy go piece by piece.)
inline constexpr int64_t kLongestInPlace = int64_t{1} << 30;

// Writes `bytes` over `target`, held for writing and denying writers, as
// above.
Status writeInPlace(File& target, std::string_view bytes);
// The same with the `length` bytes of `source` (held against writers), read
// piece by piece.
Status writeInPlace(File& target, File& source, int64_t length);

// The whole content of `target` (open for reading) as a reader must see it,
// waiting for a write in place under way; no more than `limit` bytes (7).
Status readSettled(File& target, std::string& bytes, int64_t limit);

// Whether a note of a write in place may lie beside `target`: a file at
// the note's name, or further names of the target.
bool hasInPlaceNote(File& target);
bool hasInPlaceNoteAt(const std::string& path);
// For a holder of `target` for writing who reads it whole otherwise (a
// copy of it): a note a writer left is completed under the whole-file lock,
// or refused as a save refuses it.
Status settleInPlaceNote(File& target);

// For a user about to read `path` other than whole (a copy of it): a note a
// writer left is completed through an open of his own for writing.
// `opened` false: he may not write the file, and nothing was done.
Status settleThroughOwnOpen(const std::string& path, bool& opened);
// Before a channel opens `path` to read it in records: a note a writer left
// is completed as above; one who may not write the file goes on where it
// lies whole, else is refused (62), the note named, with whom to ask.
Status settleForRecords(const std::string& path);

// Once a file has taken the place of `replaced` (still held, and the new
// file too): the note of the replaced file, now void, goes; a file of the
// user's at its name stays.
void dropVoidNote(File& replaced);

}  // namespace bau
