#include "platform/fs/file_system.h"

#include "core/apartment.h"
#include "platform/fs/note_makers.h"
#include "platform/fs/posix_file_system.h"
#include "platform/fs/temporary_names.h"

#include <memory>
#include <algorithm>
#include <cstring>
#include <vector>

namespace bau {

namespace {
// The apartment's file system; the real one is built on first use, so each
// apartment has its own current folder.
struct FileSystemState {
    std::shared_ptr<FileSystem> fs;
};
PerApartment<FileSystemState> g_fileSystem;
}  // namespace

std::shared_ptr<FileSystem> currentFileSystem() {
    auto& state = g_fileSystem.get();
    if (!state.fs) state.fs = std::make_shared<PosixFileSystem>();
    return state.fs;
}

FileSystem& fileSystem() { return *currentFileSystem(); }

void setFileSystem(std::shared_ptr<FileSystem> fs) { g_fileSystem->fs = std::move(fs); }

void File::closeCompanion() noexcept {
    if (companion_ && companionClose_) {
        try {
            companionClose_(*this, companion_);
        } catch (...) {
            // A close never fails for the companion's sake: it is closed below.
        }
    }
    if (companion_) (void)companion_->close();
    companion_.reset();
}

namespace {
// Who made the file at `name` (beside `data`), as a look at it shows:
// someone whose file it can be a note of the server's (only such a one's
// empty file is a killed maker's), a user's (platform/fs/note_makers.h),
// one who may write the file no more where its word asks for a note there
// (`asked`), or nobody known (it cannot be looked at).
enum class Maker { unknown, writer, user, lapsed };
Maker makerOf(const std::string& name, File& data, bool asked = false) {
    std::unique_ptr<File> look;
    OpenMode mode{Access::read, false, Share::denyNone};
    mode.noFollow = true;
    mode.guardedElsewhere = true;
    struct stat st {};
    bool known = fileSystem().open(name, mode, look).ok() && look->status(st).ok();
    if (look) (void)look->close();
    if (known) return mayBeServers(st, data)          ? Maker::writer
                      : mayBeServers(st, data, asked) ? Maker::lapsed
                                                      : Maker::user;
    // A file with another name is not opened so: a look that follows the
    // name (it reads nothing) shows such a file a user's, never a writer's.
    look.reset();
    mode.noFollow = false;
    known = fileSystem().open(name, mode, look).ok() && look->status(st).ok();
    if (look) (void)look->close();
    return known && !mayBeServers(st, data, asked) ? Maker::user : Maker::unknown;
}
}  // namespace

std::string secondCompanionSuffix(std::string_view suffix) { return std::string(suffix) + "~"; }

bool isCompanionName(std::string_view name, std::string_view path, std::string_view suffix) {
    return name == derivedPath(path, suffix) || name == derivedPath(path, secondCompanionSuffix(suffix));
}

Status File::openCompanion(std::string_view suffix, bool create, std::unique_ptr<File>& companion, bool asked) {
    bool usersFile = false;
    Status s = openCompanionAt(suffix, create, companion, usersFile, asked);
    // A maker goes to the second name only past a user's file; a finder
    // looks there wherever the first holds no companion.
    if (!usersFile && (create || s.code != err::kFileNotFound)) return s;
    bool usersSecond = false;
    Status second = openCompanionAt(secondCompanionSuffix(suffix), create, companion, usersSecond, asked);
    return !create && second.code == err::kFileNotFound ? s : second;
}

Status File::openCompanionAt(std::string_view suffix, bool create, std::unique_ptr<File>& companion,
                             bool& usersFile, bool asked) {
    usersFile = false;
    asked = asked && !create;
    const std::string name = derivedPath(path(), suffix);
    if (create && !writable())
        return Status::Error(err::kPathFileAccess, name + ": no note is written for a file held only for reading");
    OpenMode mode{Access::readWrite, create, Share::denyNone};
    mode.exclusive = create;
    mode.noFollow = true;
    mode.guardedElsewhere = true;
    mode.ownerOnly = true;
    Status s = fileSystem().open(name, mode, companion);
    // One with no byte in it is a killed maker's: taken away and made anew
    // (as PosixFile's).
    int64_t bytes = -1;
    if (create && s.code == err::kFileExists && fileSystem().fileSize(name, bytes).ok() && bytes == 0 &&
        makerOf(name, *this) == Maker::writer && fileSystem().remove(name).ok())
        s = fileSystem().open(name, mode, companion);
    const bool made = create && s.ok();
    if (create && s.code == err::kFileExists) {
        mode.create = mode.exclusive = false;
        s = fileSystem().open(name, mode, companion);
    }
    // Another name of it, whoever's, makes it a user's file, and so does
    // one whose owner could not write this one, or that others could have
    // written (platform/fs/note_makers.h), and one that cannot be opened
    // where a look shows such a file (as PosixFile's).
    int64_t count = 0;
    if (s.ok()) s = companion->links(count);
    if (s.ok() && made && count != 1) s = Status::Error(err::kPathFileAccess, name + ": has another name as well");
    struct stat st {};
    const bool looked = s.ok() && companion->status(st).ok();
    const Maker unopened = !s.ok() && s.code != err::kFileNotFound && s.code != err::kPathNotFound
                               ? makerOf(name, *this, asked)
                               : Maker::unknown;
    const NoteBytes kind = unopened == Maker::lapsed ? NoteBytes::lapsed
                           : !s.ok() || made         ? NoteBytes::servers
                           : count != 1              ? NoteBytes::users
                           : looked                  ? noteBytesOf(st, *companion, *this, asked)
                                                     : NoteBytes::servers;
    if (kind != NoteBytes::servers || unopened == Maker::user) {
        usersFile = true;
        s = (kind == NoteBytes::widened || kind == NoteBytes::lapsed) && !create
                ? Status::Described(err::kInputPastEnd,
                                    "Die Notiz \"" + name + "\" eines unterbrochenen Vorgangs an \"" + path() +
                                        "\" dürfen auch Benutzer schreiben, die \"" + path() +
                                        "\" nicht ändern dürfen; sie wird nicht angewandt, und \"" + path() +
                                        "\" ist vielleicht nur zum Teil geändert.")
                : Status::Error(create ? err::kFileExists : err::kFileNotFound,
                                name + ": no note of the server's beside " + path());
    }
    // Made its maker's alone, it lets in whom this file lets in before a
    // byte is written (as PosixFile's does), or goes.
    if (s.ok() && made) {
        FileRights own;
        s = rights(own);
        own.narrowed = true;
        if (s.ok()) s = companion->giveRights(own);
        if (s.ok()) s = markMaker(*companion, *this);
        if (!s.ok()) (void)companion->removeOwnName();
    }
    if (!s.ok() && companion) {
        (void)companion->close();
        companion.reset();
    }
    return s;
}

Status readPadded(File& file, int64_t offset, std::span<char> buf) {
    std::size_t got = 0;
    Status s = file.readAt(offset, buf, got);
    std::fill(buf.begin() + std::ptrdiff_t(std::min(got, buf.size())), buf.end(), '\0');
    return s;
}

Status File::lockIsFree(int64_t offset, int64_t length, LockKind kind, bool& free) {
    bool acquired = false;
    Status s = tryLock(offset, length, kind, acquired);
    free = s.ok() && acquired;
    if (free) (void)unlock(offset, length);
    return s;
}

Status File::viewBytes(int64_t offset, int64_t length, int64_t unit,
                       const std::function<Status(std::string_view)>& use) {
    if (length <= 0) return Status::Ok();
    const int64_t piece = movePiece(length, unit);
    const std::unique_ptr<char[]> buffer = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(piece));
    for (int64_t done = 0; done < length;) {
        const int64_t n = std::min(piece, length - done);
        std::size_t got = 0;
        Status s = readAt(offset + done, std::span<char>(buffer.get(), std::size_t(n)), got);
        if (!s.ok()) return s;
        std::memset(buffer.get() + got, 0, std::size_t(n) - got);
        s = use(std::string_view(buffer.get(), std::size_t(n)));
        if (!s.ok()) return s;
        done += n;
    }
    return Status::Ok();
}

