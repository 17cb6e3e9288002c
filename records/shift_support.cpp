// The own file and the header checks under the record shifts.

#include "records/record_shift.h"

#include "records/finished_shift.h"

#include "core/automation_error.h"
#include "base/strings.h"
#include "records/file_header.h"
#include "records/file_numbers.h"

#include <algorithm>
#include <optional>
#include <span>

namespace bau {

OwnFile::OwnFile(const std::string& path, const std::string& routine) : routine_(routine) {
    const std::optional<DateiTyp> typ = dateiTypVon(RTrim(path));
    if (!typ) raiseIoError(Status::Error(err::kBadFileNumber), routine_);
    first_ = typ->ersterDatensatz;
    kindLength_ = typ->satzlaenge;
    raiseIfFailed(openFileNumber(RTrim(path), OpenMode{Access::readWrite, false, Share::denyNone}, nr_), routine_);
    file_ = fileOfNumber(nr_);
}

OwnFile::~OwnFile() {
    if (nr_ != 0) (void)closeFileNumber(nr_);
}

void OwnFile::setLastRecord(int32_t last) const { writeLastRecord(*file_, last, routine_); }

ShiftableHeader checkShiftable(File& file, int32_t expected, const std::string& routine, int32_t first) {
    namespace K = layout::DateiKopf;
    std::string bytes(std::size_t(K::kLength), '\0');
    std::size_t got = 0;
    raiseIfFailed(file.readAt(0, std::span<char>(bytes), got), routine);
    const Record head(bytes);
    ShiftableHeader h{head.int16(K::Satzlaenge.pos), head.int32(K::LetzterSatz.pos)};
    if (h.length < K::kLength || (expected != 0 && h.length != expected))
        throw AutomationError(err::kBadRecordLength, routine,
                              errorText(err::kBadRecordLength) + ": Satzlaenge " + std::to_string(h.length));
    int64_t size = 0;
    raiseIfFailed(file.size(size), routine);
    // A count inside the header area while records lie past it would have
    // the next record written over the first stored one.
    const bool belowRecords = first > 1 && h.last < first - 1 && size > int64_t(first - 1) * h.length;
    if (h.last < 0 || int64_t(h.last) > (size + h.length - 1) / h.length || belowRecords)
        throw AutomationError(err::kInputPastEnd, routine,
                              errorText(err::kInputPastEnd) + ": LetzterSatz " + std::to_string(h.last));
    return h;
}

void refuseKeylessTail(File& file, int32_t length, const Field& key, int32_t first, int32_t last,
                       const std::string& routine) {
    if (last < std::max(first, 1) || key.pos < 1 || key.width < 1 || key.pos - 1 + key.width > length) return;
    // A last record cut short reads its missing bytes as NUL, as a walk does.
    std::string field(std::size_t(key.width), '\0');
    raiseIfFailed(readPadded(file, int64_t(last - 1) * length + (key.pos - 1), std::span<char>(field)), routine);
    if (keylessField(field)) raiseKeylessTail(file, last, routine);
}

void raiseKeylessTail(const File& file, int32_t last, const std::string& routine) {
    throw AutomationError(err::kInputPastEnd, routine, keylessTailText(file.path(), last));
}

int32_t readLastRecord(File& file, const std::string& routine) {
    std::string head(4, '\0');
    std::size_t got = 0;
    raiseIfFailed(file.readAt(0, std::span<char>(head), got), routine);
    return Record(head).int32(layout::DateiKopf::LetzterSatz.pos);
}

Status storeLastRecord(File& file, int32_t last) {
    Record head(std::string(4, '\0'));
    head.setInt32(layout::DateiKopf::LetzterSatz.pos, last);
    return file.writeAt(0, head.bytes());
}

void writeLastRecord(File& file, int32_t last, const std::string& routine) {
    raiseIfFailed(storeLastRecord(file, last), routine);
}

int32_t removeRecordHeld(File& file, int32_t length, int32_t position, int32_t last, const std::string& routine) {
    RecordShift shift(file, length);
    raiseIfFailed(shift.removeRecord(position, last), routine);
    --last;
    // The cut is part of the change: one that fails puts the record back.
    if (Status s = file.truncate(int64_t(last) * length); !s.ok()) undoAndRaise(shift, s, routine);
    finishOrUndo(shift, routine);
    return last;
}

void undoAndRaise(RecordShift& shift, const Status& failure, const std::string& routine) {
    // The first failure is what the caller hears; an undo that fails as well
    // leaves the note, which the next holder of the lock acts on.
    (void)shift.undo();
    raiseIoError(failure, routine);
}

void finishOrUndo(RecordShift& shift, const std::string& routine) {
    if (Status s = shift.finish(); !s.ok()) undoAndRaise(shift, s, routine);
}

void cutBackTo(File& file, int64_t sizeBefore) {
    int64_t now = 0;
    if (file.size(now).ok() && now > sizeBefore) (void)file.truncate(sizeBefore);
}

}  // namespace bau
