// An open file on Linux (posix_file.h): its share claim, the locks of this
// opener, Windows' mandatory locking around every read and write, and the
// moves and writes of a record shift.
//
// Under the exclusive whole-file lock no opener of this layer changes the
// file's length, so the opener reads it once and keeps it by its own
// writes and cuts (`knownSize_`); reads inside pages a move faulted in come
// from the kept mapping, and a 4-byte write there (the count, a mark) is
// one store into it. An insert in the middle of a file thus costs few calls
// under the lock: the lock and its release, the length, the note's side
// file (its link count and its head), the growth and the copy.
// - A move up that grows the file by up to 16 KiB writes zeros at the old
//   end instead of setting the length: a grown length drops the pages past
//   the old end from every mapping, a file grown by a write keeps them. A
//   write cut short is cut back to the old length, so a refused growth
//   leaves the file as it was.
// - The new record of an insert is stored into the kept mapping instead of
//   written (`KeptMapping::storeWhileNoted`) only inside the range a marked
//   move made through the mapping under the lock held now, and while the
//   header's mark word is not NUL: a process killed inside the store leaves
//   a noted change, which the next holder of the lock undoes, the torn slot
//   with it. Every other write goes as a system write.
// - A write the disk refuses part-way is carried on from where it stopped,
//   and the caller learns how far it came, so a move reports in `done`
//   exactly the bytes in their new place.

#include "platform/fs/posix_file.h"

#include "platform/codepage/codepage.h"
#include "platform/fs/note_makers.h"
#include "platform/fs/posix_access_lists.h"
#include "platform/fs/posix_attributes.h"
#include "platform/fs/posix_calls.h"
#include "platform/fs/share_modes.h"
#include "platform/fs/temporary_names.h"

#include <memory>
#include <algorithm>
#include <cstring>
#include <atomic>

#include <fcntl.h>

