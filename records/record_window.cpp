/*
 * Reads records in bulk under a shared lock, and one at a time where that is not possible.
 * RecordReader::hold locks a run of records; record then loads the run in one read and serves
 * views from that buffer. scanRecords drives both piece by piece over a file. A RangeHold keeps
 * one range at most and gives it up before trying for another.
 */
#include "records/record_window.h"

#include "platform/fs/file_system.h"
#include "records/channel_table.h"
#include "records/record_shift.h"

#include <algorithm>
#include <span>

namespace bau {

namespace {
constexpr int kUnlockAttempts = 3;
constexpr int64_t kScanPiece = int64_t{1} << 20;
}  // namespace

bool RangeHold::take(const Kanal& kanal, int64_t offset, int64_t length) {
    bool acquired = false;
    return attempt(kanal, offset, length, acquired).ok() && acquired;
}

bool RangeHold::takeWaiting(const Kanal& kanal, int64_t offset, int64_t length, std::chrono::milliseconds wait) {
    if (wait.count() <= 0) return take(kanal, offset, length);
    release();
    File* file = channelFile(kanal);
    // Subtracting keeps the range test from overflowing, as offset + length could for very large
    // values.
    if (file == nullptr || length <= 0 || offset < 0 || offset > kWholeFile - length) return false;
    if (!file->lock(offset, length, LockKind::shared, wait).ok()) return false;
    kanal_ = kanal;
    file_ = file;
    offset_ = offset;
    length_ = length;
    return true;
}

// Tells two outcomes apart: a range that could not be had is a good status with `acquired` false,
// a failure is a bad status. The members are set only on success; a null `file_` means nothing is
// held.
Status RangeHold::attempt(const Kanal& kanal, int64_t offset, int64_t length, bool& acquired) {
    release();
    acquired = false;
    File* file = channelFile(kanal);
    if (file == nullptr) return Status::Error(err::kBadFileNumber, errorText(err::kBadFileNumber));
    if (length <= 0 || offset < 0 || offset > kWholeFile - length) return Status::Error(err::kIllegalCall);
    Status s = file->tryLock(offset, length, LockKind::shared, acquired);
    if (!s.ok() || !acquired) return s;
    kanal_ = kanal;
    file_ = file;
    offset_ = offset;
    length_ = length;
    return Status::Ok();
}

void releaseLock(const Kanal& kanal, File* file, int64_t offset, int64_t length) noexcept {
    for (int attempt = 0; file != nullptr && attempt < kUnlockAttempts; ++attempt) {
        try {
            // The channel is looked up before `file` is used, because the pointer may no longer be
            // valid once the channel leads elsewhere. An exception counts as a failed try, since
            // none may leave a noexcept function.
            if (channelFile(kanal) != file || file->unlock(offset, length).ok()) return;
        } catch (...) {
        }
    }
}

void RangeHold::release() noexcept {
    releaseLock(kanal_, file_, offset_, length_);
    file_ = nullptr;
}

RecordReader::RecordReader(const Kanal& kanal, int length, const char* routine)
    : kanal_(kanal), length_(length), routine_(routine) {
    // Runs need records at a fixed stride that hold the whole read; any
    // other channel keeps to the single reads and their checks.
    if (const KanalEintrag* e = liveEntry(kanal); e != nullptr && !isByteMode(e->Modus) && length <= e->Satzlaenge)
        stride_ = e->Satzlaenge;
}

bool RecordReader::hold(int32_t first, int32_t last) {
    // Bytes buffered under the previous lock must not be served under the new one.
    windowCount_ = 0;
    if (stride_ == 0 || first < 1 || last < first) {
        hold_.release();
        return false;
    }
    // With a stride of 128, records 3 to 10 give offset 256 and length 1024.
    const int64_t offset = (int64_t{first} - 1) * stride_;
    const int64_t length = (int64_t{last} - first + 1) * stride_;
    if (length > kWholeFile - offset) {
        hold_.release();
        return false;
    }
    return hold_.take(kanal_, offset, length);
}

// The view points into a buffer of the reader, so use or copy it before the next call.
std::string_view RecordReader::record(int32_t r, int64_t lo, int64_t hi, int64_t windowBytes) {
    if (windowCount_ > 0 && r >= windowFirst_ && r < windowFirst_ + windowCount_)
        return std::string_view(window_).substr(std::size_t(r - windowFirst_) * std::size_t(stride_),
                                                std::size_t(length_));
    const int64_t count = hi - lo + 1;
    if (stride_ > 0 && lo <= r && r <= hi && count >= 2 && count * stride_ <= windowBytes &&
        hold_.covers((lo - 1) * stride_, count * stride_)) {
        File* file = channelFile(kanal_);
        if (file == nullptr) raiseIoError(Status::Error(err::kBadFileNumber, errorText(err::kBadFileNumber)), routine_);
        // Filled with NUL first, so that the part of a run lying past the file's end reads as NUL.
        window_.assign(std::size_t(count * stride_), '\0');
        std::size_t got = 0;
        raiseIfFailed(file->readAt((lo - 1) * stride_, std::span<char>(window_), got), routine_);
        windowFirst_ = lo;
        windowCount_ = count;
        return record(r, lo, hi, windowBytes);
    }
    raiseIfFailed(readRecord(kanal_, r, single_, length_), routine_);
    if (int(single_.size()) < length_) single_.resize(std::size_t(length_), '\0');
    return single_;
}

// False means that `visit` stopped the scan; a range without records returns true.
bool scanRecords(const Kanal& kanal, int length, int32_t first, int32_t last, const char* routine,
                 const std::function<bool(int32_t, std::string_view)>& visit) {
    int64_t bytes = 0;
    raiseIfFailed(fileLength(kanal, bytes), routine);
    // Rounded up so that a short last record counts: 1000 bytes at length 128 give 8.
    const int64_t inFile = (bytes + length - 1) / length;
    const int64_t bis = std::min<int64_t>(last, inFile);
    RecordReader reader(kanal, length, routine);
    const int64_t perPiece = std::max<int64_t>(1, kScanPiece / length);
    for (int64_t from = std::max<int32_t>(first, 1); from <= bis; from += perPiece) {
        const int64_t to = std::min(bis, from + perPiece - 1);
        // The result can be ignored: without the lock, `record` reads the records one by one.
        reader.hold(int32_t(from), int32_t(to));
        for (int64_t r = from; r <= to; ++r)
            if (!visit(int32_t(r), reader.record(int32_t(r), from, to, kScanPiece))) return false;
    }
    return true;
}

}  // namespace bau
