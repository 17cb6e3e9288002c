#include "platform/fs/posix_file_system.h"

#include "platform/codepage/codepage.h"
#include "platform/codepage/unspellable.h"
#include "platform/fs/in_place_note.h"
#include "platform/fs/own_holds.h"
#include "platform/fs/path_names.h"
#include "platform/fs/posix_calls.h"
#include "platform/fs/posix_file.h"
#include "platform/fs/scratch_files.h"
#include "platform/fs/share_modes.h"
#include "platform/fs/sync_after_holds.h"
#include "platform/fs/temporary_names.h"

#include <algorithm>
#include <functional>

#include <fcntl.h>

namespace bau {

namespace {

// Owns a descriptor until it is handed on; gives back what it holds
// (its share markers) when it lets it go.
class FdHolder {
public:
    explicit FdHolder(int fd = -1) : fd_(fd) {}
    FdHolder(const FdHolder&) = delete;
    FdHolder& operator=(const FdHolder&) = delete;
    ~FdHolder() { sys::releaseAndCloseQuietly(fd_, opener_); }
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }
    void reset(int fd) {
        sys::releaseAndCloseQuietly(fd_, opener_);
        fd_ = fd;
    }
    Status close() { return sys::releaseAndClose(release(), opener_); }

private:
    int fd_;
    pid_t opener_ = sys::thisProcess();
};

// A file held for a change of its name or existence: open here with every
// other opener kept out, so none may hold it now or open it meanwhile.
Status holdAlone(const std::string& osPath, FdHolder& holder) {
    int fd = -1;
    Status s = sys::openFile(osPath, O_RDONLY | O_NONBLOCK, fd);
    if (!s.ok()) return s;
    holder.reset(fd);
    s = share::claim(fd, OpenMode{Access::read, false, Share::denyReadWrite});
    if (!s.ok()) return Status::Error(s.code, "file is open by another user");
    return s;
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

KeptMapping::FileId fileIdOf(const struct stat& st) { return {uint64_t(st.st_dev), uint64_t(st.st_ino)}; }

// The file at `osPath` leaves its name (removed or replaced): a mapping an
// opener of it parked goes with it.
void forgetMappingOf(const std::string& osPath) {
    struct stat st {};
    if (sys::statPath(osPath, st, sys::Subject::file).ok()) KeptMapping::forgetParked(fileIdOf(st));
}

Status notFound(const std::string& path) { return Status::Error(err::kFileNotFound, path + ": file not found"); }

// A name given, taken or changed is reported done only once it is on the
// disk: a power cut after the call returned brings back no old name nor
// takes the new one (a file's bytes are synced before it gets a name).
// Made once the call let go of what it held, or by the caller's
// SyncAfterHolds once the caller has.
Status onTheDisk(Status s, const std::string& osPath) { return s.ok() ? syncNameAtEnd(osPath) : s; }

constexpr int kOpenAttempts = 5;
constexpr std::size_t kCopyChunk = 64 * 1024;

}  // namespace

Status PosixFileSystem::resolve(const std::string& path, ResolvedPath& out, Look look) {
    if (path.empty() || path[0] == '/' || path[0] == '\\') return resolvePath(std::string(), path, out, look);
    const std::string* here = nullptr;
    if (Status s = here_.forRelative(path, here); !s.ok()) {
        out = {};
        return s;
    }
    return resolvePath(*here, path, out, look);
}

Status PosixFileSystem::resolveFolder(const std::string& path, std::string& os) {
    ResolvedPath target;
    Status s = resolve(path, target);
    if (!s.ok()) return s;
    bool folder = false;
    if (!target.exists || !sys::pathExists(target.os, &folder) || !folder)
        return Status::Error(err::kPathNotFound, path + ": folder not found");
    os = std::move(target.os);
    return Status::Ok();
}

Status PosixFileSystem::open(const std::string& path, const OpenMode& mode, std::unique_ptr<File>& file) {
    file.reset();
    ResolvedPath target;
    // A file that is only opened is opened by the name the resolution gives
    // it without a look of its own (the open and its checks look at it):
    // only when that open fails is the path looked at and walked. A create
    // must know first whether a case variant exists.
    // A file of the layer's own made under a tag just drawn has no name in
    // other letters to be looked for (platform/fs/temporary_names.h).
    const Look look = !mode.create                                                    ? Look::none
                      : mode.exclusive && isHeldTemporaryName(lastComponent(path)) ? Look::fresh
                                                                                     : Look::whole;
    Status s = resolve(path, target, look);
    if (!s.ok()) return s;
    if (!target.exists && !mode.create) return notFound(path);
    if (target.exists && mode.create && mode.exclusive)
        return Status::Error(err::kFileExists, path + ": file exists");
    bool writes = mode.access == Access::readWrite;
    int flags = (writes ? O_RDWR : O_RDONLY) | (mode.create ? O_CREAT : 0);
    if (mode.create && mode.exclusive) flags |= O_EXCL;
    if (mode.noFollow) flags |= O_NOFOLLOW;
    // A named pipe or device planted under a data file's name would block
    // the open (or every read) for ever: the open does not wait, and what it
    // finds is refused unless it is a regular file. On a regular file the
    // flag changes nothing.
    flags |= O_NONBLOCK;
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        int fd = -1;
        s = sys::openFile(target.os, flags, fd, mode.create && mode.ownerOnly ? 0600 : 0666);
        if (!s.ok() && target.unlooked) {
            s = resolve(path, target);
            if (!s.ok()) return s;
            if (!target.exists) return notFound(path);
            --attempt;  // not a change under another user
            continue;
        }
        if (!s.ok()) return s;
        FdHolder holder(fd);
        struct stat opened {};
        s = sys::statFd(fd, opened);
        if (!s.ok()) return s;
        if (S_ISDIR(opened.st_mode)) return Status::Error(err::kPathFileAccess, path + ": is a folder");
        if (!S_ISREG(opened.st_mode))
            return Status::Error(mode.noFollow ? err::kPathFileAccess : err::kDeviceIo, path + ": is no regular file");
        s = share::claim(fd, mode);
        // A channel of this program's own in the way: no other user's.
        if (s.code == err::kPermissionDenied &&
            own_holds::holds(uint64_t(opened.st_dev), uint64_t(opened.st_ino), share::opposedBy(mode)))
            return share::heldByThisProgram(path);
        if (!s.ok()) return Status::Error(s.code, path + ": " + s.detail);
        // A remove or copy-over between our open and our claim leaves us a
        // file that no longer has this name: open again.
        struct stat named {};
        const Status found = mode.noFollow ? sys::linkStatPath(target.os, named)
                                           : sys::statPath(target.os, named, sys::Subject::file);
        if (found.ok() && sameFile(named, opened)) {
            if (mode.noFollow) {
                s = ownNameOf(opened, named, path);
                if (!s.ok()) return s;
            }
            if (own_holds::openingChannel())
                own_holds::note(holder.get(), uint64_t(opened.st_dev), uint64_t(opened.st_ino), share::markersOf(mode));
            // The look at the name came after the claim and found this file:
            // its length is as fresh as a query right after the open.
            file = std::make_unique<PosixFile>(holder.release(), utf8ToCp1252(target.os), writes,
                                               mode.guardedElsewhere, fileIdOf(opened), target.os,
                                               int64_t(named.st_size), int64_t(named.st_nlink));
            return Status::Ok();
        }
    }
    return Status::Error(err::kPermissionDenied, path + ": file keeps changing under another user");
}

