// The note of a sort's write-back: written before the range, checked
// against the file and undone by the next user.

#include "records/sort_note.h"

#include "records/shift_note_bytes.h"

#include <algorithm>
#include <vector>

#include <xxhash.h>

namespace bau {

using namespace shift_note;

namespace {

// The repair reads and writes the range in pieces of this size.
constexpr int64_t kRepairPiece = kShiftPiece;
// Up to this size the repair's check holds the old records in memory.
constexpr int64_t kHeldForCheck = int64_t{64} << 20;

Status noteUnreadable(File& side) { return Status::Error(err::kDeviceIo, side.path() + ": the sort's note is cut short"); }

}  // namespace

SortNote::~SortNote() {
    if (side_) (void)side_->close();
}

int64_t SortNote::orderAt() const { return int64_t(kHeadBytes); }

int64_t SortNote::oldAt(int32_t slot) const { return orderAt() + 4 * int64_t(count_) + int64_t(slot) * length_; }

Status SortNote::begin(std::span<const int32_t> want, std::string_view held, int64_t sizeBefore) {
    sizeBefore_ = sizeBefore;
    std::string header(std::size_t(K::kLength), '\0');
    Status s = readPadded(file_, 0, std::span<char>(header));
    if (!s.ok()) return s;
    // A data file's header word tells every opener, whatever `Reserve` held
    // (it goes back there); in any other file the header's bytes are not
    // the sort's to write.
    const Record head(header);
    headerless_ = int64_t(first_ - 1) * length_ < K::kLength || head.int16(K::Formatwert.pos) != kFormatwert ||
                  head.int16(K::Satzlaenge.pos) != length_;
    oldWord_ = headerless_ ? 0 : wordOf(header);
    base_ = drawBase(this, kMarks - 1);
    if (!side_) s = openSideFile(file_, true, side_);
    // An older note's head goes first: the records and the order below it
    // count only once the new head is written after them.
    if (s.ok()) s = side_->writeAt(0, std::string(kHeadBytes, '\0'));
    XXH3_state_t* body = XXH3_createState();
    if (body == nullptr) return Status::Error(err::kOutOfMemory);
    (void)XXH3_64bits_reset(body);
    std::string bytes;
    bytes.reserve(want.size() * 4);
    for (int32_t w : want) putLE(bytes, uint32_t(w), 4);
    (void)XXH3_64bits_update(body, bytes.data(), bytes.size());
    if (s.ok()) s = side_->writeAt(orderAt(), bytes);
    if (s.ok() && !held.empty()) {
        (void)XXH3_64bits_update(body, held.data(), held.size());
        s = side_->writeAt(oldAt(0), held);
    }
    const int64_t range = int64_t(count_) * length_;
    for (int64_t at = 0; s.ok() && held.empty() && at < range; at += kRepairPiece) {
        bytes.assign(std::size_t(std::min(kRepairPiece, range - at)), '\0');
        s = readPadded(file_, int64_t(first_ - 1) * length_ + at, std::span<char>(bytes));
        (void)XXH3_64bits_update(body, bytes.data(), bytes.size());
        if (s.ok()) s = side_->writeAt(oldAt(0) + at, bytes);
    }
    bodyCheck_ = XXH3_64bits_digest(body);
    XXH3_freeState(body);
    bytes.clear();
    bytes.append(kMagic);
    bytes.push_back(kSortWay);
    bytes.push_back(headerless_ ? '\1' : '\0');
    bytes.append(2, '\0');
    putLE(bytes, uint32_t(first_), 4);
    putLE(bytes, uint32_t(first_ + count_ - 1), 4);
    putLE(bytes, uint32_t(length_), 4);
    putLE(bytes, uint64_t(sizeBefore_), 8);
    putLE(bytes, base_, 4);
    putLE(bytes, oldWord_, 4);
    putLE(bytes, bodyCheck_, 8);
    sealHead(bytes);
    if (s.ok()) s = side_->writeAt(0, bytes);
    if (s.ok() && !headerless_) {
        std::string word;
        putLE(word, uint32_t(uint8_t(kFlag)) | (base_ << 8), 4);
        s = file_.writeAt(kWordAt, word);
    }
    return s;
}

Status SortNote::oldRecord(int32_t slot, std::string& bytes) {
    if (!oldHeld_.empty()) {
        bytes.assign(oldHeld_, std::size_t(slot) * std::size_t(length_), std::size_t(length_));
        return Status::Ok();
    }
    bytes.assign(std::size_t(length_), '\0');
    return readWhole(*side_, oldAt(slot), bytes) ? Status::Ok() : noteUnreadable(*side_);
}

bool SortNote::load(std::unique_ptr<File>& side, const std::string& head) {
    if (head[4] != kSortWay) return false;
    headerless_ = head[5] != 0;
    first_ = int32_t(getLE(head, 8, 4));
    const int64_t last = int64_t(getLE(head, 12, 4));
    length_ = int32_t(getLE(head, 16, 4));
    sizeBefore_ = int64_t(getLE(head, 20, 8));
    base_ = uint32_t(getLE(head, 28, 4));
    oldWord_ = uint32_t(getLE(head, 32, 4));
    bodyCheck_ = getLE(head, 36, 8);
    // A sort's range lies in the file: its last record at most cut short.
    if (length_ < 1 || length_ > kLongestRecord || first_ < 1 || last < first_ || last > INT32_MAX ||
        base_ >= kMarks || (!headerless_ && int64_t(first_ - 1) * length_ < K::kLength) ||
        sizeBefore_ < 0 || last * length_ > sizeBefore_ + length_)
        return false;
    count_ = int32_t(last - first_ + 1);
    // The order and the records are all there (nothing is read, or held,
    // on the word of a head alone).
    int64_t size = 0;
    if (!side->size(size).ok() || size < oldAt(count_)) return false;
    side_ = std::move(side);
    return true;
}

Status SortNote::checkBody(std::vector<int32_t>& want) {
    // The order and the old records are the ones the head's check names.
    std::string bytes(std::size_t(count_) * 4, '\0');
    if (!readWhole(*side_, orderAt(), bytes)) return noteDamaged(file_);
    XXH3_state_t* body = XXH3_createState();
    if (body == nullptr) return Status::Error(err::kOutOfMemory);
    (void)XXH3_64bits_reset(body);
    (void)XXH3_64bits_update(body, bytes.data(), bytes.size());
    // The old records are held in one go where that is not much.
    const int64_t range = int64_t(count_) * length_;
    const bool hold = range <= kHeldForCheck;
    oldHeld_.clear();
    if (hold) oldHeld_.reserve(std::size_t(range));
    std::string piece;
    bool read = true;
    for (int64_t at = 0; read && at < range; at += kRepairPiece) {
        piece.assign(std::size_t(std::min(kRepairPiece, range - at)), '\0');
        read = readWhole(*side_, oldAt(0) + at, piece);
        (void)XXH3_64bits_update(body, piece.data(), piece.size());
        if (hold) oldHeld_ += piece;
    }
    const bool whole = read && XXH3_64bits_digest(body) == bodyCheck_;
    XXH3_freeState(body);
    if (!whole) {
        oldHeld_.clear();
        return noteDamaged(file_);
    }
    // The order is one of the range's slots, as the sort wrote it.
    want.assign(std::size_t(count_), 0);
    std::vector<bool> taken(std::size_t(count_), false);
    for (std::size_t k = 0; k < want.size(); ++k) {
        const uint32_t w = uint32_t(getLE(bytes, 4 * k, 4));
        if (w >= uint32_t(count_) || taken[w]) {
            oldHeld_.clear();
            return noteDamaged(file_);
        }
        taken[w] = true;
        want[k] = int32_t(w);
    }
    return Status::Ok();
}

Status SortNote::checkFits(bool& fits) {
    fits = false;
    ownWord_ = false;
    if (!headerless_) {
        std::string header(std::size_t(K::kLength), '\0');
        Status s = readPadded(file_, 0, std::span<char>(header));
        if (!s.ok() || !headerNotesShift(header) || wordOf(header) >> 8 != base_ ||
            Record(header).int16(K::Satzlaenge.pos) != length_)
            return s;
        ownWord_ = true;
    }
    // A file cut below its length before is not the one the note was
    // written for.
    int64_t size = 0;
    Status s = file_.size(size);
    if (!s.ok() || size < sizeBefore_) return s;
    std::vector<int32_t> want;
    s = checkBody(want);
    if (!s.ok()) return s;
    // Every slot holds its old record, its new one, or bytes of these two.
    const int32_t perPiece = int32_t(std::max<int64_t>(1, kRepairPiece / length_));
    std::string now, old, incoming;
    for (int32_t s0 = 0; s0 < count_; s0 += perPiece) {
        const int32_t n = std::min(perPiece, count_ - s0);
        now.assign(std::size_t(n) * std::size_t(length_), '\0');
        old.assign(now.size(), '\0');
        s = readPadded(file_, (int64_t(first_) + s0 - 1) * length_, std::span<char>(now));
        if (!s.ok()) return s;
        if (!readWhole(*side_, oldAt(s0), old)) return noteDamaged(file_);
        for (int32_t i = 0; i < n; ++i) {
            const std::size_t at = std::size_t(i) * std::size_t(length_);
            const std::string_view here = std::string_view(now).substr(at, std::size_t(length_));
            const std::string_view was = std::string_view(old).substr(at, std::size_t(length_));
            if (here == was) continue;
            if (!oldRecord(want[std::size_t(s0 + i)], incoming).ok()) return noteDamaged(file_);
            if (!mixOf(here, was, incoming)) return Status::Ok();
        }
    }
    fits = true;
    return Status::Ok();
}

Status SortNote::clear() {
    if (!side_) return Status::Ok();  // nothing was noted
    Status s = headerless_ ? side_->writeAt(0, std::string(kHeadBytes, '\0')) : restoreWord();
    if (s.ok()) dropSideFile(file_, side_);
    return s;
}

Status SortNote::restoreWord() {
    std::string word;
    putLE(word, oldWord_, 4);
    return file_.writeAt(kWordAt, word);
}

Status SortNote::finish() { return clear(); }

Status SortNote::undo() {
    bool fits = false;
    Status s = checkFits(fits);
    // The sort's own note always fits; when it does not, the range was
    // written behind the sort's back, and the note is left to the next
    // user, who drops it.
    if (s.ok() && !fits) s = Status::Error(err::kDeviceIo, file_.path() + ": the sort cannot be undone");
    return s.ok() ? putBack() : s;
}

Status SortNote::putBack() {
    Status s = Status::Ok();
    const int32_t perPiece = int32_t(std::max<int64_t>(1, kRepairPiece / length_));
    std::string now, old;
    for (int32_t s0 = 0; s.ok() && s0 < count_; s0 += perPiece) {
        const int32_t n = std::min(perPiece, count_ - s0);
        const int64_t offset = (int64_t(first_) + s0 - 1) * length_;
        now.assign(std::size_t(n) * std::size_t(length_), '\0');
        old.assign(now.size(), '\0');
        s = readPadded(file_, offset, std::span<char>(now));
        if (s.ok() && !readWhole(*side_, oldAt(s0), old)) s = noteUnreadable(*side_);
        if (s.ok() && now != old) s = file_.writeAt(offset, old);
    }
    // A last record cut short was written whole by the sort: the file gets
    // its old length back. Records another program appended after the
    // range stay, and the slot's bytes past the old length read as NUL, as
    // they did.
    int64_t size = 0;
    if (s.ok()) s = file_.size(size);
    if (s.ok() && size > sizeBefore_ && size <= (int64_t(first_) + count_ - 1) * length_)
        s = file_.truncate(sizeBefore_);
    if (s.ok()) s = clear();
    return s;
}

Status SortNote::repair() {
    bool fits = false;
    Status s = checkFits(fits);
    if (!s.ok()) return s;
    if (fits) return putBack();
    // Not this file's: dropped, the file left as it is (the header's word
    // only where it is a note's: what `Reserve` held when it is this note's
    // word, else NUL).
    if (!headerless_) s = ownWord_ ? restoreWord() : clearShiftNote(file_);
    if (s.ok()) dropSideFile(file_, side_);
    return s;
}

Status repairHeaderlessSort(File& file) {
    std::unique_ptr<File> side;
    if (!openSideFile(file, false, side).ok()) return Status::Ok();
    std::string head;
    const NoteHead found = readHead(*side, head);
    SortNote note(file);
    if (found == NoteHead::whole && head[4] == kSortWay) {
        if (note.load(side, head)) {
            if (note.headerless()) return note.repair();
        } else {
            (void)side->close();
            return noteDamaged(file);
        }
    }
    // A note's head that fails its check may be this one's.
    if (side) (void)side->close();
    if (found == NoteHead::damaged) return noteDamaged(file);
    // Anything else there is no note of this file's: its header says so.
    return Status::Ok();
}

}  // namespace bau