namespace bau {

namespace {
Status badRange() { return Status::Error(err::kIllegalCall, "byte range outside the file's range"); }

bool validRange(int64_t offset, int64_t length) {
    return offset >= 0 && length >= 0 && offset <= kWholeFile - length;
}

// Uses of open files in this process (queries of their length or names
// among them), so that a look at a file is given again only where no file
// was used since: a change another opener made there must be seen by the
// next query.
std::atomic<uint64_t> fileUses{0};

// And only for a moment after the look: what this process learns of other
// openers by other ways than its files (a child it waited for, a user it
// heard) comes later than that.
constexpr std::chrono::microseconds kLookFresh{1000};

Status closedFile() { return Status::Error(err::kBadFileNumber, "file is closed"); }

Status lockConflict() { return Status::Error(err::kPermissionDenied, "range locked by another user"); }

// Whether [from, to) carries no lock of another opener, waited for as long
// as another's hold may last.
Status waitUntilFree(int fd, int64_t from, int64_t to) {
    bool free = false;
    Status s = share::waitUntilFree(fd, F_WRLCK, from, to - from, share::kHoldWait, free);
    if (!s.ok() || free) return s;
    return lockConflict();
}
}  // namespace

// The short locks of one access; released when the access is over.
class PosixFile::AccessGuard {
public:
    explicit AccessGuard(int fd) : fd_(fd) {}
    AccessGuard(const AccessGuard&) = delete;
    AccessGuard& operator=(const AccessGuard&) = delete;
    ~AccessGuard() {
        for (const auto& [offset, length] : pieces_) sys::unlockQuietly(fd_, offset, length);
    }
    Status take(short type, int64_t offset, int64_t length) {
        bool acquired = false;
        Status s = share::lockWithin(fd_, type, offset, length, share::kHoldWait, acquired);
        if (!s.ok()) return s;
        if (!acquired) return lockConflict();
        pieces_.emplace_back(offset, length);
        return Status::Ok();
    }

private:
    int fd_;
    std::vector<std::pair<int64_t, int64_t>> pieces_;
};

PosixFile::PosixFile(int fd, std::string path, bool writable, bool guardedElsewhere, KeptMapping::FileId id,
                     std::string osPath, int64_t openedSize, int64_t openedLinks)
    : fd_(fd),
      opener_(sys::thisProcess()),
      path_(std::move(path)),
      writable_(writable),
      guardedElsewhere_(guardedElsewhere),
      looked_{openedSize, openedLinks, fileUses.load(), std::chrono::steady_clock::now()},
      id_(id),
      osPath_(std::move(osPath)) {
    // A writer takes up the mapping the apartment's last opener of the file
    // left, for its moves and its reads under the whole-file lock.
    if (writable_ && id_.inode != 0) mapping_.adopt(id_);
}

int64_t PosixFile::wholeFileSize() {
    int64_t bytes = -1;
    if (!holdsWholeFile() || !size(bytes).ok()) return -1;
    return bytes;
}

bool PosixFile::holdsWholeFile() const {
    return held_.size() == 1 && held_[0].offset == 0 && held_[0].length == kWholeFile &&
           held_[0].kind == LockKind::exclusive;
}

PosixFile::~PosixFile() { sys::releaseAndCloseQuietly(fd_, opener_); }

Status PosixFile::usable(bool forWriting) {
    fileUses.fetch_add(1);
    if (fd_ < 0) return closedFile();
    if (forWriting && !writable_) return Status::Error(err::kPathFileAccess, path_ + ": opened for reading only");
    return Status::Ok();
}

Status ownNameOf(const struct stat& opened, const struct stat& named, const std::string& path) {
    if (S_ISLNK(named.st_mode)) return Status::Error(err::kPathFileAccess, path + ": is a link, not followed");
    if (named.st_dev != opened.st_dev || named.st_ino != opened.st_ino)
        return Status::Error(err::kPathFileAccess, path + ": names another file now");
    if (!S_ISREG(opened.st_mode)) return Status::Error(err::kPathFileAccess, path + ": is no regular file");
    // A second name may be one another user made to a file of someone else.
    if (opened.st_nlink > 1) return Status::Error(err::kPathFileAccess, path + ": has a second name (a hard link)");
    return Status::Ok();
}

Status PosixFile::checkOwnName() {
    if (Status s = usable(false); !s.ok()) return s;
    struct stat opened {}, named {};
    if (Status s = sys::statFd(fd_, opened); !s.ok()) return s;
    if (Status s = sys::linkStatPath(cp1252ToUtf8(path_), named); !s.ok()) return s;
    return ownNameOf(opened, named, path_);
}

Status PosixFile::guardAccess(int64_t offset, int64_t length, bool forWriting, AccessGuard& guard) {
    short type = forWriting ? F_WRLCK : F_RDLCK;
    int64_t pos = offset;
    const int64_t end = offset + length;
    for (const Held& h : held_) {
        if (h.end() <= pos) continue;
        if (h.offset >= end) break;
        if (h.offset > pos) {
            Status s = guard.take(type, pos, h.offset - pos);
            if (!s.ok()) return s;
        }
        int64_t coveredEnd = std::min(end, h.end());
        // Under an own shared lock others may hold shared locks too; a write
        // must find none. (An own lock cannot be tightened for the moment
        // without giving it up, so this part is a test.)
        if (forWriting && h.kind == LockKind::shared) {
            Status s = waitUntilFree(fd_, std::max(pos, h.offset), coveredEnd);
            if (!s.ok()) return s;
        }
        pos = coveredEnd;
    }
    if (pos < end) return guard.take(type, pos, end - pos);
    return Status::Ok();
}

template <class Io>
Status PosixFile::guarded(int64_t offset, std::size_t n, bool forWriting, Io io) {
    Status s = usable(forWriting);
    if (!s.ok()) return s;
    if (!validRange(offset, int64_t(n))) return badRange();
    if (n == 0 || guardedElsewhere_) return io();
    AccessGuard guard(fd_);
    s = guardAccess(offset, int64_t(n), forWriting, guard);
    return s.ok() ? io() : s;
}

bool PosixFile::readWarm(int64_t offset, std::span<char> buf) {
    // Under the whole file's lock, bytes the kept mapping holds warm are
    // read from it: the searches of an insert read many short pieces.
    if (!mapping_.mapped() || buf.empty() || !validRange(offset, int64_t(buf.size()))) return false;
    const int64_t bytes = wholeFileSize();
    const char* view = bytes >= 0 ? mapping_.warmView(offset, offset + int64_t(buf.size()), bytes) : nullptr;
    if (view == nullptr) return false;
    std::memcpy(buf.data(), view, buf.size());
    return true;
}

Status PosixFile::readAt(int64_t offset, std::span<char> buf, std::size_t& got) {
    got = 0;
    if (readWarm(offset, buf)) {
        got = buf.size();
        return Status::Ok();
    }
    return guarded(offset, buf.size(), false, [&] { return sys::readAt(fd_, offset, buf.data(), buf.size(), got); });
}

Status PosixFile::writeAt(int64_t offset, std::string_view data) {
    // Under the whole file's lock a count or a shift's mark goes through the
    // kept mapping as one store, where the mapping holds its page warm.
    if (data.size() == 4 && mapping_.mapped() && writable_) {
        const int64_t bytes = wholeFileSize();
        if (bytes >= 0 && mapping_.storeWord(offset, data.data(), bytes)) return Status::Ok();
    }
    // A record put into the range a marked move just opened, while the mark
    // word still notes the change, is a copy into warm pages: a process
    // killed inside it leaves the change to be undone, the record with it.
    if (moved_.markAt >= 0 && offset >= moved_.from && offset + int64_t(data.size()) <= moved_.end && writable_) {
        const int64_t bytes = wholeFileSize();
        if (bytes >= 0 && mapping_.storeWhileNoted(offset, data, moved_.markAt, bytes)) return Status::Ok();
    }
    Status s = guarded(offset, data.size(), true, [&] { return sys::writeAt(fd_, offset, data.data(), data.size()); });
    if (s.ok())
        sizeAtLeast(offset + int64_t(data.size()));
    else
        knownSize_ = -1;  // a write cut short may have made the file longer
    return s;
}

Status PosixFile::look() {
    // A query of this file right after the look, or after another query
    // the look answered, is answered by it: the two would have seen the same.
    const uint64_t before = fileUses.fetch_add(1);
    if (fd_ < 0) return closedFile();
    const auto now = std::chrono::steady_clock::now();
    if (looked_.size >= 0 && looked_.links >= 0 && looked_.uses == before && now - looked_.at < kLookFresh) {
        looked_.uses = before + 1;
        return Status::Ok();
    }
    looked_ = {};
    struct stat st {};
    Status s = sys::statFd(fd_, st);
    if (s.ok()) looked_ = {int64_t(st.st_size), int64_t(st.st_nlink), before + 1, now};
    return s;
}

Status PosixFile::size(int64_t& bytes) {
    bytes = 0;
    if (knownSize_ >= 0 && holdsWholeFile()) {
        Status s = usable(false);
        if (s.ok()) bytes = knownSize_;
        return s;
    }
    Status s = look();
    if (s.ok()) {
        bytes = looked_.size;
        sizeKnown(bytes);
    }
    return s;
}

Status PosixFile::truncate(int64_t bytes) {
    Status s = usable(true);
    if (!s.ok()) return s;
    if (!validRange(bytes, 0)) return badRange();
    int64_t current = 0;
    s = size(current);
    if (!s.ok()) return s;
    AccessGuard guard(fd_);
    if (current != bytes) {
        // The bytes that appear or vanish count as written.
        s = guardAccess(std::min(current, bytes), std::max(current, bytes) - std::min(current, bytes), true, guard);
        if (!s.ok()) return s;
    }
    moved_ = {};
    s = sys::truncateFd(fd_, bytes);
    if (s.ok()) sizeKnown(bytes);
    return s;
}

Status PosixFile::growTo(int64_t bytes, int64_t end) {
    // A short growth, such as one record, is written as zeros at the old
    // end: a file grown by a write keeps its mapped pages, while a grown
    // length (ftruncate) drops those past the old end from every mapping
    // and the move faults them in again. Either way the new bytes are NUL.
    static constexpr int64_t kWrittenGrowth = 16 << 10;
    static constexpr char kZeros[kWrittenGrowth] = {};
    if (end - bytes > kWrittenGrowth) {
        Status s = sys::truncateFd(fd_, end);
        if (s.ok()) sizeKnown(end);
        return s;
    }
    Status s = sys::writeAt(fd_, bytes, kZeros, std::size_t(end - bytes));
    if (s.ok()) {
        sizeKnown(end);
        return s;
    }
    // A write cut short (a size limit, a full disk) leaves the file as long
    // as it was, as a refused growth does.
    knownSize_ = -1;
    (void)sys::truncateFd(fd_, bytes);
    return s;
}

Status PosixFile::moveBytes(int64_t from, int64_t to, int64_t length, int64_t& done, const MoveMarks& marks) {
    done = 0;
    Status s = usable(true);
    if (!s.ok() || length <= 0 || from == to) return s;
    if (!validRange(from, length) || !validRange(to, length)) return badRange();
    const int64_t end = to + length;
    moved_ = {};
    AccessGuard guard(fd_);
    s = guardAccess(std::min(from, to), std::max(from, to) + length - std::min(from, to), true, guard);
    if (!s.ok()) return s;
    if (to < from) return moveDown(from, to, length, done, marks);
    // Up, a large write would put its low part first, over bytes that are
    // not yet in their new place. The copy goes through the opener's kept
    // mapping of the file, whose pages stay in place from one insert to the
    // next; it can touch no page past the end, so the file first grows to
    // hold the whole move, as the writes would make it.
    int64_t bytes = 0;
    s = size(bytes);
    if (s.ok() && bytes < end) s = growTo(bytes, end);
    if (!s.ok()) return s;
    // A move that must be noted in pieces goes in pieces. One whose marks the
    // mapping stores goes unit by unit, each unit at least a block, and needs
    // the page of their word in the mapping too.
    const bool marked = marks.at >= 0;
    const bool markable = marks.unit >= 64 && to - from >= 64 && length % marks.unit == 0 && marks.at % 4 == 0 &&
                          marks.at + 4 <= bytes;
    if ((marks.beforePiece && !marked) || (marked && !markable) ||
        !mapping_.ready(fd_, from, end, bytes, marked ? marks.at : -1))
        return moveUpByPages(from, to, length, done, marks);
    mapping_.moveUp(from, to, length, marked ? &marks : nullptr);
    moved_ = marked ? MovedRange{from, end, marks.at} : MovedRange{};
    done = length;
    return Status::Ok();
}

bool PosixFile::holds(int64_t offset, int64_t length) const {
    int64_t pos = offset;
    for (const Held& h : held_) {
        if (h.end() <= pos) continue;
        if (h.offset > pos) return false;
        pos = h.end();
        if (pos >= offset + length) return true;
    }
    return pos >= offset + length;
}

Status PosixFile::viewBytes(int64_t offset, int64_t length, int64_t unit,
                            const std::function<Status(std::string_view)>& use) {
    // The mapping is touched only in a range this opener holds locked (no
    // opener of this layer can cut the file there) and that the file was
    // just seen to hold: a read there cannot fault past the end.
    Status s = usable(false);
    if (!s.ok() || length <= 0) return s;
    if (!validRange(offset, length)) return badRange();
    int64_t bytes = 0;
    if (holds(offset, length) && size(bytes).ok()) {
        if (const char* view = mapping_.warmView(offset, offset + length, bytes))
            return use(std::string_view(view, std::size_t(length)));
    }
    return File::viewBytes(offset, length, unit, use);
}

Status PosixFile::moveDown(int64_t from, int64_t to, int64_t length, int64_t& done, const MoveMarks& marks) {
    // Down, large writes are safe and fastest: a write fills the file from
    // its low end, the end a move down starts at. A write cut short (a full
    // disk, a size limit) counts the bytes it wrote, so `done` is exact and
    // everything past it still in its old place.
    const int64_t piece = movePiece(length, marks.unit);
    const std::unique_ptr<char[]> buffer = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(piece));
    char* const data = buffer.get();
    while (done < length) {
        const int64_t n = std::min(piece, length - done);
        std::size_t got = std::size_t(n);
        Status s = Status::Ok();
        if (!readWarm(from + done, std::span<char>(data, std::size_t(n))))
            s = sys::readAt(fd_, from + done, data, std::size_t(n), got);
        if (!s.ok()) return s;
        std::memset(data + got, 0, std::size_t(n) - got);
        if (marks.beforePiece) {
            s = marks.beforePiece(from + done, std::string_view(data, std::size_t(n)));
            if (!s.ok()) return s;
        }
        std::size_t written = 0;
        s = sys::writeAt(fd_, to + done, data, std::size_t(n), written);
        done += int64_t(written);
        if (!s.ok()) {
            knownSize_ = -1;
            return s;
        }
        sizeAtLeast(to + done);
    }
    return Status::Ok();
}

