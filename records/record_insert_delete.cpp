// DB_InsertRec and DB_DeleteRec: a record slot opened or closed in a file
// that the routine opens for itself, under its whole-file lock from reading
// `LetzterSatz` through writing it back (and, for a delete, cutting the file).

#include "records/keyed_file.h"
#include "records/record_shift.h"

namespace bau {

namespace {

// A position in the header area would move the header itself.
void refuseHeaderArea(const OwnFile& own, int32_t position, const std::string& routine) {
    if (position < own.firstRecord() || position < 1) raiseIoError(Status::Error(err::kBadRecordNumber), routine);
}

// The header's new count; when it cannot be written the records go back
// where they were, so header and records still agree.
void writeCount(const OwnFile& own, RecordShift& shift, int32_t last) {
    try {
        own.setLastRecord(last);
    } catch (...) {
        (void)shift.undo();
        throw;
    }
}

}  // namespace

void DB_InsertRec(const std::string& Dateiname, int32_t& Position, int16_t Satzlaenge) {
    const std::string routine = "DB_InsertRec";
    if (Satzlaenge < 1) raiseIoError(Status::Error(err::kBadRecordLength), routine);
    OwnFile own(Dateiname, routine);
    WholeFileLock lock(own.file());
    raiseIfFailed(lock.take(), routine);
    int32_t last = own.lastRecord();

    RecordShift shift(own.file(), Satzlaenge);
    if (Position > last) {
        last = Position;
    } else {
        refuseHeaderArea(own, Position, routine);
        raiseIfFailed(shift.openSlot(Position, last), routine);
        ++last;
    }
    writeCount(own, shift, last);
}

void DB_DeleteRec(const std::string& Dateiname, int32_t& Position) {
    const std::string routine = "DB_DeleteRec";
    OwnFile own(Dateiname, routine);
    WholeFileLock lock(own.file());
    raiseIfFailed(lock.take(), routine);
    const int16_t length = own.recordLength();
    if (length < 1) raiseIoError(Status::Error(err::kBadRecordLength), routine);
    int32_t last = own.lastRecord();

    if (Position > last) {
        // Past the end nothing moves; the file is still cut after its last record.
        Position = last;
        raiseIfFailed(own.file().truncate(int64_t(last) * length), routine);
        return;
    }
    refuseHeaderArea(own, Position, routine);
    (void)removeRecordHeld(own.file(), length, Position, last, routine);
}

}  // namespace bau
