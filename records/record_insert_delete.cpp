// DB_InsertRec and DB_DeleteRec: a record slot opened or closed in a file
// that the routine opens for itself, under its whole-file lock from reading
// `LetzterSatz` through writing it back (and, for a delete, cutting the file).

#include "records/keyed_file.h"
#include "records/record_shift.h"

namespace bau {

namespace {

// A position in the header area would move the header itself.
void refuseHeaderArea(const Kanal& kanal, int32_t position, const std::string& routine) {
    int16_t first = 0;
    DB_KanalInfo(kanal.nr, nullptr, nullptr, nullptr, &first);
    if (position < first || position < 1) raiseIoError(Status::Error(err::kBadRecordNumber), routine);
}

}  // namespace

void DB_InsertRec(const std::string& Dateiname, int32_t& Position, int16_t Satzlaenge) {
    const std::string routine = "DB_InsertRec";
    if (Satzlaenge < 1) raiseIoError(Status::Error(err::kBadRecordLength), routine);
    OwnChannel channel;
    int32_t last = 0;
    channel.open(Dateiname, access::kBytesShared, last, routine);
    const Kanal& kanal = channel.kanal();
    WholeFileLock lock(kanal);
    raiseIfFailed(lock.take(), routine);
    DB_GetAnz(last, kanal);

    RecordShift shift(channel.file(routine), Satzlaenge);
    if (Position > last) {
        last = Position;
    } else {
        refuseHeaderArea(kanal, Position, routine);
        raiseIfFailed(shift.openSlot(Position, last), routine);
        ++last;
    }
    try {
        DB_PutAnz(last, kanal);
    } catch (...) {
        (void)shift.undo();
        throw;
    }
}

void DB_DeleteRec(const std::string& Dateiname, int32_t& Position) {
    const std::string routine = "DB_DeleteRec";
    OwnChannel channel;
    int32_t last = 0;
    channel.open(Dateiname, access::kBytesShared2, last, routine);
    const Kanal& kanal = channel.kanal();
    int16_t length = 0;
    DB_KanalInfo(kanal.nr, nullptr, &length);
    if (length < 1) raiseIoError(Status::Error(err::kBadRecordLength), routine);
    WholeFileLock lock(kanal);
    raiseIfFailed(lock.take(), routine);
    DB_GetAnz(last, kanal);

    File& file = channel.file(routine);
    RecordShift shift(file, length);
    if (Position > last) {
        Position = last;
    } else {
        refuseHeaderArea(kanal, Position, routine);
        raiseIfFailed(shift.removeRecord(Position, last), routine);
        --last;
    }
    try {
        DB_PutAnz(last, kanal);
    } catch (...) {
        (void)shift.undo();
        throw;
    }
    // The header already names the new last record: a cut that fails leaves
    // only bytes past it.
    raiseIfFailed(file.truncate(int64_t(last) * length), routine);
}

}  // namespace bau
