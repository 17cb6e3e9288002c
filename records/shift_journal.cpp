// The note of a running shift, its undo, and the repair of a shift a killed
// or failed process left half done.

#include "records/shift_journal.h"

#include "records/file_header.h"
#include "records/record_shift.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include <xxhash.h>

namespace bau {

namespace {

namespace K = layout::DateiKopf;

constexpr std::string_view kMagic = "BSV3";
constexpr int64_t kWordAt = K::Reserve.pos - 1;  // `Reserve`: the flag, then the mark
constexpr char kFlag = 'V';
constexpr std::size_t kHeadBytes = 64;
// The record the undo may need follows the head; the windows lie past the
// longest record.
constexpr int64_t kSavedAt = int64_t(kHeadBytes);
constexpr int32_t kLongestRecord = 32767;
constexpr int64_t kWindowsAt = kSavedAt + kLongestRecord + 1;
constexpr uint32_t kMarks = uint32_t{1} << 24;  // the mark's 24 bits
// A window holds the slots of one piece of a move: a piece is at most
// kShiftPiece bytes of whole records, records at least a header long.
constexpr int64_t kWindowRecords = kShiftPiece / K::kLength + 1;
constexpr int64_t kWindowBytes = 8 + 8 * kWindowRecords;

int64_t windowAt(int w) { return kWindowsAt + w * kWindowBytes; }

// A fingerprint of a record's bytes: records that differ in any byte get
// different ones but for a chance far below any other failure.
uint64_t fingerprint(std::string_view r) { return XXH3_64bits(r.data(), r.size()); }

void putLE(std::string& out, uint64_t v, int bytes) {
    for (int b = 0; b < bytes; ++b) out.push_back(char((v >> (8 * b)) & 0xFF));
}

uint64_t getLE(std::string_view in, std::size_t at, int bytes) {
    uint64_t v = 0;
    for (int b = bytes - 1; b >= 0; --b) v = (v << 8) | static_cast<unsigned char>(in[at + std::size_t(b)]);
    return v;
}

uint32_t wordOf(std::string_view header) { return uint32_t(getLE(header, std::size_t(kWordAt), 4)); }

// The fingerprints of `count` records from record `first` on; bytes past the
// end of the file count as NUL.
Status fingerprints(File& file, int32_t length, int32_t first, int64_t count, std::vector<uint64_t>& out) {
    out.clear();
    out.reserve(std::size_t(std::max<int64_t>(count, 0)));
    return file.viewBytes(int64_t(first - 1) * length, count * length, length, [&](std::string_view piece) {
        for (std::size_t at = 0; at + std::size_t(length) <= piece.size(); at += std::size_t(length))
            out.push_back(fingerprint(piece.substr(at, std::size_t(length))));
        return Status::Ok();
    });
}

// `bytes.size()` bytes at `at`, NUL past the end.
Status readPadded(File& file, int64_t at, std::string& bytes) {
    std::size_t got = 0;
    Status s = file.readAt(at, std::span<char>(bytes), got);
    if (s.ok()) std::fill(bytes.begin() + std::ptrdiff_t(std::min(got, bytes.size())), bytes.end(), '\0');
    return s;
}

// `bytes` of the side file at `at`, whole or false.
bool readWhole(File& side, int64_t at, std::string& bytes) {
    std::size_t got = 0;
    return side.readAt(at, std::span<char>(bytes), got).ok() && got == bytes.size();
}

// Whether every byte of `slot` is the same byte of `below` or of `above`:
// what a copy from one neighbour over the other leaves, cut anywhere.
bool mixOf(std::string_view slot, std::string_view below, std::string_view above) {
    for (std::size_t i = 0; i < slot.size(); ++i)
        if (slot[i] != below[i] && slot[i] != above[i]) return false;
    return true;
}

// Which slot of `found` (one more than `expected`) is the spare one, so that
// the others are `expected` in order; -1 when no single slot is.
int64_t spareSlot(const std::vector<uint64_t>& found, std::span<const uint64_t> expected) {
    const std::size_t m = expected.size();
    std::size_t below = 0, above = 0;
    while (below < m && found[below] == expected[below]) ++below;
    while (above < m && found[m - above] == expected[m - 1 - above]) ++above;
    return below + above >= m ? int64_t(below) : -1;
}

// A number for a shift, drawn anew each time: two shifts (of one file or of
// two) get the same one by a chance of one in `choices`.
uint32_t drawBase(const void* salt, uint32_t choices) {
    const uint64_t seed[2] = {uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()),
                              uint64_t(reinterpret_cast<uintptr_t>(salt))};
    return uint32_t(XXH3_64bits(seed, sizeof seed) % choices);
}

// The side file of `data`, read-write: created only new (never through a
// link) when `create`, else (or when it is there) opened without following
// a link and used only when it is a regular file with one name. Opens never
// wait (a pipe planted there is refused at once).
Status openSideFile(File& data, bool create, std::unique_ptr<File>& side) {
    Status s = data.openCompanion(".shift", create, side);
    if (!s.ok())
        return Status::Error(s.code, shiftNotePath(data.path()) + ": the note of a record shift cannot go there (" +
                                         s.detail + ")");
    return s;
}

// Removes the side file's name, when it is the one of `side`; closes it.
void dropSideFile(File& data, std::unique_ptr<File>& side) {
    const bool gone = side->removeOwnName().code != err::kIllegalCall;
    (void)side->close();
    side.reset();
    if (!gone) removeShiftNote(data.path());
}

// The side file goes with its data file: when no change is under way (the
// header's word NUL) and the whole file is free at once, its name is
// removed too. Another opener that kept it open meanwhile sees it has no
// name left and makes a new one for its next shift.
void letGoOfSideFile(File& data, std::unique_ptr<File>& side) {
    bool acquired = false;
    if (data.writable() && data.tryLock(0, kWholeFile, LockKind::exclusive, acquired).ok() && acquired) {
        bool noted = true;
        if (fileNotesShift(data, noted).ok() && !noted) dropSideFile(data, side);
        // The close drops the lock should the release fail.
        (void)data.unlock(0, kWholeFile);
    }
    if (side) (void)side->close();
    side.reset();
}

}  // namespace