Status PosixFile::moveUpByPages(int64_t from, int64_t to, int64_t length, int64_t& done, const MoveMarks& marks) {
    // Where the mapping cannot be used: the order of File::moveBytes, each
    // piece (whole units) read whole and written back from the top in writes
    // that each lie inside one page of the file; the writes of a piece go to
    // the kernel as one ordered chain, noted before it goes.
    const int64_t piece = movePiece(length, marks.unit);
    const std::unique_ptr<char[]> buffer = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(piece));
    char* const data = buffer.get();
    std::vector<sys::OrderedWrite> writes;
    writes.reserve(std::size_t(piece / kPageBytes + 2));
    while (done < length) {
        const int64_t n = std::min(piece, length - done);
        const int64_t offset = length - done - n;
        std::size_t got = 0;
        Status s = sys::readAt(fd_, from + offset, data, std::size_t(n), got);
        if (!s.ok()) return s;
        std::memset(data + got, 0, std::size_t(n) - got);
        if (marks.beforePiece) {
            s = marks.beforePiece(from + offset, std::string_view(data, std::size_t(n)));
            if (!s.ok()) return s;
        }
        writes.clear();
        const int64_t start = to + offset;
        for (int64_t stop = start + n; stop > start;) {
            const int64_t page = std::max(start, (stop - 1) / kPageBytes * kPageBytes);
            writes.push_back({page, data + (page - start), std::size_t(stop - page)});
            stop = page;
        }
        std::size_t written = 0, cut = 0;
        s = sys::writeInOrder(fd_, writes, written, cut);
        if (!s.ok()) {
            // The pages above the one that failed are moved. A page write
            // cut short put new bytes at its low end, below bytes of the
            // piece not yet in their new place: those bytes get their old
            // ones back from the piece (the ones above the piece's source
            // are moved already), so that all below `done` is as it was.
            const int64_t top = written == 0 ? start + n : writes[written - 1].offset;
            if (cut > 0 && written < writes.size()) {
                const int64_t page = writes[written].offset;
                const int64_t restoreEnd = std::min(page + int64_t(cut), from + offset + n);
                if (restoreEnd > page)
                    (void)sys::writeAt(fd_, page, data + (page - from - offset), std::size_t(restoreEnd - page));
            }
            done += start + n - top;
            return s;
        }
        done += n;
    }
    return Status::Ok();
}