bool PosixFileSystem::exists(const std::string& path) {
    ResolvedPath target;
    return resolve(path, target).ok() && target.exists;
}

bool PosixFileSystem::isFolder(const std::string& path) {
    ResolvedPath target;
    if (!resolve(path, target).ok() || !target.exists) return false;
    if (target.measured) return target.folder;
    bool folder = false;
    return sys::pathExists(target.os, &folder) && folder;
}

Status PosixFileSystem::fileSize(const std::string& path, int64_t& bytes) {
    bytes = 0;
    ResolvedPath target;
    Status s = resolve(path, target);
    if (!s.ok()) return s;
    if (!target.exists) return notFound(path);
    // The resolution looked at the path already, unless a listing found it.
    if (!target.measured) {
        struct stat st {};
        if (!sys::statPath(target.os, st, sys::Subject::file).ok()) return notFound(path);
        target.folder = S_ISDIR(st.st_mode);
        target.size = int64_t(st.st_size);
    }
    if (target.folder) return notFound(path);
    bytes = target.size;
    return Status::Ok();
}

Status PosixFileSystem::remove(const std::string& path) {
    ResolvedPath target;
    Status s = resolve(path, target);
    if (!s.ok()) return s;
    struct stat named {};
    if (!target.exists || !sys::linkStatPath(target.os, named).ok()) return notFound(path);
    if (S_ISDIR(named.st_mode)) return Status::Error(err::kPathFileAccess, path + ": is a folder");
    // A link is a name only: nobody holds it open, and removing it never
    // reaches its target (a link planted where a file of ours belongs).
    if (S_ISLNK(named.st_mode)) return onTheDisk(sys::removeFile(target.os), target.os);
    FdHolder held;
    s = holdAlone(target.os, held);
    if (!s.ok()) return s;
    forgetMappingOf(target.os);
    s = sys::removeFile(target.os);
    held.reset(-1);
    // The server's own scratch goes unsynced (platform/fs/scratch_files.h).
    if (scratch::isScratch(uint64_t(named.st_dev), uint64_t(named.st_ino))) {
        if (s.ok()) scratch::forget(uint64_t(named.st_dev), uint64_t(named.st_ino));
        return s;
    }
    return onTheDisk(s, target.os);
}