std::string shiftNotePath(const std::string& path) { return path + ".shift"; }

bool headerNotesShift(std::string_view header) {
    return int64_t(header.size()) > kWordAt && header[std::size_t(kWordAt)] == kFlag;
}

void ShiftJournal::shape(int32_t first, int32_t last, int32_t length) {
    first_ = first;
    last_ = last;
    length_ = length;
    // The marks of slots: from the one below the range to the one above
    // its new last record; two more for the windows. A longer range is
    // marked in windows alone.
    const int64_t slots = int64_t(last) - first + 4;
    span_ = slots + 2 <= int64_t(kMarks) ? uint32_t(slots) : 0;
}

Status ShiftJournal::begin(const ShiftNote& note) {
    way_ = note.way;
    sizeBefore_ = note.sizeBefore;
    saved_.assign(note.saved);
    shape(note.first, note.last, note.length);
    base_ = drawBase(this, kMarks - 1 - span_);
    next_ = 0;
    if (length_ > kLongestRecord || (!saved_.empty() && int64_t(saved_.size()) != length_))
        return Status::Error(err::kBadRecordLength);
    std::vector<uint64_t> print;
    Status s = fingerprints(file_, length_, last_, 1, print);
    if (!s.ok()) return s;
    lastPrint_ = print[0];

    std::string bytes;
    bytes.reserve(kHeadBytes + saved_.size());
    bytes.append(kMagic);
    bytes.push_back(char(way_));
    bytes.push_back(saved_.empty() ? '\0' : '\1');
    bytes.append(2, '\0');
    putLE(bytes, uint32_t(first_), 4);
    putLE(bytes, uint32_t(last_), 4);
    putLE(bytes, uint32_t(length_), 4);
    putLE(bytes, uint64_t(sizeBefore_), 8);
    putLE(bytes, base_, 4);
    putLE(bytes, span_, 4);
    putLE(bytes, lastPrint_, 8);
    bytes.resize(kHeadBytes, '\0');
    bytes += saved_;

    // The side file first, then the header's word that makes it count: a
    // process killed before the word leaves a note that counts for nothing.
    // The side file stays open with the data file from one shift to the
    // next (an open per shift costs more than a short shift); one that lost
    // its name meanwhile is let go and made anew.
    File* side = nullptr;
    s = sideFile(side, true);
    if (s.ok()) s = side->writeAt(0, bytes);
    if (s.ok()) s = markSlot(way_ == ShiftWay::up ? last_ + 1 : first_);
    return s;
}