Status PosixFile::sync() {
    Status s = usable(false);
    if (!s.ok()) return s;
    return sys::syncFd(fd_);
}

Status PosixFile::take(int64_t offset, int64_t length, LockKind kind, std::chrono::milliseconds wait,
                       bool& acquired) {
    acquired = false;
    // The system takes an exclusive lock only through a descriptor open for writing.
    Status s = usable(kind == LockKind::exclusive);
    if (!s.ok()) return s;
    if (length <= 0 || !validRange(offset, length)) return badRange();
    for (const Held& h : held_)
        if (h.offset < offset + length && offset < h.end())
            return Status::Error(err::kPermissionDenied, std::string(kOwnLockOverlap));
    const short type = kind == LockKind::exclusive ? F_WRLCK : F_RDLCK;
    s = wait.count() > 0 ? share::lockWithin(fd_, type, offset, length, wait, acquired)
                         : sys::setLock(fd_, type, offset, length, acquired);
    if (!s.ok() || !acquired) return s;
    Held held{offset, length, kind};
    held_.insert(std::upper_bound(held_.begin(), held_.end(), held,
                                  [](const Held& a, const Held& b) { return a.offset < b.offset; }),
                 held);
    return Status::Ok();
}

Status PosixFile::lock(int64_t offset, int64_t length, LockKind kind, std::chrono::milliseconds wait) {
    bool acquired = false;
    Status s = take(offset, length, kind, std::max(wait, share::kHoldWait), acquired);
    if (!s.ok()) return s;
    return acquired ? Status::Ok() : lockConflict();
}