Status PosixFileSystem::writeRefused(const std::string& path, bool& refused, std::string& owner) {
    refused = false;
    owner.clear();
    ResolvedPath target;
    Status s = resolve(path, target);
    if (!s.ok() || !target.exists) return s;
    struct stat named {};
    if (!sys::linkStatPath(target.os, named).ok() || !S_ISREG(named.st_mode) || named.st_nlink != 1) return s;
    // Asked of the name itself, not through a link swapped in meanwhile.
    bool may = true;
    s = sys::mayWritePath(target.os, may);
    refused = s.ok() && !may;
    if (refused) owner = sys::userName(named.st_uid);
    return s;
}

Status PosixFileSystem::replaceRefused(const std::string& path, bool& refused) {
    refused = false;
    ResolvedPath target;
    // The question looks at the folder, and at the name only where the
    // folder has the sticky bit: only then is the name walked for, where
    // it is not there as spelled.
    Status s = resolve(path, target, Look::none);
    if (!s.ok() || !target.exists) return s;
    bool may = true, missing = false;
    s = sys::mayReplaceName(target.os, may, &missing);
    if (s.ok() && missing && target.unlooked) {
        if (!(s = resolve(path, target)).ok() || !target.exists) return s;
        s = sys::mayReplaceName(target.os, may);
    }
    refused = s.ok() && !may;
    return s;
}

Status PosixFileSystem::resolveMove(const std::string& from, const std::string& to, ResolvedPath& source,
                                    ResolvedPath& target) {
    Status s = resolve(from, source);
    if (!s.ok()) return s;
    if (!source.exists) return notFound(from);
    return resolve(to, target);
}

