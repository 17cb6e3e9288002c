// The undo of a shift's note: checked against the file first (a note that
// is not the file's own is dropped), then the change put back; and the
// repair of a note a killed or failed process left.

#include "records/shift_journal.h"

#include "platform/fs/temporary_names.h"
#include "records/shift_note_bytes.h"
#include "records/sort_note.h"
#include "records/whole_file_lock.h"

#include <algorithm>
#include <memory>
#include <span>
#include <vector>

namespace bau {

using namespace shift_note;

namespace {

// Which slot of `found` (one more than `expected`) is the spare one, so that
// the others are `expected` in order; -1 when no single slot is.
int64_t spareSlot(const std::vector<uint64_t>& found, std::span<const uint64_t> expected) {
    const std::size_t m = expected.size();
    std::size_t below = 0, above = 0;
    while (below < m && found[below] == expected[below]) ++below;
    while (above < m && found[m - above] == expected[m - 1 - above]) ++above;
    return below + above >= m ? int64_t(below) : -1;
}

}  // namespace

Status ShiftJournal::readSlot(int32_t slot, std::string& bytes) {
    bytes.assign(std::size_t(length_), '\0');
    return readPadded(file_, int64_t(slot - 1) * length_, std::span<char>(bytes));
}

Status ShiftJournal::findSpare(uint32_t mark, int32_t& spare, bool& windowLost) {
    spare = 0;
    windowLost = false;
    const int32_t top = way_ == ShiftWay::up ? last_ + 1 : last_;
    // A removal's head is written with the word as it stands: its mark
    // then names the slot to go, nothing moved.
    if (removal_ && mark == startMark_) {
        spare = first_;
        return Status::Ok();
    }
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
        // The window the mark names was written whole before the mark:
        // one that fails its check is lost, and the spare slot is looked
        // for in the file.
        const int64_t at = windowAt(w, first_, last_, length_);
        std::string bytes(8, '\0');
        windowLost = true;
        if (!readWhole(*side, at, bytes)) return Status::Ok();
        const int32_t lo = int32_t(getLE(bytes, 0, 4));
        const int64_t n = int64_t(getLE(bytes, 4, 4));
        if (n > windowRecords(first_, last_, length_)) return Status::Ok();
        const std::size_t checkAt = std::size_t(8 + 8 * n);
        bytes.resize(checkAt + 8);
        if (!readWhole(*side, at, bytes) ||
            getLE(bytes, checkAt, 8) != checksum(std::string_view(bytes).substr(0, checkAt), base_))
            return Status::Ok();
        windowLost = false;
        if (lo < first_ || int64_t(lo) + n > top) return Status::Ok();
        std::vector<uint64_t> moved, found;
        for (int64_t i = 0; i < n; ++i) moved.push_back(getLE(bytes, std::size_t(8 + 8 * i), 8));
        s = fingerprints(file_, length_, lo, n + 1, found);
        if (!s.ok()) return s;
        const int64_t slot = spareSlot(found, moved);
        if (slot >= 0) spare = lo + int32_t(slot);
        return Status::Ok();
    }
    return Status::Ok();
}

Status ShiftJournal::scanForSpare(int32_t count, int32_t& spare) {
    // Every slot of the range that the shift could leave spare (its bytes
    // its neighbours', the count and the range's last record where that
    // slot puts them). They must be one run of slots of the same bytes,
    // whichever of which goes: else the file cannot tell, and the note is
    // damaged.
    spare = 0;
    const int32_t top = way_ == ShiftWay::up ? last_ + 1 : last_;
    std::string run, bytes;
    int32_t previous = 0;
    for (int32_t k = first_; k <= top; ++k) {
        bool fits = false;
        Status s = checkSpare(k, count, fits);
        if (!s.ok()) return s;
        if (!fits) continue;
        s = readSlot(k, bytes);
        if (!s.ok()) return s;
        if (spare != 0 && (k != previous + 1 || bytes != run)) return noteDamaged(file_);
        if (spare == 0) spare = k;
        run = bytes;
        previous = k;
    }
    return spare == 0 ? noteDamaged(file_) : Status::Ok();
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
    if (s.ok() && spare == first_ && savedLost_ && !removal_) {
        // The record kept is not known: the foot's bytes tell nothing, the
        // mark and the range's last record tie the note to the file.
        fits = true;
        return s;
    }
    if (s.ok()) {
        if (spare > first_) s = readSlot(spare - 1, below);
        // A removal's slot was emptied before its note began.
        else if (removal_) below.assign(std::size_t(length_), '\0');
        else below = saved_.empty() ? above : saved_;
    }
    if (s.ok()) fits = mixOf(slot, below, above);
    return s;
}