bool ShiftJournal::load(File& side) {
    std::string head(kHeadBytes, '\0');
    if (!readWhole(side, 0, head) || std::string_view(head).substr(0, 4) != kMagic) return false;
    way_ = ShiftWay(uint8_t(head[4]));
    const int32_t length = int32_t(getLE(head, 16, 4));
    shape(int32_t(getLE(head, 8, 4)), int32_t(getLE(head, 12, 4)), length);
    sizeBefore_ = int64_t(getLE(head, 20, 8));
    base_ = uint32_t(getLE(head, 28, 4));
    lastPrint_ = getLE(head, 36, 8);
    if ((way_ != ShiftWay::up && way_ != ShiftWay::down) || length < K::kLength || length > kLongestRecord ||
        first_ < 1 || last_ < first_ || span_ != uint32_t(getLE(head, 32, 4)) || base_ > kMarks - 2 - span_)
        return false;
    saved_.clear();
    if (head[5] != 0) {
        saved_.assign(std::size_t(length_), '\0');
        if (!readWhole(side, kSavedAt, saved_)) return false;
    }
    // A delete's undo puts its record back: without it the note is of no use.
    return way_ == ShiftWay::up || !saved_.empty();
}

Status ShiftJournal::sideFile(File*& side, bool check) {
    std::unique_ptr<File>& kept = file_.companion();
    if (kept && check) {
        int64_t links = 0;
        if (!kept->links(links).ok() || links != 1) {
            (void)kept->close();
            kept.reset();
        }
    }
    if (!kept) {
        Status s = openSideFile(file_, true, kept);
        if (!s.ok()) return s;
        file_.setCompanionClose(letGoOfSideFile);
    }
    side = kept.get();
    return Status::Ok();
}

Status ShiftJournal::storeWord(uint32_t mark) {
    std::string word;
    putLE(word, uint32_t(uint8_t(kFlag)) | (mark << 8), 4);
    return file_.writeAt(kWordAt, word);
}

Status ShiftJournal::writeWindow(int32_t lo, std::string_view records) {
    const int64_t n = int64_t(records.size()) / length_;
    std::string bytes;
    bytes.reserve(std::size_t(8 + 8 * n));
    putLE(bytes, uint32_t(lo), 4);
    putLE(bytes, uint32_t(n), 4);
    for (int64_t i = 0; i < n; ++i)
        putLE(bytes, fingerprint(records.substr(std::size_t(i * length_), std::size_t(length_))), 8);
    // The other window is the one the mark may name now: this one is
    // written whole before the mark turns to it.
    const int w = next_;
    File* side = nullptr;
    Status s = sideFile(side, false);
    if (s.ok()) s = side->writeAt(windowAt(w), bytes);
    if (s.ok()) s = storeWord(windowMark(w));
    if (s.ok()) next_ = 1 - w;
    return s;
}

Status ShiftJournal::markSlot(int32_t slot) {
    if (span_ != 0) return storeWord(slotMark(slot));
    return writeWindow(slot, {});  // a window of no records: its one slot is the spare one
}

Status ShiftJournal::notePiece(int64_t source, std::string_view bytes, bool up) {
    const int32_t low = int32_t(source / length_) + 1;
    return writeWindow(up ? low : low - 1, bytes);
}

MoveMarks ShiftJournal::marks(int32_t lowestTarget, bool up) {
    MoveMarks m;
    m.unit = length_;
    if (span_ != 0) {
        m.at = kWordAt;
        m.tag = uint8_t(kFlag);
        m.lowest = slotMark(lowestTarget);
    }
    m.beforePiece = [this, up](int64_t source, std::string_view bytes) { return notePiece(source, bytes, up); };
    return m;
}

Status ShiftJournal::readSlot(int32_t slot, std::string& bytes) {
    bytes.assign(std::size_t(length_), '\0');
    return readPadded(file_, int64_t(slot - 1) * length_, bytes);
}

