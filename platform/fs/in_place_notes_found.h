#pragma once
// How a note of a save written in place is found beside its target and
// what it means (platform/fs/in_place_note.h has the rules, and
// platform/fs/in_place_note_format.h its layout).
//
// A file at the note's name is the server's note of this target only where
// its head is whole, it has one name and all who may write it may write
// the target (platform/fs/note_makers.h); anything else there (a copy the
// user keeps by that name, a head written by one who may only read the
// file) is that user's: never opened for writing, removed, applied or
// reported. Which file it was written for is told by its name and by what
// the target holds against it, never by device and file number, which a
// remount or a copy changes. One the user may not read is taken for a note only where the
// target was written after it took the name (a writer names its note
// first). A note is looked for at the name of the file that is read, at
// its second name "<name>.~alt~" (the later of two under way counts), and
// at "<name>.alt", the first build's note; where the file has further
// names, at the notes of those in its folder, each as at its own name.

#include "core/status.h"
#include "platform/fs/file_system.h"
#include "platform/fs/in_place_note_format.h"

#include <memory>
#include <sys/types.h>
#include <time.h>
#include <string>
#include <vector>

namespace bau::in_place {

struct FoundNote {
    enum class State { none, voided, underWay, unreadable };
    std::string path;  // the server path, for the messages
    State state = State::none;
    Head head;
    std::unique_ptr<File> file;
    bool writable = false;
    uid_t owner = 0;
    // A note of the first build that cannot tell whether the file is what
    // its writer left: readers are refused, a saver replaces it.
    bool undecided = false;
    Status refusal;  // why a file at the note's name cannot be looked at
    // A note whose rights let write it someone who may not write the file
    // (platform/fs/note_makers.h: widened): looked at only to tell a reader
    // that the file may be torn, never applied, written or removed.
    bool widened = false;
    // Of those, one whose owner may no longer write the file (its rights
    // changed since he made it for the file): told so.
    bool lapsed = false;
    struct timespec named {};  // when the file took the note's name (its change time)

    bool ours() const { return !widened && (state == State::voided || state == State::underWay); }
};

// The note's name beside the file at `path`.
std::string notePathOf(const std::string& path);

// `length` bytes of `from` at `fromAt` to `to` at `toAt` (where given), piece
// by piece through `buffer` (kPiece bytes), each also to `hash` and `table`
// (where given).
Status copyPieces(File& from, int64_t fromAt, File* to, int64_t toAt, int64_t length, char* buffer, Hash* hash,
                  PieceTable* table = nullptr);

// The second name of the note, where a file of a user's holds the first.
std::string secondNotePathOf(const std::string& path);

// Which of the names of the note of the file at `path` something has (a
// look at each that builds no text where nothing is there).
struct TakenNames {
    bool first = false, second = false, firstBuild = false;
    bool any() const { return first || second || firstBuild; }
};
TakenNames takenNoteNames(const std::string& path);

// Looks at the note at the target's own name, or its second name (a saver
// opens it to write where he may).
Status openOwnNote(File& target, bool forSave, FoundNote& note);
// Looks for the target's note at its own name, then at its other names.
Status findNote(File& target, bool forSave, FoundNote& note);

// What a found note means for the target as it lies: nothing (the target
// holds the old or the new content whole, or no longer what its writer
// left), the old content in its place (`useOld`), or a refusal.
Status judge(File& target, FoundNote& note, bool& useOld, char* buffer);

// A note of the server's that no longer applies goes; where its name
// cannot go (a folder with the sticky bit), it is made void if it may be
// written, so that it never acts again. True where its name went.
bool retire(FoundNote& note);
void voidNote(File& note, Head head);

}  // namespace bau::in_place
