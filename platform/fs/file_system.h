#pragma once
// The file layer: the Windows file system as the server expects it, on Linux.
//
// Invariants
// - Paths are server texts in Windows-1252; "\" and "/" both separate
//   folders. They become UTF-8 only inside this layer, at the system call.
//   A name that does not exist exactly is looked up case-insensitively,
//   component by component; a new file takes the name as given unless a
//   case-variant of it already exists (then that file is used). A file of
//   the layer's own temporaries, made exclusively under a tag just drawn
//   (platform/fs/temporary_names.h), is not looked for in other letters.
// - Every opener owns its own open-file description; share modes and locks
//   are open-file-description locks (F_OFD_SETLK), so they hold between
//   processes and between two opens in one process alike.
// - Share modes live beyond any real file size, at byte 2^62 + k: each
//   opener holds a shared lock on the "reader" and/or "writer" byte for its
//   access and on the "deny-read"/"deny-write" byte for what it denies, and
//   only then tests the opposite bytes for other openers' locks. An open is
//   refused with 70 when its access meets another opener's denial or its
//   denial meets another opener's access; since each announces before it
//   tests, two openers that exclude each other never both pass. The opener
//   then verifies that the path still names the file it holds (a concurrent
//   remove or copy-over makes it open again).
// - A file being made by `createWhole` is, while it is still a temporary,
//   claimed by its maker through the share modes, as every temporary of
//   this layer: a temporary that nobody holds was left by a maker that died.
// - Byte-range locks (`lock`) cover [offset, offset + length) below 2^62;
//   the whole file is [0, kWholeFile). A lock protects the range against
//   every other opener's reads (exclusive lock) and writes (any lock), as
//   Windows' mandatory locks do: each read takes a shared, each write an
//   exclusive lock for the bytes the file itself does not hold locked, for
//   the moment of the access. The own locks of a File never stand in its
//   way. Another opener's lock in the way is waited out for as long as
//   such a hold lasts (2 s, share::kHoldWait), then reported as 70 for the
//   caller to retry; nothing ever waits without bound.
// - Remove, rename and copy-over refuse (70) a file that another opener
//   holds, as Windows does; copy replaces its target only once the whole
//   copy is on disk. `replace` is the one exception: it puts a finished file
//   in the place of another that others may hold open, for files whose users
//   agree on a lock elsewhere (the error log's cut).
// - A close (or a File let go without one) gives back every lock and share
//   marker of its open by an unlock before the descriptor goes
//   (sys::releaseAndClose), never by the close alone: a child process holds
//   copies of the descriptors (a forked one for its life, a started program
//   until its exec), and the locks of a description last as long as any of
//   them. Only the process that opened the file gives them back; a forked
//   child closing its copy leaves its parent's holds alone.
// - A call that reports a name given, taken or changed (remove, rename,
//   replaceHeld, copy, createWhole, the folder calls, File::takeName)
//   returns only once its folder is synced, a file's bytes synced before it
//   gets the name: a power cut after the call returned leaves the new
//   content by its name. That folder's sync is made once the call has let
//   go of every hold other users meet (the file, its target, a copy's
//   source), or by its caller's `SyncAfterHolds` once the caller has
//   (platform/fs/sync_after_holds.h). The names of the layer's own
//   temporaries, a note's made void on the disk first, `replace` (the error
//   log's cut, whose lines are not synced either) and the server's own
//   scratch (platform/fs/scratch_files.h: the print list, the temporary
//   folder) go unsynced; a folder its user may not read, or on a file
//   system that syncs no folder, keeps its names as the system keeps them
//   (sys::syncFolderOf).
// - Errors travel as `Status` with the platform numbers of core/status.h.
//   File descriptors are close-on-exec. Destructors never throw.

#include "core/status.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>