Status PosixFileSystem::rename(const std::string& from, const std::string& to) {
    ResolvedPath source, target;
    Status s = resolveMove(from, to, source, target);
    if (!s.ok()) return s;
    struct stat moved {}, existing {};
    s = sys::statPath(source.os, moved, sys::Subject::file);
    if (!s.ok()) return s;
    // A new name that differs only in letter case finds the file itself.
    bool caseOnly = target.exists && sys::statPath(target.os, existing, sys::Subject::file).ok() &&
                    sameFile(moved, existing);
    if (target.exists && !caseOnly) return Status::Error(err::kFileExists, to + ": file already exists");
    FdHolder held;
    if (!S_ISDIR(moved.st_mode)) {
        s = holdAlone(source.os, held);
        if (!s.ok()) return s;
    }
    const std::string named = caseOnly ? folderOf(target.os) + "/" + cp1252ToUtf8(lastComponent(to)) : target.os;
    s = caseOnly ? sys::renameReplace(source.os, named) : sys::renameNoReplace(source.os, named);
    // Synced once the file is let go, which others opening it by its new
    // name meet; both folders, where it went from one to another.
    held.reset(-1);
    if (s.ok() && folderOf(source.os) != folderOf(named)) s = syncNameAtEnd(source.os);
    return onTheDisk(s, named);
}

Status PosixFileSystem::replace(const std::string& from, const std::string& to) {
    ResolvedPath source, target;
    Status s = resolveMove(from, to, source, target);
    if (!s.ok()) return s;
    struct stat moved {};
    s = sys::statPath(source.os, moved, sys::Subject::file);
    if (!s.ok()) return s;
    if (S_ISDIR(moved.st_mode)) return Status::Error(err::kPathFileAccess, from + ": is a folder");
    // Held alone until renamed, so no one writes into the new content meanwhile.
    FdHolder held;
    s = holdAlone(source.os, held);
    if (!s.ok()) return s;
    if (target.exists) forgetMappingOf(target.os);
    // Unsynced: the error log's cut, which follows every report once the
    // log is full, and whose lines are not synced either.
    return sys::renameReplace(source.os, target.os);
}

Status PosixFileSystem::replaceHeld(File& made, const std::string& to) {
    ResolvedPath target;
    Status s = resolve(to, target);
    if (!s.ok()) return s;
    // Held by its maker, the file is still the one made under this name
    // (nobody's clean-up takes a held file): one look that it is.
    s = made.checkOwnName();
    if (!s.ok()) return s;
    if (target.exists) forgetMappingOf(target.os);
    return onTheDisk(sys::renameReplace(cp1252ToUtf8(made.path()), target.os), target.os);
}

Status PosixFileSystem::copy(const std::string& from, const std::string& to) {
    // The target's folder is synced once the source and the old target are
    // let go: other users' opens meet both holds.
    SyncAfterHolds later;
    Status s = copyHeld(from, to);
    return s.ok() ? later.settle() : s;
}

Status PosixFileSystem::copyHeld(const std::string& from, const std::string& to) {
    std::unique_ptr<File> source;
    Status s = open(from, OpenMode{Access::read, false, Share::denyWrite}, source);
    if (!s.ok()) return s;
    ResolvedPath target;
    s = resolve(to, target);
    if (!s.ok()) return s;
    std::unique_ptr<File> replaced;  // keeps other users off the old target until it is replaced
    if (target.exists) {
        if (isFolder(to)) return Status::Error(err::kPathFileAccess, to + ": is a folder");
        s = open(to, OpenMode{Access::readWrite, false, Share::denyReadWrite}, replaced);
        if (!s.ok()) return s;
    }
    s = copyInto(*source, target.os, replaced.get());
    if (replaced) (void)replaced->close();
    (void)source->close();
    return s;
}

