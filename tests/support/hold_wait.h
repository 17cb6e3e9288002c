#pragma once
// A test that expects another user's hold (or a lock a fault left) to
// refuse a call shortens the apartment's bound of one call's waits while it
// runs, instead of waiting the users' two seconds at every refusal. What it
// checks stays the same: the call waits, then is refused. Tests of the wait
// itself keep the users' bound.

#include "platform/fs/share_modes.h"

#include <chrono>

namespace bau::test {

// Long enough that a hold which ends at once (a lock released in the same
// moment) is still waited out on a loaded machine.
inline constexpr std::chrono::milliseconds kShortHoldWait{100};

// The setting lives in the apartment: make it once the fixture has given
// the case its fresh apartment (in SetUp or in the test body).
class ShortHoldWait {
public:
    explicit ShortHoldWait(std::chrono::milliseconds bound = kShortHoldWait) { share::setHoldWait(bound); }
    ~ShortHoldWait() { share::setHoldWait(std::chrono::milliseconds{0}); }
    ShortHoldWait(const ShortHoldWait&) = delete;
    ShortHoldWait& operator=(const ShortHoldWait&) = delete;
};

}  // namespace bau::test
