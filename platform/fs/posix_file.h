#pragma once
// An open file on Linux: one open-file description with its share markers,
// the byte ranges this opener holds locked, and Windows' mandatory locking
// emulated around every read and write.

#include "platform/fs/file_system.h"
#include "platform/fs/posix_kept_mapping.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>

namespace bau {

// The rule of OpenMode::noFollow for the file `opened` (fstat) found
// under `path` (its lstat): 75 unless it is that regular file with one name.
Status ownNameOf(const struct stat& opened, const struct stat& named, const std::string& path);

// File::giveRights on the descriptor of a file this user made: owner and
// group as far as this user may give them, the attributes, then the access
// list and mode that let in whom the other file lets in. Any failure is the
// status, the rights perhaps half given: 75 where they cannot be had.
Status giveRightsTo(int fd, const FileRights& r);

// The refusal of the note `name` (at `os`) beside the data file `data`
// after opening it failed with `failure`, described for the user where
// something stands at its name that cannot be used: a link, anything but a
// regular file of one name, a note with content this user may not open,
// and, where its maker could not take it away (`removalRefused`), an empty
// one. Each named with who can complete or remove it
// (posix_note_refusals.cpp); else `failure` as it is.
Status noteRefusal(const std::string& os, const std::string& name, const std::string& data, const Status& failure,
                   bool removalRefused);

// The refusal of a maker of the note `name` (at `os`) beside the data file
// `data` who finds there a file `named` (its stat) of a user who could not
// write `data`: that user's own, not used, not removed, and named with
// who can remove it (posix_note_refusals.cpp): 58, as for a name taken.
Status userFileAtNote(const struct stat& named, const std::string& os, const std::string& name,
                      const std::string& data);

// The same for a file there of one name whose owner could write `data` but
// which others could have written who may not write `data` now (a widened
// one, platform/fs/note_makers.h): for a maker (`create`) in the way (58);
// for a finder a note that is never applied, whose file may be half
// changed (62). Both named with who can remove it.
Status widenedFileAtNote(const struct stat& named, const std::string& os, const std::string& name,
                         const std::string& data, bool create);

class PosixFile final : public File {
public:
    // Takes over fd, whose share markers are already claimed; `id` its
    // device and file number (from its fstat); `osPath` is the name it was
    // opened by, as the system spells it; `openedSize` and `openedLinks` the
    // length and count of names the open saw once its markers were claimed
    // (-1: none).
    PosixFile(int fd, std::string path, bool writable, bool guardedElsewhere = false,
              KeptMapping::FileId id = {}, std::string osPath = {}, int64_t openedSize = -1,
              int64_t openedLinks = -1);
    ~PosixFile() override;
    PosixFile(const PosixFile&) = delete;
    PosixFile& operator=(const PosixFile&) = delete;

    Status readAt(int64_t offset, std::span<char> buf, std::size_t& got) override;
    Status writeAt(int64_t offset, std::string_view data) override;
    Status size(int64_t& bytes) override;
    Status truncate(int64_t bytes) override;
    // A move up through the kept mapping of the file, one distance at a
    // time from the top; where the system cannot fault in its pages, in page
    // writes handed to the kernel as ordered chains.
    using File::moveBytes;
    Status moveBytes(int64_t from, int64_t to, int64_t length, int64_t& done, const MoveMarks& marks) override;
    // Through the kept mapping where the range is warm and this opener
    // holds it locked.
    Status viewBytes(int64_t offset, int64_t length, int64_t unit,
                     const std::function<Status(std::string_view)>& use) override;
    Status sync() override;
    Status lock(int64_t offset, int64_t length, LockKind kind, std::chrono::milliseconds wait) override;
    Status tryLock(int64_t offset, int64_t length, LockKind kind, bool& acquired) override;
    Status unlock(int64_t offset, int64_t length) override;
    Status lockIsFree(int64_t offset, int64_t length, LockKind kind, bool& free) override;
    Status links(int64_t& count) override;
    Status identity(uint64_t& device, uint64_t& inode) override;
    Status rights(FileRights& out) override;
    Status giveRights(const FileRights& r) override;
    Status status(struct stat& out) override;
    Status giveMakersGroup(int64_t group, const FileRights& r) override;
    Status claimSpace(int64_t length) override;
    // Straight at the system under this file's own name: no case-insensitive
    // lookup of a name the server makes itself. `create` is asked only by a
    // writer that excludes every other writer of the companion (a shift's
    // or a sort's hold of the file, a chain writer's turn): one it finds
    // there with no byte in it is a killed writer's, taken away and made
    // anew (as the base version does).
    Status openCompanionAt(std::string_view suffix, bool create, std::unique_ptr<File>& companion,
                           bool& usersFile, bool asked = false) override;
    Status removeOwnName() override;
    Status takeName(const std::string& name) override;
    Status close() override;
    const std::string& path() const override { return path_; }
    bool writable() const override { return writable_; }
    Status checkOwnName() override;

private:
    struct Held {
        int64_t offset;
        int64_t length;
        LockKind kind;
        int64_t end() const { return offset + length; }
    };
    class AccessGuard;