namespace {

// Copies [from, end) of `source` to the same place through `write`; with
// `end` -1 up to where the reads end.
Status copyRange(File& source, int64_t from, int64_t end, std::string& buffer,
                 const std::function<Status(int64_t, std::string_view)>& write) {
    for (int64_t offset = from; end < 0 || offset < end;) {
        std::size_t got = 0;
        const std::size_t want =
            end < 0 ? buffer.size() : std::size_t(std::min<int64_t>(end - offset, int64_t(buffer.size())));
        Status s = source.readAt(offset, std::span<char>(buffer.data(), want), got);
        if (!s.ok()) return s;
        if (got == 0 && end < 0) return Status::Ok();
        if (got == 0) return Status::Error(err::kDeviceIo, source.path() + ": shorter than it was");
        s = write(offset, std::string_view(buffer.data(), got));
        if (!s.ok()) return s;
        offset += int64_t(got);
    }
    return Status::Ok();
}

// A copy over a target that nothing beside it can replace: the target,
// held by the copy alone, is written in place as a whole file is
// (platform/fs/in_place_note.h), the source read piece by piece.
Status copyInPlace(File& source, File& target) {
    int64_t length = 0;
    Status s = source.size(length);
    if (!s.ok()) return s;
    // The source must end where its length says (no file of the system's
    // that reads otherwise) before a byte of the target is written.
    char past = 0;
    std::size_t got = 0;
    s = source.readAt(length, std::span<char>(&past, 1), got);
    if (s.ok() && got != 0) s = Status::Error(err::kDeviceIo, source.path() + ": longer than it says");
    return s.ok() ? writeInPlace(target, source, length) : s;
}

}  // namespace

Status PosixFileSystem::copyInto(File& source, const std::string& targetOs, File* replaced) {
    // The copy goes to a new file beside the target and replaces it only
    // when complete, so a failure leaves the old target as it was; where
    // the folder lets only its owner put a file in its place (the sticky
    // bit), the target is overwritten, before anything is made beside it.
    bool mayReplace = true;
    if (replaced != nullptr && sys::mayReplaceName(targetOs, mayReplace).ok() && !mayReplace)
        return copyInPlace(source, *replaced);
    // What copies killed half-way left in the folder goes; a copy under way
    // holds its temporary (below), which keeps it.
    removeDeadTemporaries(folderOf(targetOs));
    // A copy that replaces a file keeps its rights: the new file is the
    // copier's alone until it has them. Where they cannot be read, the copy
    // is refused.
    FileRights rights;
    const bool keepsRights = replaced != nullptr;
    if (keepsRights) {
        Status s = replaced->rights(rights);
        if (!s.ok())
            return Status::Error(s.code, utf8ToCp1252(targetOs) + ": its rights cannot be read (" + s.detail + ")");
    }
    std::string temp;
    FdHolder out;
    for (int attempt = 0; out.get() < 0; ++attempt) {
        // Exclusive and unguessable: nobody can plant a link or take the
        // name beforehand in a folder other users write to.
        temp = folderOf(targetOs) + "/" + copyTemporaryName(nameOf(targetOs));
        int fd = -1;
        Status s = sys::openFile(temp, O_RDWR | O_CREAT | O_EXCL, fd, replaced != nullptr ? 0600 : 0666);
        // A folder the user may not add to: the old target is overwritten.
        if (!s.ok() && s.code == err::kPathFileAccess && replaced != nullptr) return copyInPlace(source, *replaced);
        if (!s.ok() && (s.code != err::kFileExists || attempt > 100)) return s;
        if (!s.ok()) continue;
        out.reset(fd);
        // Held open until renamed, so that another copy's clean-up leaves it;
        // one that took it away before the claim leaves a file without the
        // name: made again.
        struct stat made {}, named {};
        const bool held = share::claim(fd, OpenMode{Access::readWrite, false, Share::denyNone}).ok();
        const bool ours = sys::statFd(fd, made).ok() && sys::linkStatPath(temp, named).ok() && sameFile(made, named);
        if (!held && ours) (void)sys::removeFile(temp);
        if (!held || !ours) out.reset(-1);
        if (out.get() < 0 && attempt > 100) return Status::Error(err::kPermissionDenied, temp + ": taken away");
    }
    Status s = keepsRights ? giveRightsTo(out.get(), rights) : Status::Ok();
    if (s.code == err::kPathFileAccess) {
        // No new file can let in whom the old one lets in: it is overwritten.
        (void)sys::removeFile(temp);
        out.reset(-1);
        return copyInPlace(source, *replaced);
    }
    std::string buffer(kCopyChunk, '\0');
    const auto write = [&](int64_t at, std::string_view bytes) {
        return sys::writeAt(out.get(), at, bytes.data(), bytes.size());
    };
    if (s.ok()) s = copyRange(source, 0, -1, buffer, write);
    if (s.ok()) s = sys::syncFd(out.get());
    if (s.ok()) forgetMappingOf(targetOs);
    // Renamed while still held: nobody's clean-up can take it in between.
    if (s.ok()) s = onTheDisk(sys::renameReplace(temp, targetOs), targetOs);
    // A note the replaced file's write in place left is void now.
    if (s.ok() && replaced != nullptr) dropVoidNote(*replaced);
    if (!s.ok()) (void)sys::removeFile(temp);
    const Status closed = out.close();
    return s.ok() ? closed : s;
}

