#pragma once
// A wait for another opener's lock to go that the system wakes, instead of
// a loop of attempts and pauses: no wake while the holder works, none late
// once it lets go, and on a network drive one request where polling makes
// many.
//
// - A helper thread of the waiting process asks for the lock blocking
//   (F_OFD_SETLKW) on an open of its own of the same file, so a grant can
//   never merge with or change the caller's locks on the caller's open. It
//   lets the grant go at once (it closes its open) and wakes the caller,
//   which then takes what it needs on its own open and may find somebody
//   else there first: the wait tells only that the holder let go. Or it
//   keeps the grant for the caller, which then holds the lock on that
//   second open until it gives it back (`waitAndHold`).
// - The caller keeps its own bound: once it has passed it returns, and the
//   helper, when its request is granted later, lets the grant go just the
//   same. No signal is sent and no handler installed.
// - A helper blocked behind a stopped program stays blocked until that one
//   lets go; idle helpers are reused, and there are at most `kLockHelpers`
//   in a process. Where none is free, or the file cannot be opened again,
//   the wait polls.
// - Fork-safe: a child starts with no helpers, and closes its copies of
//   the helpers' opens and of the opens that hold a grant kept, so no
//   lock of the parent's waits lives on in it.
// - A wait asks only for bytes the caller's own open does not hold: the
//   second open would wait for them as for any other opener's.

#include "core/status.h"

#include <chrono>
#include <cstdint>

namespace bau::sys {

inline constexpr int kLockHelpers = 16;

// Waits until a lock of `type` (F_RDLCK, F_WRLCK) on [offset, offset +
// length) of the file open as `fd` would be granted, or `until` has passed
// (`free` false, no error). Takes nothing. `writable`: fd is open for
// writing (an exclusive lock needs it).
Status waitForRelease(int fd, bool writable, short type, int64_t offset, int64_t length,
                      std::chrono::steady_clock::time_point until, bool& free);

// The same, but the lock is taken and kept on the second open, so the
// grant never goes to another first: `held` is that open (-1 when the lock
// was not had by `until`), to be given back by `releaseHeld`. A child
// forked meanwhile closes its copy of it.
Status waitAndHold(int fd, bool writable, short type, int64_t offset, int64_t length,
                   std::chrono::steady_clock::time_point until, int& held);
void releaseHeld(int held) noexcept;

}  // namespace bau::sys
