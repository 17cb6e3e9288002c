#pragma once
// The outcome a client hears must be the outcome on disk: a change run with
// the n-th file call of a kind refused as another user's lock (70), for
// n = 1, 2, 3 ... until a run meets no refusal, never raises after the
// change reached the file.

#include "core/status.h"
#include "platform/fs/faulty_file_system.h"
#include "tests/support/test_support.h"

#include <functional>

namespace bau::test {

// `prepare` sets run n up with no refusal armed; `change` runs with one;
// `changed` tells whether the change is on disk.
inline void eachLockRefusal(FaultyFileSystem& faulty, const std::function<void(int n)>& prepare,
                            const std::function<void()>& change, const std::function<bool(int n)>& changed) {
    for (FsCall kind : {FsCall::read, FsCall::lock}) {
        for (int n = 1; n < 500; ++n) {
            prepare(n);
            faulty.failAt(kind, n, err::kPermissionDenied);
            const int32_t e = raisedError(change);
            const bool hit = faulty.faultsHit() > 0;
            faulty.disarm();
            EXPECT_FALSE(e != 0 && changed(n))
                << "call " << n << " of kind " << int(kind) << " raised " << e << " although the change happened";
            if (!hit) break;
        }
    }
}

}  // namespace bau::test
