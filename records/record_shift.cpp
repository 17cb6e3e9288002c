#include "records/record_shift.h"

#include "core/automation_error.h"
#include "base/strings.h"
#include "records/file_header.h"
#include "records/file_numbers.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

namespace bau {

namespace {

// Reads n bytes at offset; what lies past the end of the file reads as NUL,
// as a record read past the end does.
Status readFully(File& file, int64_t offset, char* buf, std::size_t n) {
    std::size_t total = 0;
    while (total < n) {
        std::size_t got = 0;
        Status s = file.readAt(offset + int64_t(total), std::span<char>(buf + total, n - total), got);
        if (!s.ok()) return s;
        if (got == 0) {
            std::memset(buf + total, 0, n - total);
            break;
        }
        total += got;
    }
    return Status::Ok();
}

// Moves `length` bytes from `from` to `to` as memmove does: an upward move
// from the end, a downward move from the front, one piece at a time.
// `done` counts the bytes moved, at the end the move started from.
Status moveBytes(File& file, int64_t from, int64_t to, int64_t length, int64_t& done) {
    done = 0;
    if (length <= 0 || from == to) return Status::Ok();
    std::vector<char> buf(static_cast<std::size_t>(std::min(length, kShiftPiece)));
    const bool up = to > from;
    while (done < length) {
        const int64_t n = std::min<int64_t>(int64_t(buf.size()), length - done);
        const int64_t offset = up ? length - done - n : done;
        Status s = readFully(file, from + offset, buf.data(), std::size_t(n));
        if (!s.ok()) return s;
        s = file.writeAt(to + offset, std::string_view(buf.data(), std::size_t(n)));
        if (!s.ok()) return s;
        done += n;
    }
    return Status::Ok();
}

}  // namespace

void raiseIoError(const Status& failure, const std::string& routine) {
    throw AutomationError(failure.code, routine, errorText(failure.code));
}

void raiseIfFailed(const Status& s, const std::string& routine) {
    if (!s.ok()) raiseIoError(s, routine);
}

Status RecordShift::openSlot(int32_t position, int32_t last) {
    if (position > last) return Status::Ok();
    from_ = int64_t(position - 1) * length_;
    to_ = from_ + length_;
    bytes_ = int64_t(last - position + 1) * length_;
    Status s = file_.size(sizeBefore_);
    if (!s.ok()) return s;
    return move(from_, to_, bytes_);
}

Status RecordShift::removeRecord(int32_t position, int32_t last) {
    // Removing the last record moves nothing.
    if (position >= last) return Status::Ok();
    removedAt_ = int64_t(position - 1) * length_;
    removed_.assign(std::size_t(length_), '\0');
    Status s = readFully(file_, removedAt_, removed_.data(), removed_.size());
    if (!s.ok()) return s;
    from_ = int64_t(position) * length_;
    to_ = removedAt_;
    bytes_ = int64_t(last - position) * length_;
    return move(from_, to_, bytes_);
}

Status RecordShift::move(int64_t from, int64_t to, int64_t length) {
    int64_t done = 0;
    Status s = moveBytes(file_, from, to, length, done);
    if (s.ok()) {
        moved_ = true;
        return s;
    }
    // Back with the pieces that moved, so the caller sees the file as before.
    if (done > 0) (void)restore(done);
    return s;
}

Status RecordShift::undo() {
    if (!moved_) return Status::Ok();
    moved_ = false;
    return restore(bytes_);
}

Status RecordShift::restore(int64_t done) {
    // The moved bytes lie at the destination's end where the move began.
    const int64_t skip = to_ > from_ ? bytes_ - done : 0;
    int64_t back = 0;
    Status s = moveBytes(file_, to_ + skip, from_ + skip, done, back);
    if (s.ok() && !removed_.empty()) s = file_.writeAt(removedAt_, removed_);
    if (s.ok() && sizeBefore_ >= 0) {
        int64_t now = 0;
        s = file_.size(now);
        if (s.ok() && now > sizeBefore_) s = file_.truncate(sizeBefore_);
    }
    return s;
}

Status WholeFileLock::take() {
    Status s = file_.lock(0, kWholeFile, file_.writable() ? LockKind::exclusive : LockKind::shared);
    held_ = s.ok();
    return s;
}

void WholeFileLock::release() {
    if (!held_) return;
    held_ = false;
    // A lock left behind would stop every later change through this file,
    // so a failed release is tried once more.
    if (!file_.unlock(0, kWholeFile).ok()) (void)file_.unlock(0, kWholeFile);
}

OwnFile::OwnFile(const std::string& path, const std::string& routine) : routine_(routine) {
    const std::optional<DateiTyp> typ = dateiTypVon(RTrim(path));
    if (!typ) raiseIoError(Status::Error(err::kBadFileNumber), routine_);
    first_ = typ->ersterDatensatz;
    raiseIfFailed(openFileNumber(RTrim(path), OpenMode{Access::readWrite, false, Share::denyNone}, nr_), routine_);
    file_ = fileOfNumber(nr_);
}

OwnFile::~OwnFile() {
    if (nr_ != 0) (void)closeFileNumber(nr_);
}

int32_t OwnFile::lastRecord() const { return readLastRecord(*file_, routine_); }

int16_t OwnFile::recordLength() const {
    std::string head(std::size_t(layout::DateiKopf::kLength), '\0');
    std::size_t got = 0;
    raiseIfFailed(file_->readAt(0, std::span<char>(head), got), routine_);
    return Record(head).int16(layout::DateiKopf::Satzlaenge.pos);
}

void OwnFile::setLastRecord(int32_t last) const { writeLastRecord(*file_, last, routine_); }

int32_t readLastRecord(File& file, const std::string& routine) {
    std::string head(4, '\0');
    std::size_t got = 0;
    raiseIfFailed(file.readAt(0, std::span<char>(head), got), routine);
    return Record(head).int32(layout::DateiKopf::LetzterSatz.pos);
}

void writeLastRecord(File& file, int32_t last, const std::string& routine) {
    Record head(std::string(4, '\0'));
    head.setInt32(layout::DateiKopf::LetzterSatz.pos, last);
    raiseIfFailed(file.writeAt(0, head.bytes()), routine);
}

int32_t removeRecordHeld(File& file, int32_t length, int32_t position, int32_t last, const std::string& routine) {
    RecordShift shift(file, length);
    raiseIfFailed(shift.removeRecord(position, last), routine);
    --last;
    try {
        writeLastRecord(file, last, routine);
    } catch (...) {
        (void)shift.undo();
        throw;
    }
    // The header already names the new last record: a cut that fails leaves
    // only bytes past it.
    raiseIfFailed(file.truncate(int64_t(last) * length), routine);
    return last;
}

}  // namespace bau