    // Every use of the file goes through here, and ends what the last look
    // answered.
    Status usable(bool forWriting);
    // The file's length and count of names as the system gives them now,
    // into `looked_`: a query of either.
    Status look();
    // Whether this opener holds the exclusive lock of the whole file: then
    // no other opener changes the file's length.
    bool holdsWholeFile() const;
    // The file's length while this opener holds the whole file (read once),
    // else -1.
    int64_t wholeFileSize();
    // The length is known from here on, or `bytes` long at least.
    void sizeKnown(int64_t bytes) { knownSize_ = holdsWholeFile() ? bytes : -1; }
    void sizeAtLeast(int64_t bytes) {
        if (knownSize_ >= 0) knownSize_ = std::max(knownSize_, bytes);
    }
    // Whether this opener holds every byte of [offset, offset + length) locked.
    bool holds(int64_t offset, int64_t length) const;
    // Reads the bytes from the kept mapping where it holds them warm under
    // the whole-file lock; false (nothing read) else.
    bool readWarm(int64_t offset, std::span<char> buf);
    // The move down, the range already guarded.
    Status moveDown(int64_t from, int64_t to, int64_t length, int64_t& done, const MoveMarks& marks);
    // Makes the file `end` bytes long from `bytes`, for a move up.
    Status growTo(int64_t bytes, int64_t end);
    // The move up without the mapping, the range already guarded.
    Status moveUpByPages(int64_t from, int64_t to, int64_t length, int64_t& done, const MoveMarks& marks);
    // A file at the companion `name` (at `os`) that is no note of the
    // server's (platform/fs/note_makers.h): none there (53) for an open, a
    // name taken (58) for a create; a `widened` one a note never applied
    // (62) for an open.
    Status refuseUsersFile(const struct stat& named, const std::string& os, const std::string& name, bool create,
                           bool widened) const;
    // Takes [offset, offset + length) for this opener, trying for `wait`.
    Status take(int64_t offset, int64_t length, LockKind kind, std::chrono::milliseconds wait, bool& acquired);
    // Locks the parts of [offset, offset + length) that this opener does not
    // hold, shared for a read and exclusive for a write, into `guard`.
    Status guardAccess(int64_t offset, int64_t length, bool forWriting, AccessGuard& guard);
    // Runs io() with the range guarded.
    template <class Io>
    Status guarded(int64_t offset, std::size_t n, bool forWriting, Io io);

    int fd_;
    // The process that opened fd_: only it gives back the description's
    // locks and markers (a forked child's copy of this file closes only).
    pid_t opener_;
    std::string path_;
    bool writable_;
    bool guardedElsewhere_;
    // The file's length while this opener holds the whole file exclusively
    // (read once, then kept by its own writes and cuts); -1 when unknown.
    int64_t knownSize_ = -1;
    // The system's last word on the file's length and count of names: the
    // open's look at its name after the claim, or the last fstat. It
    // answers the next query of either while no file of the process was
    // used in between (a change of another opener's may be learnt so, and
    // must then be seen) and it comes at once, as a query made then would
    // (no lock of this opener makes it safe to keep for longer). The file's
    // device and file number never change: `id_` answers them.
    struct Looked {
        int64_t size = -1;  // -1: none
        int64_t links = -1;
        uint64_t uses = 0;  // the count of uses it holds for
        std::chrono::steady_clock::time_point at;
    } looked_;
    std::vector<Held> held_;  // disjoint, sorted by offset
    // The range [from, end) a marked move up made through the mapping under
    // the whole-file lock held now, and its mark word (none: -1).
    struct MovedRange {
        int64_t from = 0, end = 0, markAt = -1;
    } moved_;
    KeptMapping mapping_;     // of the moves up, parked when the file is closed
    KeptMapping::FileId id_;
    std::string osPath_;  // a parked mapping is dropped once this name leads elsewhere
};

}  // namespace bau
