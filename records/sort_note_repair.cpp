// The repair of a sort's note: the note checked entry by entry and against
// the file, the records of failed entries looked for in the file, and the
// range put back.

#include "records/sort_note.h"

#include "platform/fs/note_makers.h"
#include "platform/fs/temporary_names.h"
#include "records/shift_note_bytes.h"

#include <algorithm>
#include <vector>

#include <xxhash.h>

namespace bau {

using namespace shift_note;

namespace {

// The repair reads and writes the range in pieces of this size.
constexpr int64_t kRepairPiece = kShiftPiece;
// Up to this size the repair's check holds the note's records in memory.
constexpr int64_t kHeldForCheck = int64_t{64} << 20;

// Bytes of `side` from `at` on, as many as are there (at most `n`).
std::string readUpTo(File& side, int64_t at, int64_t n) {
    std::string bytes(std::size_t(n), '\0');
    std::size_t total = 0;
    while (total < bytes.size()) {
        std::size_t got = 0;
        if (!side.readAt(at + int64_t(total), std::span<char>(bytes.data() + total, bytes.size() - total), got).ok() ||
            got == 0)
            break;
        total += got;
    }
    bytes.resize(total);
    return bytes;
}

}  // namespace

Status SortNote::checkBody() {
    // The order and the old records are the ones the head's check names.
    std::string bytes(std::size_t(count_) * 4, '\0');
    if (!readWhole(*side_, orderAt(), bytes)) return noteDamaged(file_, true);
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
    // The order is one of the range's slots, as the sort wrote it.
    want_.assign(std::size_t(count_), 0);
    std::vector<bool> taken(std::size_t(count_), false);
    for (std::size_t k = 0; whole && k < want_.size(); ++k) {
        const uint32_t w = uint32_t(getLE(bytes, 4 * k, 4));
        if (w >= uint32_t(count_) || taken[w]) break;
        taken[w] = true;
        want_[k] = int32_t(w);
        if (k + 1 == want_.size()) return Status::Ok();
    }
    oldHeld_.clear();
    return noteDamaged(file_, true);
}

Status SortNote::checkEntries() {
    want_.assign(std::size_t(count_), -1);
    incomingPrint_.assign(std::size_t(count_), 0);
    whole_.assign(std::size_t(count_), false);
    found_.clear();
    lost_.clear();
    // The entries are held in one go where that is not much; those cut off
    // fail their checks.
    const int64_t area = int64_t(count_) * entrySize();
    entriesHeld_ = area <= kHeldForCheck;
    oldHeld_ = entriesHeld_ ? readUpTo(*side_, entryAt(0), area) : std::string();
    std::vector<int32_t> claimedBy(std::size_t(count_), -1);
    std::vector<int32_t> failed;
    std::string entry;
    for (int32_t slot = 0; slot < count_; ++slot) {
        if (!readEntry(slot, entry)) {
            failed.push_back(slot);
            continue;
        }
        const int32_t w = int32_t(getLE(entry, 0, 4));
        // Two whole entries that send one record to two slots: the note
        // contradicts itself.
        if (claimedBy[std::size_t(w)] >= 0) return noteDamaged(file_, true);
        claimedBy[std::size_t(w)] = slot;
        want_[std::size_t(slot)] = w;
        incomingPrint_[std::size_t(slot)] = getLE(entry, 4, 8);
        whole_[std::size_t(slot)] = true;
    }
    if (failed.empty()) return Status::Ok();
    if (int64_t(failed.size()) == count_) return noteDamaged(file_, true);
    // One failed entry: its slot gets the one record no whole entry names.
    if (failed.size() == 1) {
        const auto free = std::find(claimedBy.begin(), claimedBy.end(), -1);
        want_[std::size_t(failed[0])] = int32_t(free - claimedBy.begin());
        *free = failed[0];
    }
    for (int32_t slot : failed) {
        Status s = findInFile(slot, claimedBy[std::size_t(slot)]);
        if (!s.ok()) return s;
    }
    return Status::Ok();
}

Status SortNote::findInFile(int32_t slot, int32_t goesTo) {
    auto slotBytes = [&](int32_t at, std::string& bytes) {
        bytes.assign(std::size_t(length_), '\0');
        return readPadded(file_, (int64_t(first_) + at - 1) * length_, std::span<char>(bytes));
    };
    std::string here;
    // A record the sort leaves in its slot is written over with its own
    // bytes: the slot holds it whole at every moment.
    if (goesTo == slot) {
        Status s = slotBytes(slot, here);
        if (s.ok()) found_[slot] = here;
        return s;
    }
    // Else the entry of the slot it goes to knows its fingerprint: it is
    // whole in its own entry where the damage hit the entry's other bytes,
    // in its old slot, or in its new one, unless the kill tore that.
    if (goesTo >= 0 && whole_[std::size_t(goesTo)]) {
        std::string entry;
        if (rawEntry(slot, entry)) {
            here.assign(entry, kEntryRecordAt, std::size_t(length_));
            if (fingerprint(here) == incomingPrint_[std::size_t(goesTo)]) {
                found_[slot] = here;
                return Status::Ok();
            }
        }
        for (int32_t at : {slot, goesTo}) {
            Status s = slotBytes(at, here);
            if (!s.ok()) return s;
            if (fingerprint(here) == incomingPrint_[std::size_t(goesTo)]) {
                found_[slot] = here;
                return Status::Ok();
            }
        }
    }
    lost_.push_back(slot);
    return Status::Ok();
}

Status SortNote::checkFits(bool& fits) {
    fits = false;
    ownWord_ = false;
    // A word whose number is not this sort's base was damaged since (the
    // sort's own note is the one beside its file): it drops nothing. Only
    // a file of another record length, or shorter than the sort found it,
    // shows the note another file's; else the range itself decides, and a
    // range the note cannot put right keeps it as damaged.
    bool wordDamaged = false;
    if (!headerless_) {
        std::string header(std::size_t(K::kLength), '\0');
        Status s = readPadded(file_, 0, std::span<char>(header));
        if (!s.ok() || !noteMayStand(header, file_) || Record(header).int16(K::Satzlaenge.pos) != length_) return s;
        ownWord_ = wordOf(header) >> 8 == base_;
        wordDamaged = !ownWord_;
    }
    // A file cut below its length before is not the one the note was
    // written for.
    int64_t size = 0;
    Status s = file_.size(size);
    if (!s.ok() || size < sizeBefore_) return s;
    s = checked_ ? checkEntries() : checkBody();
    if (!s.ok()) return s;
    // Every slot holds its old record, its new one, or bytes of these two;
    // a slot whose records the note no longer knows tells nothing. At least
    // one slot must hold a record the note names.
    const int32_t perPiece = int32_t(std::max<int64_t>(1, kRepairPiece / length_));
    std::string now, was, incoming;
    int64_t tied = 0;
    for (int32_t s0 = 0; s0 < count_; s0 += perPiece) {
        const int32_t n = std::min(perPiece, count_ - s0);
        now.assign(std::size_t(n) * std::size_t(length_), '\0');
        s = readPadded(file_, (int64_t(first_) + s0 - 1) * length_, std::span<char>(now));
        if (!s.ok()) return s;
        for (int32_t i = 0; i < n; ++i) {
            const int32_t slot = s0 + i;
            const std::string_view here = std::string_view(now).substr(std::size_t(i) * std::size_t(length_),
                                                                        std::size_t(length_));
            bool known = false, incomingKnown = false;
            s = oldOf(slot, was, known);
            if (!s.ok()) return s;
            if (known && here == was) {
                ++tied;
                continue;
            }
            if (checked_ && whole_[std::size_t(slot)] && fingerprint(here) == incomingPrint_[std::size_t(slot)]) {
                ++tied;
                continue;
            }
            const int32_t w = want_[std::size_t(slot)];
            if (w >= 0) s = oldOf(w, incoming, incomingKnown);
            if (!s.ok()) return s;
            if (!known || !incomingKnown) continue;
            if (!mixOf(here, was, incoming)) return wordDamaged ? noteDamaged(file_, true) : Status::Ok();
            ++tied;
        }
    }
    if (tied == 0) return noteDamaged(file_, true);
    fits = true;
    return Status::Ok();
}

Status SortNote::undo() {
    // Without a note the old records are in memory: they go back, and the
    // file gets its length back where the sort grew it.
    if (noteless_) {
        Status s = file_.writeAt(int64_t(first_ - 1) * length_, oldHeld_);
        int64_t size = 0;
        if (s.ok()) s = file_.size(size);
        if (s.ok() && size > sizeBefore_ && size <= (int64_t(first_) + count_ - 1) * length_)
            s = file_.truncate(sizeBefore_);
        return s;
    }
    bool fits = false;
    Status s = checkFits(fits);
    // The sort's own note always fits; when it does not, the range was
    // written behind the sort's back, and the note is left to the next
    // user, who drops it.
    if (s.ok() && !fits) s = Status::Error(err::kDeviceIo, file_.path() + ": the sort cannot be undone");
    return s.ok() ? putBack() : s;
}

Status SortNote::putBack() {
    // Records found in the file go to their own slots first: a repair
    // killed after finds them there.
    Status s = Status::Ok();
    for (auto it = found_.begin(); s.ok() && it != found_.end(); ++it)
        s = file_.writeAt((int64_t(first_) + it->first - 1) * length_, it->second);
    const int32_t perPiece = int32_t(std::max<int64_t>(1, kRepairPiece / length_));
    std::string now, old, record;
    for (int32_t s0 = 0; s.ok() && s0 < count_; s0 += perPiece) {
        const int32_t n = std::min(perPiece, count_ - s0);
        const int64_t offset = (int64_t(first_) + s0 - 1) * length_;
        now.assign(std::size_t(n) * std::size_t(length_), '\0');
        s = readPadded(file_, offset, std::span<char>(now));
        old.clear();
        for (int32_t slot = s0; s.ok() && slot < s0 + n; ++slot) {
            bool known = false;
            s = oldOf(slot, record, known);
            // A record that is nowhere whole leaves its slot empty, for the
            // removal that follows (takeOutLost).
            if (!known) record.assign(std::size_t(length_), '\0');
            old += record;
        }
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
    // A record nowhere whole leaves no slot: each such slot goes, with a
    // note of its own that takes over from this one.
    bool takenOut = false;
    if (s.ok()) s = lost_.empty() ? clear() : takeOutLost(takenOut);
    if (s.ok() && !lost_.empty()) {
        std::vector<int64_t> numbers;
        for (int32_t slot : lost_) numbers.push_back(int64_t(first_) + slot);
        s = recordsLost(file_, true, numbers, takenOut);
    }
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

namespace {

// Whether a file that others could have written, or whose owner the file's
// mark names though he may write the file no more (platform/fs/note_makers.h),
// stands at either name of the side file holding the whole head of a
// sort's note that counts by its head alone: never applied, and the file
// it may have left half sorted is refused rather than served. Any other
// such file is nobody's note here.
bool widenedHeaderlessSort(File& file) {
    return sideFileLooks(file, [&file](File& look) {
        struct stat st {};
        std::string head;
        const NoteBytes bytes = look.status(st).ok() ? noteBytesOf(st, look, file) : NoteBytes::users;
        return (bytes == NoteBytes::widened || bytes == NoteBytes::lapsed) &&
               readHead(look, head) == NoteHead::whole && isSortWay(head[4]) && head[5] != 0;
    });
}

}  // namespace

Status repairHeaderlessSort(File& file) {
    std::unique_ptr<File> side;
    // A note this user cannot use stays for whoever can: the refusal says
    // who. One others could have written refuses the file only where it
    // would count without a word.
    if (Status s = openSideFile(file, false, side); !s.ok()) {
        if (s.code == err::kInputPastEnd && s.described) return widenedHeaderlessSort(file) ? s : Status::Ok();
        return s.described ? s : Status::Ok();
    }
    std::string head;
    NoteHead found = readHead(*side, head);
    noteAtSecondName(file, side, head, found);
    const bool sortWay = isSortWay(head[4]);
    SortNote note(file);
    if (found == NoteHead::whole && sortWay) {
        if (note.load(side, head)) {
            if (note.headerless()) return note.repair();
        } else {
            (void)side->close();
            return noteDamaged(file, true);
        }
    }
    // A note's head that fails its check may be this one's; another build's
    // sort without a header word is this file's by its head alone.
    if (side) (void)side->close();
    if (found == NoteHead::damaged) return noteDamaged(file, sortWay);
    if (found == NoteHead::foreign && sortWay && head[5] != 0) return noteForeign(file);
    // Anything else there is no note of this file's: its header says so.
    return Status::Ok();
}

}  // namespace bau
