#pragma once
// The whole-file lock that a work of the record layer holds for a scope: a
// sort, a channel's open of a short file, a copy and the repair before it,
// a shift, a keyed change, a count read at one moment. Taken and given back
// through the file layer's record of this program's own holds
// (platform/fs/whole_file_waits.h), so that another apartment of this
// program kept out by it (a reader of the whole file, a save) hears this
// program named, not another user; every whole-file hold of the record
// layer is one of these. Released when the scope ends, whatever way it
// ends, and before its file closes, so no record outlives its hold.

#include "platform/fs/file_system.h"

#include <chrono>

namespace bau {

class WholeFileLock {
public:
    explicit WholeFileLock(File& file) : file_(file) {}
    WholeFileLock(const WholeFileLock&) = delete;
    WholeFileLock& operator=(const WholeFileLock&) = delete;
    ~WholeFileLock() { (void)release(); }

    // Exclusive on a file open for writing, shared (others may still read)
    // on one open for reading.
    Status take();
    // As `kind`, waiting as File::lock does (a hold taken before is let go
    // first).
    Status take(LockKind kind, std::chrono::milliseconds wait = {});
    // One attempt, waiting for nobody: `acquired` when it was free.
    Status tryTake(LockKind kind, bool& acquired);
    // Gives it back; a failed release is tried once more, since a lock left
    // behind would stop every later change of the file (the close drops it
    // then). False when a hold was not given back.
    bool release();

private:
    File& file_;
    bool held_ = false;
};

}  // namespace bau
