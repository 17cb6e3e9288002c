// Record shifts ordered so that a process that dies at any moment loses no
// record, and moved back when a later step fails.

#include "records/record_shift.h"

#include "core/automation_error.h"
#include "records/shift_journal.h"

#include <span>

namespace bau {

void raiseIoError(const Status& failure, const std::string& routine) {
    // A refusal the server described (naming its file and what to do) is
    // what the user reads; a platform error's detail is for the log.
    throw AutomationError(failure.code, routine, failure.described ? failure.detail : errorText(failure.code));
}

void raiseIfFailed(const Status& s, const std::string& routine) {
    if (!s.ok()) raiseIoError(s, routine);
}

RecordShift::~RecordShift() {
    // A change that ends here without `finish` failed on its way: undone.
    // A shift whose undo failed keeps its note for the next opener.
    if (noted_ && !broken_) (void)restore();
}

Status RecordShift::note(const ShiftNote& n) {
    Status s = journal_.begin(n);
    if (!s.ok()) {
        // Nothing moved yet: the word goes, should it have been written; if
        // that fails too, the next opener finds nothing to undo.
        (void)journal_.clearWord();
        return s;
    }
    noted_ = true;
    return s;
}

Status RecordShift::finish() {
    if (!noted_) return Status::Ok();
    Status s = journal_.clearWord();
    // A clearing reported as failed may still have reached the flag: what
    // the file says decides, here as for the next opener (who drops this
    // change's note, done, where the word it gave back is a bit from "V").
    bool noted = true;
    if (!s.ok() && fileHoldsNoteByte(file_, noted).ok() && !noted) s = Status::Ok();
    if (s.ok()) {
        noted_ = false;
        return s;
    }
    // Not done, so undone: the caller reports this failure, and a failed
    // undo leaves the note to the next opener, who undoes it as well.
    (void)restore();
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
    const int64_t from = int64_t(position - 1) * length_;
    const int64_t to = from + length_;
    const int64_t bytes = int64_t(last - position + 1) * length_;
    int64_t sizeBefore = 0;
    Status s = file_.size(sizeBefore);
    if (s.ok()) s = note(ShiftNote{ShiftWay::up, position, last, length_, sizeBefore, incoming});
    if (!s.ok()) return s;
    // The last record first gets a copy after it, and only then the count
    // that shows the copy: from here on every record is in the count.
    int64_t done = 0;
    s = move(from + bytes - length_, to + bytes - length_, length_, done);
    if (s.ok()) s = storeLastRecord(file_, last + 1);
    if (s.ok()) s = move(from, to, bytes - length_, done);
    // The failure is the report; an undo that fails too leaves the note.
    if (!s.ok()) (void)restore();
    return s;
}

Status RecordShift::removeRecord(int32_t position, int32_t last) {
    const int64_t at = int64_t(position - 1) * length_;
    std::string removed(std::size_t(length_), '\0');
    std::size_t got = 0;
    int64_t size = 0;
    Status s = file_.readAt(at, std::span<char>(removed), got);
    if (s.ok()) s = file_.size(size);
    // The removed record is in the note before anything moves over it.
    if (s.ok()) s = note(ShiftNote{ShiftWay::down, position, last, length_, size, removed});
    if (!s.ok()) return s;
    // The records move down over the removed one, the one where a dying
    // process stopped being there twice; the count goes down after.
    int64_t done = 0;
    s = move(at + length_, at, int64_t(last > position ? last - position : 0) * length_, done);
    if (s.ok()) s = storeLastRecord(file_, last - 1);
    // The failure is the report; an undo that fails too leaves the note.
    if (!s.ok()) (void)restore();
    return s;
}

Status RecordShift::undo() { return restore(); }

Status RecordShift::restore() {
    if (!noted_) return Status::Ok();
    // Back from wherever the moves stand, as the file's marks say (a move
    // that failed may have written more than it could report), and in
    // marked moves again, so a process that dies while it undoes leaves the
    // undo to the next opener.
    Status s = journal_.undo();
    noted_ = !s.ok();
    broken_ = !s.ok();
    return s;
}

}  // namespace bau
