/*
 * Each take first lets go of the hold it has and then notes in `held_` whether the new one was
 * granted, the flag `release` goes by.
 */
#include "records/whole_file_lock.h"

#include "platform/fs/whole_file_waits.h"

namespace bau {

Status WholeFileLock::take() {
    return take(file_.writable() ? LockKind::exclusive : LockKind::shared);
}

Status WholeFileLock::take(LockKind kind, std::chrono::milliseconds wait) {
    (void)release();
    const Status s = holdWholeFile(file_, kind, wait);
    held_ = s.ok();
    return s;
}

Status WholeFileLock::tryTake(LockKind kind, bool& acquired) {
    (void)release();
    acquired = false;
    const Status s = tryHoldWholeFile(file_, kind, acquired);
    // The call can succeed without getting the lock, so ok alone is no hold.
    held_ = s.ok() && acquired;
    return s;
}

bool WholeFileLock::release() {
    if (!held_) return true;
    held_ = false;
    return unlockWholeFile(file_);
}

}  // namespace bau