namespace bau {

// The page of the system's file cache: a write is copied into the cache one
// page after the other, so a write inside one page is whole or not at all.
inline constexpr int64_t kPageBytes = 4096;

// End of the lockable range: the whole-file lock is [0, kWholeFile).
inline constexpr int64_t kWholeFile = int64_t{1} << 62;

// The detail of the refusal (70) of a lock overlapping one the same File
// holds: given at once, no other holder in the way.
inline constexpr std::string_view kOwnLockOverlap = "range overlaps a lock of this opener";

enum class Access { read, readWrite };
enum class Share { denyNone, denyWrite, denyReadWrite };
enum class LockKind { shared, exclusive };

struct AttributeSource;

// Who may do what with a file: its permission bits, owner and group, and
// its extended attributes where the system keeps them (its access list,
// the attributes of its users' own).
struct FileRights {
    uint32_t mode = 0;  // the permission bits (0777)
    int64_t owner = -1;
    int64_t group = -1;
    // Where the attributes and the access list are read from when the
    // rights are given: a hold on the file (none where the system keeps no
    // attributes: the mode says all then). Kept no longer than the file is
    // being replaced.
    std::shared_ptr<const AttributeSource> attributes;
    // Given to a file that must be made even where none of its maker's can
    // let in exactly whom this one does (a writer's note, which cannot be
    // written in place): narrowed until it lets nobody in further than
    // before, instead of refused (75).
    bool narrowed = false;
};

struct OpenMode {
    Access access = Access::readWrite;
    bool create = false;  // create a missing file (its folder must exist)
    Share share = Share::denyNone;
    // With `create`: only a new file, never an existing name nor a link (58).
    // The create that follows a remove of the same name must be exclusive:
    // else whoever plants something in the gap gets it opened.
    bool exclusive = false;
    // A file the server names itself in a folder other users write to (a
    // log, a list, a page, a side file, a file it creates): reached only as
    // a regular file with this one name. A symbolic link as the last name
    // is refused, not followed, also when `create` would make a missing
    // file; so is a file with a second name (a hard link) and anything but
    // a regular file (a pipe, a device). All 75, before a byte is read or
    // written. (Every open refuses what is no regular file, 57 without this
    // flag, and never blocks.)
    bool noFollow = false;
    // Reads and writes take no locks of their own: for a file that only the
    // holder of another file's lock touches (a record shift's side file).
    bool guardedElsewhere = false;
    // With `create`: the new file is made readable and writable by its
    // maker alone, for a file that is to take another's rights
    // (File::giveRights) before anybody else may open it.
    bool ownerOnly = false;
};

// The piece in which a move or a view goes through a buffer: about this
// many bytes, whole units of the caller's (one unit at least), and no more
// than the length asked for.
inline constexpr int64_t kMovePiece = int64_t{1} << 20;
inline int64_t movePiece(int64_t length, int64_t unit) {
    unit = unit > 0 ? unit : 1;
    const int64_t units = kMovePiece / unit > 0 ? kMovePiece / unit : 1;
    return length < units * unit ? length : units * unit;
}

// How a move leaves word of its progress, so that whoever finds the mover
// killed half-way knows the one stretch where it stopped. The move goes in
// whole units of `unit` bytes (its length a whole number of them), the unit
// at its lowest target offset numbered `lowest`, the next one up
// `lowest` + 1, and so on.
// - Where the move stores its units itself (a kept mapping), it stores
//   `tag | number << 8` as one 32-bit little-endian word at byte `at` of the
//   same file (a multiple of 4, inside the file) before it writes a unit,
//   and after its last unit the number of the unit next past it in the
//   move's direction (`lowest` - 1 up, `lowest` + count down): the unit
//   named is the only one that may hold parts of two, and every other unit
//   is whole in its old or its new place.
// - Where the system writes the pieces of a move (a chain of page writes,
//   one large write), `beforePiece` is called before each piece is written,
//   with the piece's source offset and its bytes as read: the caller notes
//   what it needs to tell the piece's cut. Without `at` a move goes in
//   such pieces. Either failing stops the move before its next write.
struct MoveMarks {
    int64_t unit = 1;
    int64_t at = -1;
    uint8_t tag = 0;
    uint32_t lowest = 0;
    std::function<Status(int64_t source, std::string_view bytes)> beforePiece;
};

class File {
public:
    virtual ~File() = default;
    // Reads up to buf.size() bytes at offset; `got` is less at the end of the file.
    virtual Status readAt(int64_t offset, std::span<char> buf, std::size_t& got) = 0;
    // Writes all of data at offset, extending the file (with NUL bytes) as needed.
    virtual Status writeAt(int64_t offset, std::string_view data) = 0;
    virtual Status size(int64_t& bytes) = 0;
    virtual Status truncate(int64_t bytes) = 0;
    // Moves `length` bytes from `from` to `to` inside the file as memmove
    // does; the file grows as needed and bytes past its end read as NUL.
    // Every byte is put in its new place before its old place is written,
    // so a process that dies at any moment leaves every byte of the range in
    // its old or its new place: at worst the stretch of one distance where
    // it stopped is there twice. `done` counts the bytes moved, from the end
    // where the move started, also when the move fails part-way (a write
    // the disk cut short counts what it wrote): every byte past it is still
    // in its old place, so an undo knows exactly what to move back. (This
    // base version, which cannot tell how much of a failed write reached
    // the file, counts that piece as not moved; the real file counts it
    // exactly.) (This base version reads and writes: a move
    // down in large pieces, since a write fills the file from its low end,
    // a move up from the top in writes that each lie inside one page of the
    // file, which the system copies whole or not at all.)
    // With `marks` the move leaves word of its progress as they say.
    virtual Status moveBytes(int64_t from, int64_t to, int64_t length, int64_t& done, const MoveMarks& marks);
    Status moveBytes(int64_t from, int64_t to, int64_t length, int64_t& done) {
        return moveBytes(from, to, length, done, MoveMarks{});
    }
    // Hands the `length` bytes at `offset` to `use` in consecutive pieces of
    // whole `unit`s, bytes past the end of the file as NUL; stops at the
    // first failure `use` returns. The views are valid only during the call.
    // (This base version reads pieces into a buffer; an opener that keeps a
    // mapping of the file hands out views of it where it can.)
    virtual Status viewBytes(int64_t offset, int64_t length, int64_t unit,
                             const std::function<Status(std::string_view)>& use);
    virtual Status sync() = 0;
    // Waits out another opener's lock for up to 2 s, or `wait` where that is
    // longer; a conflict past it → 70. A range overlapping one this File
    // already holds is refused (70) at once, as on Windows. An exclusive
    // lock needs a File open for writing (else 75).
    virtual Status lock(int64_t offset, int64_t length, LockKind kind = LockKind::exclusive,
                        std::chrono::milliseconds wait = {}) = 0;
    // One attempt at lock(), without the wait: `acquired` is false, and the
    // status ok, when another opener holds a lock in the way. For a
    // reader that has a slower way round a held range (one short lock per
    // record) and should not wait for it. The same overlap and access rules.
    virtual Status tryLock(int64_t offset, int64_t length, LockKind kind, bool& acquired) = 0;
    // Releases exactly a range taken by lock() or tryLock(); any other range → 70.
    virtual Status unlock(int64_t offset, int64_t length) = 0;
    // Whether a lock of `kind` on the range would be granted now: `free` is
    // false when another opener holds a lock in its way. Takes nothing and
    // ignores this File's own locks. For a reader that must hold back while
    // another announces its turn. (This base version takes the lock and
    // gives it back.)
    virtual Status lockIsFree(int64_t offset, int64_t length, LockKind kind, bool& free);
    // Closes the file; afterwards every other call fails with 52.
    virtual Status close() = 0;
    // Whether the path still leads to this file as `noFollow` demands: no
    // link in its place, this very file, a regular file with no other name;
    // else 75. For a file opened by a routine that follows links (DB_Open)
    // where the caller made the name itself.
    virtual Status checkOwnName() = 0;
    // The path as the operating system knows it, in Windows-1252.
    virtual const std::string& path() const = 0;
    virtual bool writable() const = 0;

