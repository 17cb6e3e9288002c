// The note of a sort's write-back: its entries and its head, written before
// the range; the reads of its records, for the write-back and the repair.

#include "records/sort_note.h"

#include "platform/fs/note_makers.h"
#include "records/shift_note_bytes.h"

#include <algorithm>
#include <vector>

namespace bau {

using namespace shift_note;

namespace {

// The entries are written in pieces of this size, through one buffer.
constexpr int64_t kNotePiece = int64_t{64} * 1024;

}  // namespace

SortNote::~SortNote() {
    if (side_) (void)side_->close();
}

int64_t SortNote::orderAt() const { return int64_t(kHeadBytes); }

int64_t SortNote::oldAt(int32_t slot) const { return orderAt() + 4 * int64_t(count_) + int64_t(slot) * length_; }

void SortNote::appendEntry(std::string& out, int32_t want, uint64_t print, std::string_view record, int32_t slot) const {
    const std::size_t at = out.size();
    putLE(out, uint32_t(want), 4);
    putLE(out, print, 8);
    out.append(record);
    putLE(out, checksum(std::string_view(out).substr(at), entrySeed(slot)), 8);
}

bool SortNote::rawEntry(int32_t slot, std::string& entry) {
    const std::size_t size = std::size_t(entrySize());
    if (entriesHeld_) {
        const std::size_t at = std::size_t(slot) * size;
        if (at + size > oldHeld_.size()) return false;
        entry.assign(oldHeld_, at, size);
        return true;
    }
    entry.assign(size, '\0');
    return readWhole(*side_, entryAt(slot), entry);
}

bool SortNote::readEntry(int32_t slot, std::string& entry) {
    const std::size_t size = std::size_t(entrySize());
    if (!rawEntry(slot, entry)) return false;
    return getLE(entry, size - 8, 8) == checksum(std::string_view(entry).substr(0, size - 8), entrySeed(slot)) &&
           getLE(entry, 0, 4) < uint32_t(count_);
}

Status SortNote::begin(std::span<const int32_t> want, std::string_view held, int64_t sizeBefore) {
    sizeBefore_ = sizeBefore;
    checked_ = true;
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
    // Each entry keeps the fingerprint of the record that goes to its slot.
    std::vector<uint64_t> prints;
    if (held.empty()) {
        s = fingerprints(file_, length_, first_, count_, prints);
        if (s.ok() && int64_t(prints.size()) != count_) s = Status::Error(err::kInputPastEnd);
    } else {
        prints.reserve(std::size_t(count_));
        for (int32_t k = 0; k < count_; ++k)
            prints.push_back(fingerprint(held.substr(std::size_t(k) * std::size_t(length_), std::size_t(length_))));
    }
    if (s.ok() && !side_) {
        s = openSideFile(file_, true, side_);
        if (s.code == err::kFileExists && s.described && !held.empty()) {
            noteless_ = true;
            checked_ = false;
            oldHeld_.assign(held);
            return Status::Ok();
        }
        // A note that counts by its head alone has no word to ask for it:
        // the file's mark names it (platform/fs/note_makers.h).
        if (s.ok() && headerless_) markFileFor(*side_, file_);
    }
    // An older note's head goes first: the entries below it count only once
    // the new head is written after them.
    if (s.ok()) s = side_->writeAt(0, std::string(2 * kHeadBytes, '\0'));
    const int32_t perPiece = int32_t(std::max<int64_t>(1, kNotePiece / entrySize()));
    std::string records, bytes;
    bytes.reserve(std::size_t(perPiece * entrySize()));
    for (int32_t s0 = 0; s.ok() && s0 < count_; s0 += perPiece) {
        const int32_t n = std::min(perPiece, count_ - s0);
        std::string_view piece;
        if (held.empty()) {
            records.assign(std::size_t(n) * std::size_t(length_), '\0');
            s = readPadded(file_, (int64_t(first_) + s0 - 1) * length_, std::span<char>(records));
            piece = records;
        } else {
            piece = held.substr(std::size_t(s0) * std::size_t(length_), std::size_t(n) * std::size_t(length_));
        }
        bytes.clear();
        for (int32_t i = 0; i < n; ++i) {
            const int32_t w = want[std::size_t(s0 + i)];
            appendEntry(bytes, w, prints[std::size_t(w)],
                        piece.substr(std::size_t(i) * std::size_t(length_), std::size_t(length_)), s0 + i);
        }
        if (s.ok()) s = side_->writeAt(entryAt(s0), bytes);
    }
    // A head that counts alone goes on the disk only after the entries it
    // stands for: a power cut never leaves it over entries that are not.
    if (s.ok() && headerless_ && ordered_) s = side_->sync();
    bytes.clear();
    bytes.append(kMagic);
    bytes.push_back(kSortWayChecked);
    bytes.push_back(headerless_ ? '\1' : '\0');
    bytes.append(2, '\0');
    putLE(bytes, uint32_t(first_), 4);
    putLE(bytes, uint32_t(first_ + count_ - 1), 4);
    putLE(bytes, uint32_t(length_), 4);
    putLE(bytes, uint64_t(sizeBefore_), 8);
    putLE(bytes, base_, 4);
    putLE(bytes, oldWord_, 4);
    sealHead(bytes);
    // The head and its copy in one write.
    bytes += std::string(bytes);
    if (s.ok()) s = side_->writeAt(0, bytes);
    // The note on the disk, its name too, before what makes it count and
    // before the first record it undoes: the system may write the data
    // file's pages back at any moment, and a power cut then must find it.
    if (s.ok() && ordered_) s = settleSideFile(*side_);
    if (s.ok() && !headerless_) {
        std::string word;
        putLE(word, uint32_t(uint8_t(kFlag)) | (base_ << 8), 4);
        s = file_.writeAt(kWordAt, word);
        if (s.ok() && ordered_) s = file_.sync();
    }
    return s;
}

Status SortNote::oldRecord(int32_t slot, std::string& bytes) {
    bool known = false;
    Status s = oldOf(slot, bytes, known);
    if (s.ok() && !known)
        s = Status::Error(err::kDeviceIo, shiftNotePath(file_.path()) + ": Satz " +
                                              std::to_string(int64_t(first_) + slot) + " der Notiz ist beschädigt");
    return s;
}

Status SortNote::oldOf(int32_t slot, std::string& bytes, bool& known) {
    known = true;
    if (!checked_) {
        if (!oldHeld_.empty()) {
            bytes.assign(oldHeld_, std::size_t(slot) * std::size_t(length_), std::size_t(length_));
            return Status::Ok();
        }
        bytes.assign(std::size_t(length_), '\0');
        if (readWhole(*side_, oldAt(slot), bytes)) return Status::Ok();
        return noteDamaged(file_, true);
    }
    if (auto it = found_.find(slot); it != found_.end()) {
        bytes = it->second;
        return Status::Ok();
    }
    std::string entry;
    known = readEntry(slot, entry);
    if (known) bytes.assign(entry, kEntryRecordAt, std::size_t(length_));
    return Status::Ok();
}

bool SortNote::load(std::unique_ptr<File>& side, const std::string& head) {
    if (!isSortWay(head[4])) return false;
    checked_ = head[4] == kSortWayChecked;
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
    // The last build's order and records are all there (nothing is read,
    // or held, on the word of a head alone); a checked note's entries
    // count one by one, those cut off as failed.
    int64_t size = 0;
    if (!checked_ && (!side->size(size).ok() || size < oldAt(count_))) return false;
    side_ = std::move(side);
    return true;
}

Status SortNote::clear() {
    // The server's scratch: the note stops counting by one write, its name
    // goes, and nothing is synced.
    if (!ordered_) {
        if (!side_) return Status::Ok();
        Status s = headerless_ ? side_->writeAt(0, std::string(2 * kHeadBytes, '\0')) : restoreWord();
        if (s.ok()) dropSideFile(file_, side_);
        return s;
    }
    // Against a power cut: the range on the disk before the note stops
    // counting (the word first, then the head), and the head void on the
    // disk before its name goes, so that a name the cut brings back holds
    // no note that could undo the records. A word cleared over a live note
    // counts as no note (but for a `Reserve` one bit from "V", whose note
    // the range then decides).
    Status s = file_.sync();
    if (!side_) return s;  // nothing was noted
    if (s.ok() && !headerless_) s = restoreWord();
    if (s.ok() && !headerless_) s = file_.sync();
    if (s.ok()) s = side_->writeAt(0, std::string(2 * kHeadBytes, '\0'));
    if (s.ok()) s = side_->sync();
    if (s.ok()) dropSideFile(file_, side_);
    return s;
}

Status SortNote::restoreWord() {
    std::string word;
    putLE(word, oldWord_, 4);
    return file_.writeAt(kWordAt, word);
}

Status SortNote::finish() { return clear(); }

}  // namespace bau
