#include "tests/support/size_limit.h"

#include "tests/support/forked.h"

#include <csignal>

#include <sys/resource.h>

namespace bau::test {

int runUnderSizeLimit(int64_t limit, const std::function<int()>& work) {
    return runForked([&] {
        // Ignored, the signal lets the write report EFBIG instead of ending
        // the process.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit bound{rlim_t(limit), rlim_t(limit)};
        if (::setrlimit(RLIMIT_FSIZE, &bound) != 0) return 254;
        return work();
    });
}

}  // namespace bau::test