Status ShiftJournal::undoFound(bool& fits) {
    fits = false;
    std::string header(std::size_t(K::kLength), '\0');
    Status s = readPadded(file_, 0, std::span<char>(header));
    if (!s.ok() || !noteMayStand(header, file_)) return s;
    const Record head(header);
    if (head.int16(K::Satzlaenge.pos) != length_) return s;
    const int32_t count = head.int32(K::LetzterSatz.pos);
    // The records the count names are in the file (the last at most cut
    // short), as a shift leaves them.
    int64_t size = 0;
    s = file_.size(size);
    if (!s.ok() || int64_t(count - 1) * length_ > size) return s;
    // A delete's record whose copy in the note is damaged is still whole in
    // its slot until the first move goes over it (a lost record's removal
    // keeps none: its record is nowhere whole).
    if (savedLost_ && way_ == ShiftWay::down && !removal_) {
        std::string slot;
        s = readSlot(first_, slot);
        if (!s.ok()) return s;
        if (fingerprint(slot) == savedPrint_) {
            saved_ = slot;
            savedLost_ = false;
        }
    }
    int32_t spare = 0;
    bool windowLost = false;
    s = findSpare(wordOf(header) >> 8, spare, windowLost);
    if (s.ok() && windowLost) s = scanForSpare(count, spare);
    if (s.ok() && spare != 0) s = checkSpare(spare, count, fits);
    // A removal's slots are empty until it is done: where the word names no
    // slot of it that fits (the word damaged), its slot is looked for in the
    // file, and a file that cannot tell has the note kept as damaged. Only
    // a file of another record length, or too short for its count, shows
    // the note another file's.
    if (s.ok() && !fits && removal_ && !windowLost) {
        s = scanForSpare(count, spare);
        if (s.ok()) s = checkSpare(spare, count, fits);
        if (s.ok() && !fits) s = noteDamaged(file_, true);
    }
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
        if (s.ok()) s = file_.size(size);
        const int64_t before = std::max(sizeBefore_, int64_t(last_) * length);
        if (s.ok() && size > before) s = file_.truncate(before);
    } else if (savedLost_) {
        // The delete's record is nowhere whole: the delete is done instead,
        // its own way (the records after the spare slot down with their
        // marks, the count, the cut), so every other record is there once.
        if (count == last_ && spare < last_)
            s = file_.moveBytes(int64_t(spare) * length, int64_t(spare - 1) * length, int64_t(last_ - spare) * length,
                                done, marks(spare, false));
        if (s.ok() && count != last_ - 1) s = storeLastRecord(file_, last_ - 1);
        if (s.ok()) s = file_.size(size);
        if (s.ok() && size > int64_t(last_ - 1) * length) s = file_.truncate(int64_t(last_ - 1) * length);
        if (s.ok()) lost_ = first_;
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
    // A removal's note stays until its last slot is out.
    if (s.ok() && !removal_) s = clearWord();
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

namespace {

// Whether a file at either name of the side file holds a note's whole
// head, whoever's it is.
bool wholeHeadBeside(File& file) {
    return sideFileLooks(file, [](File& look) {
        std::string head;
        return readHead(look, head) == NoteHead::whole;
    });
}

// The repair of a noted file whose whole-file lock the caller holds: the
// side file is opened by its name (never through a link) and the change
// undone when the note is the file's own, else the note is dropped. Without
// a side file the note is dropped only when `anyFile` is false (the file is
// a data file: its word is a note's). A note that is damaged (its head or
// its window fail their checks, or it is cut short there) or of another
// build's layout is never applied nor dropped: the file stays as it is,
// note and all, and the repair fails with noteDamaged (noteForeign), as
// does every repair after it. For a data file so does a side file that
// holds no note while the word says one is there. A word a bit from the
// note's counts only with a whole note beside it: without one it may be
// the file's own bytes (and a head cut short there a change's that failed
// before its word), so the file is left as it is, as it was before.
Status repairHeld(File& file, bool anyFile) {
    std::unique_ptr<File>& kept = file.companion();
    if (kept) {
        (void)kept->close();
        kept.reset();
    }
    // A header that cannot be read is taken as the note's: the repair's own
    // reads report it.
    bool held = false;
    const bool flagSet = !fileHoldsNoteByte(file, held).ok() || held;
    // The word asks for the note: one whose owner may write the file no
    // more, or that others may write, stands at its name instead of the
    // server's (platform/fs/note_makers.h). In a file not known to be a
    // data file the word may be a record's bytes: it asks only where a
    // note's whole head stands beside it.
    std::unique_ptr<File> side;
    Status sideOpened = openSideFile(file, false, side, flagSet && !anyFile);
    if (!sideOpened.ok() && !sideOpened.described && flagSet && anyFile && wholeHeadBeside(file))
        sideOpened = openSideFile(file, false, side, true);
    // A note this user cannot use (one he may not open, a link in its
    // place) stays for whoever can complete or remove it: the refusal says who.
    if (sideOpened.described) return sideOpened;
    const bool opened = sideOpened.ok();
    if (!opened && anyFile) return Status::Ok();
    std::string head;
    NoteHead found = side ? readHead(*side, head) : NoteHead::none;
    noteAtSecondName(file, side, head, found);
    if (!flagSet && found != NoteHead::whole) {
        if (side) (void)side->close();
        return anyFile ? repairHeaderlessSort(file) : Status::Ok();
    }
    if (found == NoteHead::none && side && anyFile) {
        // Not known to be a data file: its bytes are nobody's note.
        (void)side->close();
        return Status::Ok();
    }
    // Another build's note is never dropped: whoever comes next may not go
    // on over the records it holds.
    if (found == NoteHead::foreign) {
        (void)side->close();
        return noteForeign(file);
    }
    bool damaged = found == NoteHead::damaged || (found == NoteHead::none && side);
    // A sort's note in the side file: the sort's own repair.
    const bool sortWay = head.size() > 5 && isSortWay(head[4]);
    if (found == NoteHead::whole && sortWay) {
        SortNote sort(file);
        if (sort.load(side, head)) return sort.repair();
        damaged = true;
    }
    bool fits = false;
    Status s = Status::Ok();
    ShiftJournal journal(file);
    // A removal of lost records is part of a sort's repair.
    const bool sortsOwn = sortWay || (head.size() > 5 && head[4] == kRemovalWay);
    if (found == NoteHead::whole && !damaged) {
        if (journal.load(*side, head)) {
            kept = std::move(side);
            s = journal.removal() ? journal.finishRemovals(fits) : journal.undoFound(fits);
            damaged = s.code == err::kInputPastEnd;
        } else {
            damaged = true;
        }
    }
    if (damaged) {
        if (kept) (void)kept->close();
        kept.reset();
        if (side) (void)side->close();
        return noteDamaged(file, sortsOwn);
    }
    // A note that is not the file's own is dropped, the file left as it is.
    if (s.ok() && !fits) s = clearShiftNote(file);
    if (!kept) kept = std::move(side);
    // A name that is no side file of ours (a link, a pipe) is not touched.
    if (kept && s.ok()) dropSideFile(file, kept);
    if (kept) (void)kept->close();
    kept.reset();
    // Every record a removal's note lists is reported: the process that
    // took the others out died before it could.
    if (s.ok() && fits && journal.removal()) {
        const std::vector<int32_t>& removed = journal.removed();
        s = recordsLost(file, true, std::vector<int64_t>(removed.begin(), removed.end()), true);
    } else if (s.ok() && fits && journal.lostRecord() > 0) {
        s = recordsLost(file, false, {journal.lostRecord()});
    }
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
    if (!s.ok() || !file.writable()) return s;
    // A sort of a file whose header is not a data file's notes itself in
    // its side file alone.
    return noted ? repairHeld(file, true) : repairHeaderlessSort(file);
}

Status repairIfNoted(const std::string& path) {
    Status damaged = Status::Ok();
    try {
        std::unique_ptr<File> own;
        if (!fileSystem().open(path, OpenMode{Access::readWrite, false, Share::denyNone}, own).ok())
            return damaged;
        bool acquired = false;
        if (WholeFileLock lock(*own); lock.tryTake(LockKind::exclusive, acquired).ok() && acquired) {
            bool noted = false;
            if (fileNotesShift(*own, noted).ok() && noted) {
                const Status s = repairHeld(*own, false);
                if (s.code == err::kInputPastEnd) damaged = s;
            }
        }
        (void)own->close();
    } catch (...) {
        // The next holder of the lock repairs.
    }
    return damaged;
}

}  // namespace bau