    // The number of names the file has (0 once removed): a file the server
    // names itself must have one. (This base version knows of no links.)
    virtual Status links(int64_t& count) {
        count = 1;
        return Status::Ok();
    }

    // The device and file number the system knows the open file by, for a
    // note that must be applied to the file it was written for and no
    // other. (This base version knows none: 5.)
    virtual Status identity(uint64_t& device, uint64_t& inode) {
        device = inode = 0;
        return Status::Error(err::kIllegalCall);
    }

    // The file's rights. (This base version knows none: 5.)
    virtual Status rights(FileRights& out) {
        out = FileRights{};
        return Status::Error(err::kIllegalCall);
    }
    // What the system keeps of the open file itself (its fstat): owner,
    // group and the mode with its set-id bits, for a look at who made a
    // note (platform/fs/note_makers.h). (This base version knows none: 5.)
    virtual Status status(struct stat& out) {
        out = {};
        return Status::Error(err::kIllegalCall);
    }
    // Gives the file, which this process made and holds, the group `group`
    // (one of the process's) and the set-group-id bit, its permission bits
    // kept, and gives it anew, for that group, the access of the file whose
    // rights `r` are, narrowed as a note's (FileRights::narrowed): the mark
    // of a note's maker (platform/fs/note_makers.h). 5, and nothing
    // changed, where the group cannot be given (and in this base version);
    // any other failure is the status, the mark perhaps half given.
    virtual Status giveMakersGroup(int64_t group, const FileRights& r) {
        (void)group;
        (void)r;
        return Status::Error(err::kIllegalCall);
    }
    // Gives the file, made by this user, the rights of a file it is to
    // replace: whoever could read or write that file may read or write this
    // one, and nobody else. Its owner and group as far as the user may give
    // them (the access list names whom they no longer cover), its extended
    // attributes as far as the user may set them, then its access list and
    // permission bits (a list inherited from the folder never stays). Any
    // other failure of a step is the status: 75 where the rights cannot be
    // had (a file system without access lists, owner or group not kept), the
    // system's failure else; the file is then not to be used in the other's
    // place. (This base version knows no rights.)
    virtual Status giveRights(const FileRights&) { return Status::Ok(); }
    // Claims the disk space for a file of `length` bytes without changing
    // its length, so that writes up to it cannot run out of space: 61 when
    // the disk lacks it. (Ok, claiming nothing, where the system offers no
    // claim, and in this base version.)
    virtual Status claimSpace(int64_t length) {
        (void)length;
        return Status::Ok();
    }

