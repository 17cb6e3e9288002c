// DB_InsertRec and DB_DeleteRec: a record slot opened or closed in a file
// that the routine opens for itself, under its whole-file lock from reading
// the header through writing `LetzterSatz` (and, for a delete, cutting the
// file).

#include "records/keyed_file.h"
#include "records/finished_shift.h"
#include "records/record_shift.h"
#include "records/shift_journal.h"

namespace bau {

namespace {

// A position in the header area would move the header itself.
void refuseHeaderArea(const OwnFile& own, int32_t position, const std::string& routine) {
    if (position < own.firstRecord() || position < 1) raiseIoError(Status::Error(err::kBadRecordNumber), routine);
}

}  // namespace

void DB_InsertRec(const std::string& Dateiname, int32_t& Position, int16_t Satzlaenge) {
    const std::string routine = "DB_InsertRec";
    if (Satzlaenge < 1) raiseIoError(Status::Error(err::kBadRecordLength), routine);
    OwnFile own(Dateiname, routine);
    WholeFileLock lock(own.file());
    raiseIfFailed(lock.take(), routine);
    repairInterruptedShift(own.file(), routine);
    // The caller's length is the one its records have: a header that says
    // otherwise is damaged or of another kind.
    const ShiftableHeader h = checkShiftable(own.file(), Satzlaenge, routine, own.firstRecord());

    if (Position > h.last) {
        // Only the count moves; the file first grows to hold it (the new
        // records read as NUL, as past the end), so no count lies beyond it.
        int64_t bytes = 0;
        raiseIfFailed(own.file().size(bytes), routine);
        Status s = Status::Ok();
        if (bytes < int64_t(Position) * Satzlaenge) s = own.file().truncate(int64_t(Position) * Satzlaenge);
        if (s.ok()) s = storeLastRecord(own.file(), Position);
        if (!s.ok()) {
            cutBackTo(own.file(), bytes);
            raiseIoError(s, routine);
        }
        return;
    }
    refuseHeaderArea(own, Position, routine);
    RecordShift shift(own.file(), Satzlaenge);
    raiseIfFailed(shift.openSlot(Position, h.last), routine);
    finishOrUndo(shift, routine);
}

void DB_DeleteRec(const std::string& Dateiname, int32_t& Position) {
    const std::string routine = "DB_DeleteRec";
    OwnFile own(Dateiname, routine);
    WholeFileLock lock(own.file());
    raiseIfFailed(lock.take(), routine);
    repairInterruptedShift(own.file(), routine);
    // The header's length must be the one of the file's kind, or the records
    // would be moved out of their slots.
    const ShiftableHeader h = checkShiftable(own.file(), own.kindLength(), routine, own.firstRecord());

    if (Position > h.last) {
        // Past the end nothing moves; the file is still cut after its last record.
        Position = h.last;
        raiseIfFailed(own.file().truncate(int64_t(h.last) * h.length), routine);
        return;
    }
    refuseHeaderArea(own, Position, routine);
    // The caller learns the new count from the file, as after any delete.
    (void)removeRecordHeld(own.file(), h.length, Position, h.last, routine);
}

}  // namespace bau