Status ShiftJournal::findSpare(uint32_t mark, int32_t& spare) {
    spare = 0;
    const int32_t top = way_ == ShiftWay::up ? last_ + 1 : last_;
    if (span_ != 0 && mark >= base_ && mark - base_ < span_) {
        spare = first_ + int32_t(mark - base_) - 1;
        if (spare < first_ || spare > top) spare = 0;
        return Status::Ok();
    }
    for (int w = 0; w < 2; ++w) {
        if (mark != windowMark(w)) continue;
        File* side = nullptr;
        Status s = sideFile(side, false);
        if (!s.ok()) return s;
        std::string head(8, '\0');
        if (!readWhole(*side, windowAt(w), head)) return Status::Ok();
        const int32_t lo = int32_t(getLE(head, 0, 4));
        const int64_t n = int64_t(getLE(head, 4, 4));
        if (lo < first_ || n > kWindowRecords || int64_t(lo) + n > top) return Status::Ok();
        std::string bytes(std::size_t(8 * n), '\0');
        if (n > 0 && !readWhole(*side, windowAt(w) + 8, bytes)) return Status::Ok();
        std::vector<uint64_t> moved, found;
        for (int64_t i = 0; i < n; ++i) moved.push_back(getLE(bytes, std::size_t(8 * i), 8));
        s = fingerprints(file_, length_, lo, n + 1, found);
        if (!s.ok()) return s;
        const int64_t at = spareSlot(found, moved);
        if (at >= 0) spare = lo + int32_t(at);
        return Status::Ok();
    }
    return Status::Ok();
}

Status ShiftJournal::checkSpare(int32_t spare, int32_t count, bool& fits) {
    fits = false;
    const bool up = way_ == ShiftWay::up;
    const int32_t top = up ? last_ + 1 : last_;
    // The count is the shift's with its spare slot, or without it while the
    // spare one lies past the count.
    if (count != top && !(count == top - 1 && spare == top)) return Status::Ok();
    // The range's last record is where the shift leaves it: above the
    // spare slot in its new place, below it in its old one.
    const int32_t lastAt = up ? (spare == top ? last_ : last_ + 1) : (spare == top ? last_ - 1 : last_);
    std::string slot, below, above;
    Status s = Status::Ok();
    if (!(!up && first_ == last_)) {
        s = readSlot(lastAt, slot);
        if (!s.ok() || fingerprint(slot) != lastPrint_) return s;
    }
    // The spare slot holds parts of its neighbours (at the range's foot the
    // record the side file keeps, at its top nothing: the file ends there).
    if (up && spare == top && count == last_) {
        fits = true;  // past the count: the undo only cuts the file
        return s;
    }
    s = readSlot(spare, slot);
    if (s.ok()) {
        if (spare == top) above.assign(std::size_t(length_), '\0');
        else s = readSlot(spare + 1, above);
    }
    if (s.ok()) {
        if (spare > first_) s = readSlot(spare - 1, below);
        else below = saved_.empty() ? above : saved_;
    }
    if (s.ok()) fits = mixOf(slot, below, above);
    return s;
}

Status ShiftJournal::undoFound(bool& fits) {
    fits = false;
    std::string header(std::size_t(K::kLength), '\0');
    Status s = readPadded(file_, 0, header);
    if (!s.ok() || !headerNotesShift(header)) return s;
    const Record head(header);
    if (head.int16(K::Satzlaenge.pos) != length_) return s;
    const int32_t count = head.int32(K::LetzterSatz.pos);
    int32_t spare = 0;
    s = findSpare(wordOf(header) >> 8, spare);
    if (s.ok() && spare != 0) s = checkSpare(spare, count, fits);
    if (!s.ok() || !fits) return s;

    const int64_t length = length_;
    int64_t done = 0;
    if (way_ == ShiftWay::up) {
        // The insert's slot goes as a delete takes out a record: the records
        // after the spare one move down with their marks, the count goes
        // down after, and the file gets its old length back.
        if (count == last_ + 1) {
            s = file_.moveBytes(int64_t(spare) * length, int64_t(spare - 1) * length, int64_t(count - spare) * length,
                                done, marks(spare, false));
            if (s.ok()) s = storeLastRecord(file_, last_);
        }
        int64_t size = 0;
        if (s.ok()) s = file_.size(size);
        const int64_t before = std::max(sizeBefore_, int64_t(last_) * length);
        if (s.ok() && size > before) s = file_.truncate(before);
    } else {
        // The delete's record comes back as an insert puts one in: the count
        // first (so the spare slot stays inside it), the records below the
        // spare one up from the top, then the record from the side file.
        if (count != last_) s = storeLastRecord(file_, last_);
        if (s.ok() && spare > first_)
            s = file_.moveBytes(int64_t(first_ - 1) * length, int64_t(first_) * length,
                                int64_t(spare - first_) * length, done, marks(first_ + 1, true));
        if (s.ok()) s = file_.writeAt(int64_t(first_ - 1) * length, saved_);
    }
    if (s.ok()) s = clearShiftNote(file_);
    return s;
}

