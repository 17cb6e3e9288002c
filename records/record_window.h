#pragma once
// Reading many records of a file with few system calls: one shared lock held
// over the range a search, scan or chain walk reads, and runs of records
// read in one call under it.
//
// Invariants
// - A range is held only when a single attempt at a shared lock succeeds.
//   When another user holds a lock anywhere in it, the reader falls back to
//   one read per record, each with its own short lock, so a locked record
//   holds up only the read of that record, which waits it out as every
//   short access does and fails (70, offered for retry) only once the
//   other's hold outlasts `kChangeWait`. Only a reader that needs one state
//   of the file and has no way round (a count against the file's length,
//   an open's header reads) waits for the whole range's hold, and no longer.
// - While the range is held, others may read it but cannot write or lock it
//   (their attempts wait until the hold is let go), so everything read
//   under one hold is one consistent state of the file.
// - Bytes are read only after the lock is taken: on a network mount taking
//   a lock makes the client drop its cached pages, so nothing stale is seen.
// - The hold ends on every way out; a failed unlock is tried again, and a
//   hold whose channel was closed meanwhile went with it.

#include "platform/fs/share_modes.h"
#include "records/channels.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace bau {

// How long a reader waits out another user's insert or delete, which holds
// the whole file while its records move: as long as the file layer waits
// out any other user's hold.
inline constexpr std::chrono::milliseconds kChangeWait = share::kHoldWait;

class RangeHold {
public:
    RangeHold() = default;
    RangeHold(const RangeHold&) = delete;
    RangeHold& operator=(const RangeHold&) = delete;
    ~RangeHold() { release(); }

    // Tries once to hold bytes [offset, offset + length) of the channel's
    // file shared (a hold taken before is let go first). False when not
    // held: another user's lock, an own lock overlapping, a failed call.
    bool take(const Kanal& kanal, int64_t offset, int64_t length);
    // The same, waiting up to `wait` while another user holds a lock in the
    // range (their insert or delete moving records); an own lock overlapping
    // refuses at once.
    bool takeWaiting(const Kanal& kanal, int64_t offset, int64_t length, std::chrono::milliseconds wait);
    // One attempt, telling a conflict (ok, `acquired` false: another user's
    // lock is in the way) from a failure (an own lock overlapping, a dead
    // channel, a failed call).
    Status attempt(const Kanal& kanal, int64_t offset, int64_t length, bool& acquired);
    void release() noexcept;
    bool covers(int64_t offset, int64_t length) const {
        return file_ != nullptr && offset >= offset_ && offset + length <= offset_ + length_;
    }

private:
    Kanal kanal_;
    File* file_ = nullptr;
    int64_t offset_ = 0;
    int64_t length_ = 0;
};

// Gives back a lock the channel's file holds. A lock left behind would stop
// every other user of those bytes, so a failed unlock is tried again; a
// lock whose channel was closed meanwhile went with it. Never throws.
void releaseLock(const Kanal& kanal, File* file, int64_t offset, int64_t length) noexcept;

// Records of `length` bytes read through a record-mode channel for a routine
// that raises its failures (AutomationError with the routine's name).
class RecordReader {
public:
    RecordReader(const Kanal& kanal, int length, const char* routine);

    // Holds records first..last for the reads that follow; false when the
    // reads go one by one (see above, or a byte-mode channel).
    bool hold(int32_t first, int32_t last);
    void release() { hold_.release(); }

    // Record r, NUL-padded past the end of the file. When the range is held
    // and records lo..hi (r among them) take at most `windowBytes`, they are
    // read in one call and the later records of that run come from memory.
    // The view lasts until the next call.
    std::string_view record(int32_t r, int64_t lo, int64_t hi, int64_t windowBytes);

private:
    const Kanal& kanal_;
    int length_;
    const char* routine_;
    int64_t stride_ = 0;  // the channel's record length F; 0: no runs
    RangeHold hold_;
    std::string window_;
    int64_t windowFirst_ = 0;
    int64_t windowCount_ = 0;
    std::string single_;
};

// Hands records first..last to `visit` in order, no further than the
// records the file holds (a damaged count lying far beyond the end reads
// nothing more). The records go in pieces of 1 MiB, each held and read in
// one call where no other user holds a lock in it. `visit` returns false to
// stop; the result is false when it stopped. Failures raise AutomationError
// with the routine's name.
bool scanRecords(const Kanal& kanal, int length, int32_t first, int32_t last, const char* routine,
                 const std::function<bool(int32_t, std::string_view)>& visit);

}  // namespace bau
