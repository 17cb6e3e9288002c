#pragma once
// Files the server writes whole (a saved document, an export, a printed
// page, a copy) are written beside their target under a new name and put
// in its place only once complete: a writer that dies or fails half-way
// leaves the target as it was, and nobody ever finds it empty or cut.
//
// Rules
// - The new file is "<target>.neu<tag>" (an unguessable tag), made
//   exclusively and never through a link, and held open by its writer until
//   it has the target's name (the rename is done while it is held). One
//   that nobody holds is a dead writer's: it goes with the folder's next
//   clean-up (`removeDeadTemporaries`). Where the target's name is long,
//   the new file's name is cut and a digest put in (`derivedName`).
// - A file that replaces another lets in exactly whom the old one let in
//   (File::giveRights): its owner and group as far as the writer may give
//   them, its access list (carrying over, as named entries, the rights of
//   an owner or group the writer could not give), its permission bits and
//   its extended attributes. The new file is made readable and writable by
//   its writer alone and has those rights before a byte is written; a step
//   that fails, or rights of the target that cannot be read, refuse the
//   save with the target as it was, and where the rights cannot be had (a
//   file system without access lists where no mode says them, a group of
//   the writer's that would let in a member whom a group entry held back)
//   the target is written in place, as below. The hours export, which
//   deletes its file and makes it anew, keeps its rights all the same;
//   only where its writer cannot read the old file's rights does the new
//   one stay its writer's alone. A file made new gets the usual rights
//   (the umask's, and its folder's default entries).
// - The target is held from the start of the write until it is replaced:
//   open for writing and denying writers (share modes), so that nobody
//   writes into the file that is about to lose its name, nor keeps writers
//   out of it, meanwhile; readers may open it, and keep reading the old
//   file after the rename. It is refused as such an open is: a link in its
//   place, a file with a second name or anything but a regular file (75),
//   a file another user has open for writing or holds against writing, or
//   another write is putting in place (70, once the call's allowance of
//   waiting for the hold to end is spent), one the user may not write. A
//   file this program itself has open on a channel so is refused at once
//   (70, saying so): only the caller can end that hold, and saving over it
//   would lose the channel's later writes (platform/fs/own_holds.h).
//   Whatever is put under its name meanwhile is replaced, never written
//   through.
// - A caller that holds the target itself for as long as it uses it (a
//   compound file held exclusively) starts the write from that hold
//   instead (`openHeld`), and ends it holding the file then at the name
//   (`putInPlaceKept`): the new file, opened with the caller's share mode
//   from its making, so the hold passes to it before the old one is let
//   go and no other opener gets in between; or, written in place or
//   refused, the target still held.
// - Putting in place is one rename: a reader holding the old file keeps
//   reading the old file. The new file is synced before it, and its folder
//   after it, once the new file and the old target are let go (others'
//   opens meet both holds) and before the save returns: a power cut then
//   leaves the new content by the target's name (FileSystem::replaceHeld,
//   platform/fs/sync_after_holds.h).
// - Where nothing made beside the target could take its name (a folder
//   with the sticky bit, the target neither the writer's nor in a folder of
//   his, and he no process that may act on others' files: told from their
//   owners before anything is made), where nothing can be made beside it
//   (the user may write the file but not its folder, a share that allows
//   no new files: the exclusive make is refused with 75), or nothing with
//   the target's rights (giving them is refused with 75), an existing
//   target is written in place by every saver, the hours export too (a
//   link or a file its writer may not read stays there, refused with 75):
//   the content is kept in memory until it is complete, then the target,
//   through its hold and under its whole-file lock (readers wait), is
//   overwritten with a note beside it that keeps the old content until the
//   new one is whole (platform/fs/in_place_note.h): a writer killed or
//   failing in the middle leaves the old content for the next reader or
//   saver, and a full disk refuses the save before an old byte is
//   overwritten. (Where the folder takes no note either, the old content
//   is kept in memory: a failing write puts it back, a kill leaves the
//   file cut.) A target that does not exist yet cannot be made there
//   (75). Any other failure of the make (a network drive that did not
//   answer in time, a full disk) refuses the save with the target as it
//   was.

#include "core/status.h"
#include "platform/fs/file_system.h"

#include <memory>
#include <string>
#include <string_view>

namespace bau {

inline constexpr std::string_view kBesideMarker = ".neu";

// The new content of one target, from the start of the write until it is
// put in place or dropped. Dropped when it goes unfinished.
class WrittenBeside {
public:
    WrittenBeside() = default;
    WrittenBeside(WrittenBeside&& other) noexcept;
    WrittenBeside& operator=(WrittenBeside&& other) noexcept;
    ~WrittenBeside();

    // Holds the target as above and opens its new content: the new file
    // beside it, or the content kept for the write in place. A writer that
    // replaces whatever has the name (a file deleted before it is written)
    // replaces a link, and a file it may write but not read, unheld, never
    // written through; a file it may not write is refused (75, described)
    // and stays as it is; else only another user's hold refuses it.
    Status open(const std::string& target, bool replacesAnything = false);
    bool isOpen() const { return file_ != nullptr; }
    // Where the content goes while the write is open.
    File& file() { return *file_; }
    // The same file for a holder that may close it before the write is done
    // (a file number closed by a close-all): its close leaves the content
    // held here.
    std::unique_ptr<File> view();
    // Puts the content in the target's place, closes it and lets the target
    // go; on failure the target stays as it was (and the new file goes).
    Status putInPlace();
    // The whole content at once, put in place as above.
    Status putInPlace(std::string_view bytes);
    // Drops the content and lets the target go: it stays as it was.
    void discard() noexcept;

    // For a caller that holds the target itself for as long as it uses it
    // (a compound file held exclusively): the write starts from its hold
    // `held` (open for writing), taken only when the write opens (else left
    // with the caller), and the new file is opened with `share` from its
    // making on, so the hold can pass to it before the old file is let go.
    Status openHeld(const std::string& target, std::unique_ptr<File>& held, Share share);
    // Puts the content in place as putInPlace does, and hands the file that
    // then has the target's name to the caller, still held: the new file
    // (whose path() is the target's) or, written in place or refused, the
    // target held by openHeld. `replaced`: the name holds the new content,
    // also when the status is a failure after the rename (the folder's
    // sync), so the caller knows what the disk holds.
    Status putInPlaceKept(std::unique_ptr<File>& kept, bool& replaced);
    // Drops the content and hands the hold of openHeld back.
    std::unique_ptr<File> discardKept() noexcept;

private:
    // Holds `held` (the target, or nothing for a new one) and opens the new
    // content; `held` stays with the caller when it fails.
    Status begin(const std::string& target, std::unique_ptr<File>& held, bool replaces, Share share);
    // The write in place of the target `held` (which it takes), once its
    // content is complete.
    Status openInPlace(const std::string& target, std::unique_ptr<File>& held);
    Status releaseTarget() noexcept;

    std::string target_, name_;  // name_ empty for a write in place
    std::unique_ptr<File> file_;
    std::unique_ptr<File> held_;  // the target, until it is replaced (none for a new one)
};

// The bytes as the target's new content, through the steps above.
Status writeBeside(const std::string& target, std::string_view bytes);

}  // namespace bau
