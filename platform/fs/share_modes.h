#pragma once
// Share modes as open-file-description locks on marker bytes beyond any real
// file size (see the note in file_system.h). Every opener holds shared locks
// on the markers of its access and of what it denies, and then tests the
// opposite markers for locks of other openers. Announcing before testing
// means that of two openers that exclude each other at least one sees the
// other, without any exclusive lock (a read-only opener could not take one).
// Markers side by side are locked, and tested, with one call.
//
// A share mode is the opener's standing intent, not a hold that ends when
// some work is done: an open that meets another opener's denial (a
// deny-write holder, a billing run's exclusive writer) is refused at once,
// as on Windows, and only two openers announcing at the same moment retry
// for a moment. Locks of bytes are holds of one piece of work, and are
// waited out (`kHoldWait`).

#include "platform/fs/file_system.h"

#include <chrono>
#include <cstdint>

namespace bau::share {

inline constexpr int64_t kReader = kWholeFile + 0;
inline constexpr int64_t kWriter = kWholeFile + 1;
inline constexpr int64_t kDenyRead = kWholeFile + 2;
inline constexpr int64_t kDenyWrite = kWholeFile + 3;

// How long a short access waits out another opener's hold of the bytes it
// needs before it counts as refused (70): an insert's or delete's
// whole-file lock while records move, an open's shared hold of the bill
// while it reads the project's values, another access's short lock. Such a
// hold lasts as long as its work (tens of milliseconds on a network drive,
// more than a second only when its holder hangs), so a user is not refused
// because somebody else happened to be at the file.
inline constexpr std::chrono::milliseconds kHoldWait{2000};

// F_OFD_SETLK retried while another opener's lock is in the way, until
// `acquired` or `budget` has passed. With nothing in the way the first
// attempt is the only call (no clock is read).
Status lockWithin(int fd, short type, int64_t offset, int64_t length, std::chrono::milliseconds budget,
                  bool& acquired);

// F_OFD_GETLK for a lock of `type` repeated until no other opener's lock is
// in the way (`free`) or `budget` has passed.
Status waitUntilFree(int fd, short type, int64_t offset, int64_t length, std::chrono::milliseconds budget,
                     bool& free);

// Claims the markers of `mode` on fd; 70 when another opener's access or
// denial is in the way (the markers are then given back).
Status claim(int fd, const OpenMode& mode);

}  // namespace bau::share