Status PosixFile::tryLock(int64_t offset, int64_t length, LockKind kind, bool& acquired) {
    return take(offset, length, kind, std::chrono::milliseconds(0), acquired);
}

Status PosixFile::unlock(int64_t offset, int64_t length) {
    Status s = usable(false);
    if (!s.ok()) return s;
    auto it = std::find_if(held_.begin(), held_.end(),
                           [&](const Held& h) { return h.offset == offset && h.length == length; });
    if (it == held_.end()) return Status::Error(err::kPermissionDenied, "range is not locked by this opener");
    bool released = false;
    knownSize_ = -1;
    moved_ = {};
    s = sys::setLock(fd_, F_UNLCK, offset, length, released);
    if (!s.ok()) return s;
    held_.erase(it);
    return Status::Ok();
}

Status PosixFile::lockIsFree(int64_t offset, int64_t length, LockKind kind, bool& free) {
    free = false;
    Status s = usable(false);
    if (!s.ok()) return s;
    if (length <= 0 || !validRange(offset, length)) return badRange();
    return sys::lockIsFree(fd_, kind == LockKind::exclusive ? F_WRLCK : F_RDLCK, offset, length, free);
}

Status PosixFile::links(int64_t& count) {
    count = 0;
    Status s = look();
    if (s.ok()) count = looked_.links;
    return s;
}

