#pragma once
// Share modes as open-file-description locks on marker bytes beyond any real
// file size (see the note in file_system.h). Every opener holds shared locks
// on the markers of its access and of what it denies, and then tests the
// opposite markers for locks of other openers. Announcing before testing
// means that of two openers that exclude each other at least one sees the
// other, without any exclusive lock (a read-only opener could not take one).
// Markers side by side are locked, and tested, with one call.

#include "platform/fs/file_system.h"

#include <chrono>
#include <cstdint>

namespace bau::share {

inline constexpr int64_t kReader = kWholeFile + 0;
inline constexpr int64_t kWriter = kWholeFile + 1;
inline constexpr int64_t kDenyRead = kWholeFile + 2;
inline constexpr int64_t kDenyWrite = kWholeFile + 3;

// How long a conflict with a short-lived lock (another opener's access) is
// retried before it counts.
inline constexpr std::chrono::milliseconds kGrace{50};

// F_OFD_SETLK retried until `acquired` or `budget` has passed.
Status lockWithin(int fd, short type, int64_t offset, int64_t length, std::chrono::milliseconds budget,
                  bool& acquired);

// Claims the markers of `mode` on fd; 70 when another opener's access or
// denial is in the way (the markers are then given back).
Status claim(int fd, const OpenMode& mode);

}  // namespace bau::share