Status File::moveBytes(int64_t from, int64_t to, int64_t length, int64_t& done, const MoveMarks& marks) {
    done = 0;
    if (length <= 0 || from == to) return Status::Ok();
    // A process killed in the middle of a write leaves its low pages written.
    // That order is the safe one for a move down, which goes in large writes.
    // A move up reads a large piece and writes it back from the top, each
    // write inside one page of the file: every byte it covers is still in
    // its old place below until a later write reaches it. Pieces are whole
    // units, so a piece's note names whole units.
    const bool up = to > from;
    const int64_t piece = movePiece(length, marks.unit);
    // Every byte of a piece is read or cleared before it is written: the
    // buffer needs no clearing of its own.
    const std::unique_ptr<char[]> buffer = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(piece));
    char* const data = buffer.get();
    while (done < length) {
        const int64_t n = std::min(piece, length - done);
        const int64_t offset = up ? length - done - n : done;
        std::size_t got = 0;
        Status s = readAt(from + offset, std::span<char>(data, std::size_t(n)), got);
        if (!s.ok()) return s;
        std::memset(data + got, 0, std::size_t(n) - got);
        if (marks.beforePiece) {
            s = marks.beforePiece(from + offset, std::string_view(data, std::size_t(n)));
            if (!s.ok()) return s;
        }
        if (!up) {
            s = writeAt(to + offset, std::string_view(data, std::size_t(n)));
            if (!s.ok()) return s;
        }
        const int64_t start = to + offset;
        for (int64_t end = start + n; up && end > start;) {
            const int64_t page = std::max(start, (end - 1) / kPageBytes * kPageBytes);
            s = writeAt(page, std::string_view(data + (page - start), std::size_t(end - page)));
            if (!s.ok()) return s;
            end = page;
        }
        done += n;
    }
    return Status::Ok();
}

}  // namespace bau