Status PosixFile::identity(uint64_t& device, uint64_t& inode) {
    device = inode = 0;
    // The open's fstat named them, and a descriptor keeps its file: no use
    // of the file, nothing learnt of other openers.
    if (fd_ < 0) return closedFile();
    if (id_.inode != 0) {
        device = id_.device, inode = id_.inode;
        return Status::Ok();
    }
    struct stat st {};
    Status s = sys::statFd(fd_, st);
    if (s.ok()) device = uint64_t(st.st_dev), inode = uint64_t(st.st_ino);
    return s;
}

namespace {
Status rightsOf(int fd, FileRights& out) {
    out = FileRights{};
    struct stat st {};
    Status s = sys::statFd(fd, st);
    if (s.ok()) out = FileRights{uint32_t(st.st_mode & 0777), int64_t(st.st_uid), int64_t(st.st_gid), nullptr};
    // Rights without the attributes may be wider than the file's (its
    // access list's mask shows as group bits): none then.
    if (s.ok()) s = sys::holdAttributes(fd, out.attributes);
    if (!s.ok()) out = FileRights{};
    return s;
}
}  // namespace

Status PosixFile::rights(FileRights& out) {
    out = FileRights{};
    Status s = usable(false);
    return s.ok() ? rightsOf(fd_, out) : s;
}

Status giveRightsTo(int fd, const FileRights& r) {
    struct stat st {};
    Status s = sys::statFd(fd, st);
    if (!s.ok()) return s;
    // Only a privileged user may give the file away; anyone may give it a
    // group of their own. What this user may not do the access list makes
    // up for (posix_access_lists.h); any other failure refuses the rights.
    bool refused = false;
    if ((r.owner >= 0 && uid_t(r.owner) != st.st_uid) || (r.group >= 0 && gid_t(r.group) != st.st_gid)) {
        s = sys::changeOwner(fd, uid_t(r.owner), gid_t(r.group), refused);
        if (s.ok() && refused && r.group >= 0 && gid_t(r.group) != st.st_gid)
            s = sys::changeOwner(fd, uid_t(-1), gid_t(r.group), refused);
        if (!s.ok()) return s;
    }
    if (r.attributes != nullptr) {
        s = sys::copyAttributes(*r.attributes, fd);
        if (!s.ok()) return s;
    }
    // Last, after the owner and group (the list names whom they do not
    // cover) and the attributes: the list, which sets the mode.
    return sys::giveAccessOf(r, fd);
}

Status PosixFile::giveRights(const FileRights& r) {
    Status s = usable(false);
    return s.ok() ? giveRightsTo(fd_, r) : s;
}

Status PosixFile::status(struct stat& out) {
    out = {};
    Status s = usable(false);
    return s.ok() ? sys::statFd(fd_, out) : s;
}

Status PosixFile::giveMakersGroup(int64_t group, const FileRights& r) {
    Status s = usable(false);
    if (!s.ok()) return s;
    struct stat st {};
    if (!(s = sys::statFd(fd_, st)).ok()) return s;
    if (group >= 0 && gid_t(group) != st.st_gid) {
        bool refused = false;
        s = sys::changeOwner(fd_, uid_t(-1), gid_t(group), refused);
        if (s.ok() && refused)
            s = Status::Error(err::kIllegalCall, path_ + ": the group " + std::to_string(group) + " cannot be given");
        // The list was reckoned for the group the file had: reckoned anew
        // for this one, narrowed as before. A group the old list names gets
        // what it gave its members; any other, where every group entry gave
        // what all others had, that, else the least of them all: nobody of
        // the new group gets further than the file lets him.
        FileRights narrowed = r;
        narrowed.narrowed = true;
        if (s.ok()) s = sys::giveAccessOf(narrowed, fd_);
        if (s.ok()) s = sys::statFd(fd_, st);
        if (!s.ok()) return s;
    }
    // Last: a change of the list or of the group takes the bit away.
    return sys::changeMode(fd_, mode_t(st.st_mode & 07777) | S_ISGID);
}

