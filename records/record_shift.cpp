// Record shifts ordered so that a process that dies at any moment loses no
// record, and moved back when a later step fails.

#include "records/record_shift.h"

#include "core/automation_error.h"
#include "records/shift_journal.h"

#include <span>

namespace bau {

void raiseIoError(const Status& failure, const std::string& routine) {
    throw AutomationError(failure.code, routine, errorText(failure.code));
}

void raiseIfFailed(const Status& s, const std::string& routine) {
    if (!s.ok()) raiseIoError(s, routine);
}

RecordShift::~RecordShift() {
    // A shift whose undo failed keeps its note for the repair.
    if (!broken_) (void)finish();
}

Status RecordShift::note(const ShiftNote& n) {
    Status s = journal_.begin(n);
    if (!s.ok()) {
        (void)clearShiftNote(file_);
        return s;
    }
    noted_ = true;
    return s;
}

Status RecordShift::finish() {
    if (!noted_) return Status::Ok();
    // A note that could not be cleared is still in the file: an undo after
    // this must clear it too.
    Status s = clearShiftNote(file_);
    if (s.ok()) noted_ = false;
    return s;
}

Status RecordShift::move(int64_t from, int64_t to, int64_t bytes, int64_t& done) {
    Status s = file_.moveBytes(from, to, bytes, done, journal_.marks(int32_t(to / length_) + 1, to > from));
    // A move cut short inside a record leaves that slot with parts of two:
    // it counts as not moved, and the first record an undo moves back goes
    // over it.
    done -= done % length_;
    return s;
}

Status RecordShift::openSlot(int32_t position, int32_t last, std::string_view incoming) {
    if (position > last) return Status::Ok();
    up_ = true;
    last_ = last;
    from_ = int64_t(position - 1) * length_;
    to_ = from_ + length_;
    bytes_ = int64_t(last - position + 1) * length_;
    Status s = file_.size(sizeBefore_);
    if (s.ok()) s = note(ShiftNote{ShiftWay::up, position, last, length_, sizeBefore_, incoming});
    if (!s.ok()) return s;
    // The last record first gets a copy after it, and only then the count
    // that shows the copy: from here on every record is in the count.
    int64_t done = 0;
    s = move(from_ + bytes_ - length_, to_ + bytes_ - length_, length_, done);
    moved_ = done;
    if (s.ok()) s = storeLastRecord(file_, last + 1);
    if (s.ok()) {
        counted_ = true;
        s = move(from_, to_, bytes_ - length_, done);
        moved_ += done;
    }
    if (!s.ok()) (void)restore();
    return s;
}

Status RecordShift::removeRecord(int32_t position, int32_t last) {
    up_ = false;
    last_ = last;
    removedAt_ = int64_t(position - 1) * length_;
    removed_.assign(std::size_t(length_), '\0');
    std::size_t got = 0;
    Status s = file_.readAt(removedAt_, std::span<char>(removed_), got);
    if (s.ok()) s = note(ShiftNote{ShiftWay::down, position, last, length_, 0, {}});
    if (!s.ok()) return s;
    // The records move down over the removed one, the one where a dying
    // process stopped being there twice; the count goes down after.
    from_ = int64_t(position) * length_;
    to_ = removedAt_;
    bytes_ = int64_t(last > position ? last - position : 0) * length_;
    int64_t done = 0;
    s = move(from_, to_, bytes_, done);
    moved_ = done;
    if (s.ok()) s = storeLastRecord(file_, last - 1);
    if (s.ok()) counted_ = true;
    if (!s.ok()) (void)restore();
    return s;
}

Status RecordShift::undo() { return restore(); }

Status RecordShift::restore() {
    // Back in the other direction, again one record at a time, so even a
    // process that dies while it undoes loses nothing.
    Status s = Status::Ok();
    // A removal's count goes back first: while its records move back up,
    // the one slot too many is inside the count, where a repair looks.
    if (!up_ && counted_) {
        s = storeLastRecord(file_, last_);
        counted_ = !s.ok();
    }
    if (s.ok() && moved_ > 0) {
        const int64_t skip = up_ ? bytes_ - moved_ : 0;
        int64_t back = 0;
        s = move(to_ + skip, from_ + skip, moved_, back);
        moved_ = 0;
    }
    if (s.ok() && !up_ && !removed_.empty()) s = file_.writeAt(removedAt_, removed_);
    if (s.ok() && counted_) {
        s = storeLastRecord(file_, last_);
        counted_ = !s.ok();
    }
    if (s.ok() && up_ && sizeBefore_ >= 0) {
        int64_t now = 0;
        s = file_.size(now);
        if (s.ok() && now > sizeBefore_) s = file_.truncate(sizeBefore_);
    }
    if (s.ok()) s = finish();
    broken_ = !s.ok();
    return s;
}

}  // namespace bau
