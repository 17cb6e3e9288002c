#pragma once
// A change made by a process whose files may not grow past a limit
// (RLIMIT_FSIZE, with SIGXFSZ ignored): a write past the limit fails as on
// a full disk and one across it is cut short at the limit, in whichever
// file the process writes.

#include <cstdint>
#include <functional>

namespace bau::test {

// Runs `work` in a child process under the limit of `limit` bytes and
// returns its exit code (-1 for a child that did not end by itself; see
// runForked).
int runUnderSizeLimit(int64_t limit, const std::function<int()>& work);

}  // namespace bau::test