Status PosixFile::claimSpace(int64_t length) {
    Status s = usable(true);
    if (!s.ok()) return s;
    bool claimed = false;
    return sys::claimSpace(fd_, length, claimed);
}

namespace {
// A companion the maker finds there already with no byte in it (a regular
// file of one name) was made by a writer killed before it wrote a byte,
// perhaps before it let anybody else in: nothing in it to undo, and the
// maker, who excludes every other writer of it, takes it away and makes
// it anew with its rights (taking a file away needs only the folder). Where
// that is refused, it is used as it is if the maker may; else the refusal
// names it and says what to do. `made` tells whether it was made here.
Status openOverUnwritten(File& self, const std::string& os, const std::string& name, const std::string& data, int flags,
                         int& fd, bool& made) {
    struct stat st {};
    // One that cannot be the server's is a user's, empty or not.
    const bool unwritten = sys::linkStatPath(os, st).ok() && st.st_size == 0 && mayBeServers(st, self);
    const Status removed = unwritten ? sys::removeFile(os) : Status::Error(err::kFileExists);
    if (removed.ok()) {
        Status s = sys::openFile(os, flags | O_CREAT | O_EXCL, fd, 0600);
        if (s.code != err::kFileExists) return s;
    }
    made = false;
    Status s = sys::openFile(os, flags, fd);
    if (s.ok()) return s;
    return noteRefusal(os, name, data, s, unwritten && !removed.ok());
}
}  // namespace

namespace {
// A companion made here that is not to be used goes, where its name is
// still its own.
void dropMade(const std::string& os, const struct stat& made) {
    struct stat named {};
    if (sys::linkStatPath(os, named).ok() && named.st_dev == made.st_dev && named.st_ino == made.st_ino)
        (void)sys::removeFile(os);
}
}  // namespace

Status PosixFile::refuseUsersFile(const struct stat& named, const std::string& os, const std::string& name,
                                  bool create, bool widened) const {
    if (widened) return widenedFileAtNote(named, os, name, path_, create);
    if (create && (!S_ISREG(named.st_mode) || named.st_nlink != 1))
        return noteRefusal(os, name, path_, Status::Error(err::kFileExists, name + ": no note of the server's"), false);
    if (create) return userFileAtNote(named, os, name, path_);
    return Status::Error(err::kFileNotFound, name + ": no note of the server's beside " + path_);
}