Status PosixFileSystem::list(const std::string& pattern, std::vector<DirEntry>& entries, ListWhat what) {
    entries.clear();
    std::size_t slash = pattern.find_last_of("/\\");
    std::string folder = slash == std::string::npos ? std::string(".") : pattern.substr(0, slash + 1);
    std::string names = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
    if (names.empty()) names = "*";
    std::string dirOs;
    Status s = resolveFolder(folder, dirOs);
    if (!s.ok()) return s;
    std::vector<sys::RawEntry> raw;
    s = sys::readDir(dirOs, raw, true);
    if (!s.ok()) return s;
    for (auto& e : raw) {
        // A name the server cannot spell, or one it would refuse to open.
        auto name = cp1252Form(e.name);
        if (!name || holdsWildcard(*name)) continue;
        if ((what == ListWhat::files && e.isFolder) || (what == ListWhat::folders && !e.isFolder)) continue;
        if (!matchesWildcard(*name, names)) continue;
        entries.push_back(DirEntry{std::move(*name), e.isFolder, e.size});
    }
    auto upper = [](std::string text) {
        for (char& c : text) c = static_cast<char>(upperCp1252(static_cast<unsigned char>(c)));
        return text;
    };
    std::sort(entries.begin(), entries.end(), [&](const DirEntry& a, const DirEntry& b) {
        std::string ua = upper(a.name), ub = upper(b.name);
        return ua != ub ? ua < ub : a.name < b.name;
    });
    return Status::Ok();
}

Status PosixFileSystem::createFolder(const std::string& path) {
    ResolvedPath target;
    Status s = resolve(path, target);
    if (!s.ok()) return s;
    if (target.exists) return Status::Error(err::kPathFileAccess, path + ": already exists");
    // The temporary folder the start-up makes: the server's own scratch,
    // made anew where a power cut took it (platform/fs/scratch_files.h).
    if (scratch::makingFolder()) return sys::makeDir(target.os);
    return onTheDisk(sys::makeDir(target.os), target.os);
}

Status PosixFileSystem::removeFolder(const std::string& path) {
    std::string os;
    Status s = resolveFolder(path, os);
    return s.ok() ? onTheDisk(sys::removeDir(os), os) : s;
}

Status PosixFileSystem::changeDirectory(const std::string& path) {
    std::string os;
    Status s = resolveFolder(path, os);
    return s.ok() ? here_.enter(os) : s;
}

std::string PosixFileSystem::currentDirectory() { return utf8ToCp1252(here_.name()); }

FolderMark PosixFileSystem::markCurrentDirectory() { return here_.mark(); }

Status PosixFileSystem::returnToDirectory(const FolderMark& mark) { return here_.returnTo(mark); }

}  // namespace bau