Status ShiftJournal::undo() {
    bool fits = false;
    Status s = undoFound(fits);
    // The shift's own note always fits its file; when it does not, the file
    // was changed behind the lock, and the note stays for the next opener
    // to drop.
    if (s.ok() && !fits) s = Status::Error(err::kDeviceIo, file_.path() + ": the shift cannot be undone");
    return s;
}

Status clearShiftNote(File& file) { return file.writeAt(kWordAt, std::string(4, '\0')); }

Status fileNotesShift(File& file, bool& noted) {
    std::string header(std::size_t(K::kLength), '\0');
    std::size_t got = 0;
    const Status s = file.readAt(0, std::span<char>(header), got);
    noted = s.ok() && headerNotesShift(header);
    return s;
}

void removeShiftNote(const std::string& path) {
    // Removing never follows a link; a side file another opener holds stays.
    (void)fileSystem().remove(shiftNotePath(path));
}

namespace {

// The repair of a noted file whose whole-file lock the caller holds: the
// side file is opened by its name (never through a link) and the change
// undone when the note is the file's own, else the note is dropped. Without
// a side file the note is dropped only when `anyFile` is false (the file is
// a data file: its word is a note's).
Status repairHeld(File& file, bool anyFile) {
    std::unique_ptr<File>& kept = file.companion();
    if (kept) {
        (void)kept->close();
        kept.reset();
    }
    std::unique_ptr<File> side;
    const bool opened = openSideFile(file, false, side).ok();
    if (!opened && anyFile) return Status::Ok();
    bool fits = false;
    Status s = Status::Ok();
    ShiftJournal journal(file);
    if (side && journal.load(*side)) {
        kept = std::move(side);
        s = journal.undoFound(fits);
    }
    // A note that is not the file's own is dropped, the file left as it is.
    if (s.ok() && !fits) s = clearShiftNote(file);
    if (!kept) kept = std::move(side);
    // A name that is no side file of ours (a link, a pipe) is not touched.
    if (kept && s.ok()) dropSideFile(file, kept);
    if (kept) (void)kept->close();
    kept.reset();
    return s;
}

}  // namespace

void repairInterruptedShift(File& file, const std::string& routine) {
    // A channel open for reading leaves the repair to a writer.
    if (!file.writable()) return;
    bool noted = false;
    raiseIfFailed(fileNotesShift(file, noted), routine);
    if (noted) raiseIfFailed(repairHeld(file, false), routine);
}

Status repairNotedShift(File& file) {
    bool noted = false;
    Status s = fileNotesShift(file, noted);
    if (!s.ok() || !noted || !file.writable()) return s;
    return repairHeld(file, true);
}

void repairIfNoted(const std::string& path) {
    try {
        std::unique_ptr<File> own;
        if (!fileSystem().open(path, OpenMode{Access::readWrite, false, Share::denyNone}, own).ok()) return;
        bool acquired = false;
        if (own->tryLock(0, kWholeFile, LockKind::exclusive, acquired).ok() && acquired) {
            repairInterruptedShift(*own, "repairIfNoted");
            // The close drops the lock should the release fail.
            (void)own->unlock(0, kWholeFile);
        }
        (void)own->close();
    } catch (...) {
        // The next holder of the lock repairs.
    }
}

}  // namespace bau