Status PosixFile::openCompanionAt(std::string_view suffix, bool create, std::unique_ptr<File>& companion,
                                  bool& usersFile, bool asked) {
    companion.reset();
    usersFile = false;
    asked = asked && !create;
    Status s = usable(false);
    if (!s.ok()) return s;
    const std::string name = derivedPath(path_, suffix);
    const std::string os = cp1252ToUtf8(name);
    // A note is written only for a file its writer holds for writing: one
    // held for reading may not be changed through a note either.
    if (create && !writable_)
        return Status::Error(err::kPathFileAccess, name + ": no note is written for a file held only for reading");
    // O_EXCL never follows a link; O_NOFOLLOW refuses one that is there;
    // O_NONBLOCK keeps a pipe from holding the open.
    const int flags = O_RDWR | O_NOFOLLOW | O_NONBLOCK;
    int fd = -1;
    bool made = create;
    s = sys::openFile(os, flags | (create ? O_CREAT | O_EXCL : 0), fd, 0600);
    if (create && s.code == err::kFileExists) s = openOverUnwritten(*this, os, name, path_, flags, fd, made);
    else if (!s.ok()) s = noteRefusal(os, name, path_, s, false);
    if (!s.ok()) {
        // One that cannot be opened (a link, a folder among them) is no
        // note either where it cannot be the server's; where the word asks
        // for a note, one whose owner may write this file no more is never
        // used and says so (the second name is looked at all the same).
        struct stat named {};
        if (sys::linkStatPath(os, named).ok() && !mayBeServers(named, *this)) {
            usersFile = true;
            return refuseUsersFile(named, os, name, create, asked && mayBeServers(named, *this, true));
        }
        return s;
    }
    struct stat st {};
    s = sys::statFd(fd, st);
    // Whatever is there that is no note of the server's (a file of another
    // name as well, whoever's; one whose owner could not write this file;
    // one others could have written) is a user's: the finder goes on as
    // without it, the maker is told what is in the way.
    if (s.ok() && !made && !mayBeServers(st, *this, asked)) {
        usersFile = true;
        s = refuseUsersFile(st, os, name, create, false);
    }
    if (s.ok() && !S_ISREG(st.st_mode)) s = Status::Error(err::kDeviceIo, name + ": is no regular file");
    if (s.ok() && st.st_nlink != 1) s = Status::Error(err::kPathFileAccess, name + ": has another name as well");
    // Nothing of it is used: the refusal says what stands there.
    if (!s.ok() && !made && !usersFile) s = noteRefusal(os, name, path_, s, false);
    // A companion holds the file's records or bytes: made its maker's alone,
    // it lets in whom the file lets in before one is written. Where its
    // maker's group cannot say that, it is narrowed: nobody gets in further
    // than to the file, and the change, which the maker may make, goes on.
    // A failed step refuses the change: the note goes.
    if (s.ok() && made) {
        FileRights own;
        s = rightsOf(fd_, own);
        own.narrowed = true;
        if (s.ok()) s = giveRightsTo(fd, own);
    }
    if (!s.ok() && made) dropMade(os, st);
    if (!s.ok()) {
        sys::closeQuietly(fd);
        return s;
    }
    companion = std::make_unique<PosixFile>(fd, name, true, true,
                                            KeptMapping::FileId{uint64_t(st.st_dev), uint64_t(st.st_ino)});
    // One of one name whose owner could write this file, but which others
    // could have written who may not write this file now, or whose owner
    // may write it no more, is never used; one a writer's later note has
    // outdated is a user's.
    const NoteBytes bytes = made ? NoteBytes::servers : noteBytesOf(st, *companion, *this, asked);
    if (bytes == NoteBytes::users) {
        (void)companion->close();
        companion.reset();
        usersFile = true;
        return refuseUsersFile(st, os, name, create, false);
    }
    if (bytes != NoteBytes::servers) {
        (void)companion->close();
        companion.reset();
        usersFile = true;
        return refuseUsersFile(st, os, name, create, true);
    }
    // Its owner shows later finders that he could write this file, where
    // only a group of his lets him (platform/fs/note_makers.h).
    if (made && !(s = markMaker(*companion, *this)).ok()) {
        dropMade(os, st);
        (void)companion->close();
        companion.reset();
    }
    return s;
}

Status PosixFile::removeOwnName() {
    Status s = usable(false);
    if (!s.ok()) return s;
    const std::string os = cp1252ToUtf8(path_);
    struct stat mine {}, named {};
    s = sys::statFd(fd_, mine);
    if (!s.ok()) return s;
    if (!sys::statPath(os, named, sys::Subject::file).ok() || named.st_dev != mine.st_dev ||
        named.st_ino != mine.st_ino)
        return Status::Ok();
    return sys::removeFile(os);
}

Status PosixFile::takeName(const std::string& name) {
    Status s = checkOwnName();
    if (!s.ok()) return s;
    const std::string to = cp1252ToUtf8(name);
    bool unsupported = false;
    s = sys::publishNoReplace(cp1252ToUtf8(path_), to, unsupported);
    if (unsupported) return Status::Error(err::kPathFileAccess, name + ": no name can be given in one step here");
    if (!s.ok()) return s;
    path_ = name;
    if (!osPath_.empty()) osPath_ = to;
    return sys::syncFolderOf(to);
}

Status PosixFile::close() {
    // The locks and share markers are given back before the close: a child
    // process may hold a copy of the descriptor.
    closeCompanion();
    mapping_.park(id_, osPath_);
    int fd = fd_;
    fd_ = -1;
    held_.clear();
    knownSize_ = -1;
    return sys::releaseAndClose(fd, opener_);
}

}  // namespace bau
