#pragma once
// A file written whole in place (platform/fs/written_beside.h: where
// nothing with the target's rights can be made beside it) keeps the content
// it overwrites in a note beside it, "<target>.alt", until the new content
// is whole on the disk. A writer killed or failing in the middle leaves the
// old content there for whoever comes next: every later reader and saver
// finds the old content or the new one whole, never a mix.
//
// Rules
// - The note is made only by the writer that holds the target for writing,
//   denying other writers, under its whole-file lock; exclusively, never
//   through a link, with the target's rights or narrower
//   (File::openCompanion). Readers of the whole file take a shared lock on
//   it, so they wait for the write (10 s at most, then 70) and find a note
//   only where its writer is gone.
// - Order of the writes: the old content behind the head's place, then the
//   head, there twice, which names the target (device and file number) and
//   the old and new content (length and fingerprint each), then the sync;
//   only then is the target written and synced, and the note goes. A note
//   whose head is still blank was left before the target was touched: a
//   reader passes it over, a saver removes it. The note is copied, checked
//   and put back piece by piece, so no whole content need fit in memory.
// - A note found whole (a copy of its head stands in for a damaged one,
//   the old content matches its fingerprint):
//   - a target that holds the old or the new content whole needs nothing:
//     the note goes;
//   - else, where the target is the file the note names, a saver puts the
//     old content back under the whole-file lock before anything else, and
//     a reader reads the old content from the note;
//   - else (another file under the name, a copy of the folder) it is not
//     applied, and named.
// - A channel's open, which reads the file in records and not whole, has a
//   dead writer's old content put back first; one who may not write the
//   file goes on only where it lies whole, else is told whom to ask.
// - A note that is damaged, or that the user may not read, is never
//   applied (a whole head still tells a target that holds the old or the
//   new content whole, which needs nothing): the read or save is refused
//   (62, or the open's own error), the note named, the target as it is,
//   with what to do.
// - A write that fails puts the old content back at once; where that fails
//   too, the note stays and the refusal says that the next reader or saver
//   puts it back.
// - A save that puts a new file in the target's place (beside) makes any
//   note of the replaced file void: it goes while the new file is still
//   held, so no writer in place can have begun one meanwhile.
// - Where the folder takes no new file, no note can be made: the target is
//   written in place as ever, the old content put back where a write fails,
//   but a writer killed in the middle leaves it cut.

#include "core/status.h"
#include "platform/fs/file_system.h"

#include <string>
#include <string_view>

namespace bau {

inline constexpr std::string_view kInPlaceNoteSuffix = ".alt";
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

// Whether a note of a write in place lies beside `target`.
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
// file too): the note of the replaced file, now void, goes.
void dropVoidNote(File& replaced);

}  // namespace bau
