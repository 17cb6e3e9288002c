#pragma once
// The judge of a running workbook reader (reader_process.h): whether it is
// still worth waiting for. A reader works while its processor time moves
// or it waits for the processor alone (state R), however long one call of
// the library keeps it silent and however little of the processor a busy
// machine leaves it; a blocked or stopped one does neither.
//
// - Looks come at deadlines, one slice apart: a wait is cut to what is left
//   of its slice, so a client whose signals end every wait early still has
//   its reader looked at on time.
// - Processor time comes from the system's clock of the process (to the
//   nanosecond), else from the reader's times in /proc (in ticks); where
//   neither can be read the reader is judged by the silence limit alone,
//   its state R counting only where a bound on its time can end it.
// - The bound is the reader's own for its whole life: the largest memory
//   ever seen of it is kept, since an exiting reader shows none.
// - A reader that has exited is judged by its exit and its stream, never
//   by a look: the verdict `gone` leaves that to the caller.

#include "platform/workbook/reader_process.h"

#include <chrono>
#include <cstdint>
#include <ctime>
#include <sys/types.h>

namespace bau {

class ReaderWatch {
public:
    enum class Verdict { working, givenUp, gone };

    // The reader `pid`, held by the process descriptor `handle` where the
    // system has one (-1 else).
    ReaderWatch(pid_t pid, int handle, const ReaderLimits& limits, int64_t bookBytes);

    // Milliseconds left until the next look is due (0 when it is).
    int untilLook() const;
    bool due() const { return untilLook() == 0; }

    // The reader spoke.
    void heard();

    // Looks at the reader: it spoke or worked within the silence limit and
    // has not worked past its bound, or it is to be given up, or it has
    // exited.
    Verdict look();

private:
    struct Seen {
        int64_t time = -1;     // processor time in nanoseconds, -1 unknown
        bool runnable = false;  // state R
    };
    int64_t clockTime() const;  // -1 where the clock is not had
    Seen see() const;
    bool gone() const;
    void noteHeld();
    int64_t bound() const;

    pid_t pid_;
    int handle_;
    ReaderLimits limits_;
    int64_t bookBytes_;
    clockid_t clock_{};  // (a process's clock has a negative number)
    bool hasClock_ = false;
    int64_t lastTime_ = -1;
    int64_t held_ = 0;  // the largest resident memory seen, in bytes
    std::chrono::steady_clock::time_point lastSign_, nextLook_;
};

}  // namespace bau