    // A file kept open beside this one for as long as this one is open (a
    // record shift's side file, so a shift does not open and close it every
    // time): closed when this file closes or goes, so it never holds a name
    // longer than this file does. `atClose`, when set, lets it go instead,
    // while this file is still open (it may then remove the companion's name,
    // under this file's locks).
    using CompanionClose = void (*)(File& self, std::unique_ptr<File>& companion);
    // Opens the companion named `path()` + `suffix`, read-write, its reads
    // and writes taking no locks of their own (only the holder of this
    // file's lock touches it): created only new (never through a link) when
    // `create`, else (or when the name is there) opened without following a
    // link, and refused unless it is a regular file with one name. Never
    // waits. One it makes lets in whom this file lets in before it is used:
    // exactly, where a file of its maker's can; else nobody further, and
    // nobody shut out who could be let in (FileRights::narrowed), and it
    // gets its maker's mark (platform/fs/note_makers.h). Where its
    // rights cannot be given it is removed and the open refused. Nothing is
    // made for a file held only for reading (75). Anything there that is no
    // note of the server's (platform/fs/note_makers.h: a link, a second name
    // of any file, one whose owner could not write this one, one others
    // could have written) is a user's, no companion: not there (53) for an
    // open, a name taken (58, never removed nor written) for a create; one
    // others could have written is, for an open, a note never applied (62,
    // described): the change it stands for may be half done.
    // Such a file keeps nobody from his note: it goes under the second name
    // (`secondCompanionSuffix`), made there only where the first is a
    // user's, and an open that finds none at the first name (nothing there,
    // or a user's file) looks at the second, under the same rules. So a
    // note stands at one of the two names, and each finder looks at both.
    // `asked`: this file's own word says a note of its stands there (the
    // header's word of a record change, which only a writer of the file
    // can set): a file of one name there whose owner may write this one no
    // more is then a note never applied either (62, described), as the
    // change may be half done; without it such a file is a user's.
    Status openCompanion(std::string_view suffix, bool create, std::unique_ptr<File>& companion,
                         bool asked = false);
    // The same at the one name `suffix` gives; `usersFile` set where a
    // user's file (above) is in the way. (This base
    // version goes through the apartment's file system; an opener that
    // knows its name on the system opens it there directly.)
    virtual Status openCompanionAt(std::string_view suffix, bool create, std::unique_ptr<File>& companion,
                                   bool& usersFile, bool asked = false);
    // Gives this file, which its opener made under a name of its own and
    // still holds, the name `name` in the same folder, only while nothing
    // has that name (58 else, and nothing changes), and syncs the folder, so
    // that the name is on the disk as the file's synced bytes are. path()
    // is `name` afterwards. 75 where the file system can give a name in one
    // step neither by rename nor by link. (This base version cannot: 5.)
    virtual Status takeName(const std::string& name) {
        (void)name;
        return Status::Error(err::kIllegalCall);
    }
    // Removes this file's name when it still names this file (anything put
    // there in its place stays). The base version cannot (5): the caller
    // removes the name through the file system after the close.
    virtual Status removeOwnName() { return Status::Error(err::kIllegalCall); }
    std::unique_ptr<File>& companion() { return companion_; }
    void setCompanionClose(CompanionClose atClose) { companionClose_ = atClose; }

protected:
    void closeCompanion() noexcept;

private:
    std::unique_ptr<File> companion_;
    CompanionClose companionClose_ = nullptr;
};

// The companion of a data file's record changes and sorts (their note,
// records/shift_journal.h).
inline constexpr std::string_view kRecordNoteSuffix = ".shift";

// The second name of a companion (a note) beside a file: its suffix with
// "~" added. Used only where a user's file (no note of the server's) holds
// the first (File::openCompanion).
std::string secondCompanionSuffix(std::string_view suffix);
// Whether `name` is the companion `suffix` of the file at `path`, at
// either of its names.
bool isCompanionName(std::string_view name, std::string_view path, std::string_view suffix);

// Reads `buf.size()` bytes at `offset`; what lies past the end of the file
// reads as NUL (only that part is filled, so a buffer kept from one read to
// the next is not cleared first).
Status readPadded(File& file, int64_t offset, std::span<char> buf);

struct DirEntry {
    std::string name;  // Windows-1252
    bool isFolder = false;
    int64_t size = 0;
};

enum class ListWhat { files, folders, all };

struct FolderHold;  // platform/fs/current_folder.h

// A current folder to come back to (FileSystem::markCurrentDirectory).
struct FolderMark {
    std::string os;  // UTF-8, as the system names it
    // The folder itself, held while the mark lives, so that a folder put
    // under its name meanwhile is never taken for it; none where only the
    // name is known (then the name decides).
    std::shared_ptr<const FolderHold> folder = nullptr;
};

class FileSystem {
public:
    virtual ~FileSystem() = default;
    virtual Status open(const std::string& path, const OpenMode& mode, std::unique_ptr<File>& file) = 0;
    virtual bool exists(const std::string& path) = 0;
    virtual bool isFolder(const std::string& path) = 0;
    // The length of a file; a folder is no file (not found, 53).
    virtual Status fileSize(const std::string& path, int64_t& bytes) = 0;
    virtual Status remove(const std::string& path) = 0;
    // Whether `path` names a regular file of that one name that this user
    // may not write (by the rights of the ids he acts with, access lists
    // included), found without opening it; `owner` then names the file's
    // owner (his user name, else his number). False for a missing name, a
    // link and anything but such a file. For a writer that replaces what
    // has the name: he may not replace what he may not change.
    virtual Status writeRefused(const std::string& path, bool& refused, std::string& owner) = 0;
    // Whether the folder of `path` keeps this user from putting another
    // file in its place (a folder with the sticky bit, where only the
    // file's owner, the folder's and a process that may act on others'
    // files may), found without touching the name, a link not followed.
    // False for a missing name. For a writer that would write beside the
    // file and rename: he writes it in place or not at all.
    virtual Status replaceRefused(const std::string& path, bool& refused) = 0;
    // Refuses (58) when `to` exists, unless it is `from` itself in other letter case.
    virtual Status rename(const std::string& from, const std::string& to) = 0;
    // Puts `from` in the place of `to` in one step, whoever holds `to` open:
    // nobody ever finds `to` missing or half written, and openers of the old
    // `to` keep a file that no longer has a name. `from` must not be held.
    virtual Status replace(const std::string& from, const std::string& to) = 0;
    // The same for a file `made` that its maker holds open until it has the
    // new name (a file written beside its target): refused (75) unless
    // `made` still has the one name it was opened by, so a file someone put
    // there meanwhile is never moved. `made` stays open: its maker puts off
    // the folder's sync (SyncAfterHolds) until it has let it go.
    virtual Status replaceHeld(File& made, const std::string& to) = 0;
    // Copies `from` over `to`, replacing an existing target, which keeps
    // its rights (as a file written beside it, platform/fs/written_beside.h).
    // Where nothing beside it can replace it (75 on the make or on the
    // rights), an existing target is overwritten in place, held against
    // every other opener, as a file written whole in place is
    // (platform/fs/in_place_note.h): the source read piece by piece, the old
    // content kept in a note until the new one is whole.
    virtual Status copy(const std::string& from, const std::string& to) = 0;
    // Makes the new file `path` holding `bytes`, in one step for every other
    // user: whoever looks finds no file there or this one whole, never a
    // part of it. It is built in a temporary file beside `path` and gets the
    // name only while no file has it in any letter case; else 58, and what
    // is there stays untouched (the caller opens it: another user's). The
    // temporary is created exclusively and removed on every failure; ones a
    // killed maker left beside `path` go with the folder's next clean-up.
    // Like `noFollow`, the file is reached through no link. On a file system
    // that can give a name in one step neither by rename nor by link (FAT,
    // some shares), the file is created empty and exclusively under its name
    // and filled under the whole-file lock: meanwhile an opener finds a short
    // file, and waits for the lock or gives it its header area itself.
    virtual Status createWhole(const std::string& path, std::string_view bytes) = 0;
    // `pattern` is a folder followed by a name pattern with * and ? ("C:/x/*.TMP");
    // a path ending in "/" lists everything. Sorted by name, case-insensitively.
    virtual Status list(const std::string& pattern, std::vector<DirEntry>& entries,
                        ListWhat what = ListWhat::files) = 0;
    virtual Status createFolder(const std::string& path) = 0;
    virtual Status removeFolder(const std::string& path) = 0;
    virtual Status changeDirectory(const std::string& path) = 0;
    // The apartment's current folder, without a trailing "/". A folder
    // Windows-1252 cannot spell comes with "?" in place of the character:
    // such a path names nothing, every open and change refuses it (64).
    // One that is gone keeps its name as far as it is known ("" where the
    // process started in a folder the system names no more), never "/".
    virtual std::string currentDirectory() = 0;
    // The current folder as the system names it, and the change back to it:
    // a caller that leaves the folder for a while comes back to exactly
    // this one, whatever its name. Where it was removed or renamed
    // meanwhile (or another folder has its name now), 76 naming it, and it
    // stays the current folder, gone: relative names are refused (76) until
    // a change goes to a folder that is there, never resolved in the folder
    // the caller left (platform/fs/current_folder.h).
    virtual FolderMark markCurrentDirectory() = 0;
    virtual Status returnToDirectory(const FolderMark& mark) = 0;
};

// The apartment's file system (the real one unless a test installed a twin).
FileSystem& fileSystem();
std::shared_ptr<FileSystem> currentFileSystem();
// Installs a file system for this apartment; nullptr brings back the real one.
void setFileSystem(std::shared_ptr<FileSystem> fs);

}  // namespace bau
