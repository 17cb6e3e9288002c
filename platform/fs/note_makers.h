#pragma once
// Who made a note beside a file, and whether he could have written that
// file. A note's bytes are no secret: whoever may read a file and make a
// file in its folder can write one that reads as the server's. So a note
// acts on its file only where its owner could write the file himself, by
// the file's mode and access list as they stand; else it is a file of that
// user's, never applied, written, removed or reported as the server's.
//
// - Could write, for the note's owner U, in the system's own order of the
//   access check: the superuser; the file's owner by the owner's bits; a
//   named user entry of U through the mask; else U's groups: what the
//   system knows of U (his entry in the user list and the group list) and
//   the note's own group where the note carries the set-group-id bit (the
//   system takes that bit away from a file whose group its setter is not
//   in, unless he is privileged: so it shows its owner a member). A group of
//   his that is the file's group or a named group entry and gives write
//   (through the mask): yes; in a group the list names, but none that
//   gives write: no; in none: all others' bits.
// - Nor is that enough: a note's bytes are written by whoever may write
//   the file at its name, not only its owner. So a note is the server's
//   only where it has one name (whoever holds another may have written it:
//   the system lets anybody link a file he may write) and everyone its
//   mode and list let write it may write the file as well, as both stand,
//   each user judged in the system's order of the check whatever groups
//   the lists show him in (posix_access_lists.h).
// - A save in place's note (".~alt") and a sort's note that counts by its
//   head alone (a file without a header) are the file's only record that
//   a note stands: their writer marks the file he makes one for (an
//   attribute only one who may write the file can set, sys::kNoteMark)
//   with that note, named by its device and number and by what no later
//   file given that number shares: its birth, else the generation the file
//   system drew for the number. Where it keeps neither, no mark is set,
//   and a mark an earlier build set there by number alone names nothing:
//   a file a user makes at the note's name later, though it get the same
//   number, never passes for the note. A note of one name whose owner
//   could write the file but whose rights are wider than the file's now
//   (the file was narrowed after a writer died) is never applied: it is
//   "widened", and where it would have been applied, the file may be
//   torn, and the reader is told so instead of being served it. So is a
//   note the file's mark names whose owner may write the file no more (his
//   rights changed after he died: "lapsed"). A widened note the mark does
//   not name (a writer made a later note for the file, as each save in
//   place does; a writer's own file there open to more; a file no writer
//   of this build marked) stands for nothing: a user's. Where the file
//   system keeps no such attribute, or neither birth nor generation, a
//   widened note counts as before and a lapsed one as its owner's file.
// - A record change's note (".shift", ".chain", a sort's of a file with a
//   header) needs no mark, and gets none: the header's word, which only a
//   writer of the file can set, asks for it (`asked`), and a finder looks
//   only because it does. There a note whose owner may write the file no
//   more, or that others may write, is lapsed or widened as above; where
//   no word asks, whatever stands at the name is a user's. Its owner
//   writing into it changes nothing (the word is in the file he may no
//   longer write), and a restore of the file clears the word for good.
//   (A user who may take the note away, in a folder he may write, and puts
//   a file of his there is not told from a writer who lost his rights: the
//   file, which the killed change may have left half done, is refused as
//   well.) So a record change costs no attribute written nor read.
// - A writer whose ids the system knows no user entry for may write a file
//   through a group the note could not show: its maker marks it (its group
//   one of his that gives write on the file, and the set-group-id bit), and
//   its rights are given anew for that group, narrowed as before.

#include "core/status.h"
#include "platform/fs/file_system.h"

#include <sys/stat.h>

namespace bau {
// Whether the owner of a note, as `note` (its lstat or fstat) shows it,
// could write `target` (open) by the target's mode and access list as
// they stand.
bool makerCouldWrite(const struct stat& note, File& target);
// Who could have written a note's bytes (above).
enum class NoteBytes { servers, widened, lapsed, users };
// Before the file at a note's name is opened, from its lstat: whether it
// can be the server's (a regular file of one name whose owner could write
// `target`, or that the file's word or mark asks for); else it is a user's.
// `asked`: the target's own word says a note of its stands at this name.
bool mayBeServers(const struct stat& note, File& target, bool asked = false);
// For the file at a note's name, open as `note` (`st` its fstat), that
// mayBeServers.
NoteBytes noteBytesOf(const struct stat& st, File& note, File& target, bool asked = false);
// For a note this process has just made for `target` (open for writing),
// before it holds anything: gives the note the mark that shows later
// finders its owner could write the target (above). Ok where no mark is
// needed or none can be given (the note then shows only what its owner and
// mode show).
Status markMaker(File& note, File& target);
// For a note that no word of its file asks for (a save in place's, a
// sort's of a file without a header), made by this process for `target`
// (open for writing) before it holds anything: marks the target as the file
// this note was made for, where its file system keeps such an attribute and
// tells the note from a later file of its number (above).
void markFileFor(File& note, File& target);
// Whether a writer's later note for `target` can outdate `note`, a widened
// one beside it: the file system keeps the mark and it can name a note
// there. Where it cannot, such a note refuses for as long as it lies.
bool laterNoteOutdates(File& note, File& target);
}  // namespace bau
