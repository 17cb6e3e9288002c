#include "platform/fs/share_modes.h"

#include "platform/fs/posix_calls.h"

#include <fcntl.h>

#include <functional>
#include <thread>

namespace bau::share {

Status lockWithin(int fd, short type, int64_t offset, int64_t length, std::chrono::milliseconds budget,
                  bool& acquired) {
    auto deadline = std::chrono::steady_clock::now() + budget;
    for (;;) {
        Status s = sys::setLock(fd, type, offset, length, acquired);
        if (!s.ok() || acquired || std::chrono::steady_clock::now() >= deadline) return s;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

namespace {

struct Markers {
    bool writes, deniesRead, deniesWrite;
};

Status announce(int fd, const Markers& m) {
    auto hold = [fd](int64_t marker) {
        bool acquired = false;
        Status s = sys::setLock(fd, F_RDLCK, marker, 1, acquired);
        // Markers are only ever locked shared, so this cannot conflict.
        if (s.ok() && !acquired) return Status::Error(err::kPermissionDenied, "share marker taken");
        return s;
    };
    Status s = hold(kReader);
    if (s.ok() && m.writes) s = hold(kWriter);
    if (s.ok() && m.deniesRead) s = hold(kDenyRead);
    if (s.ok() && m.deniesWrite) s = hold(kDenyWrite);
    return s;
}

// Access meets another's denial, or denial meets another's access (every opener reads).
Status test(int fd, const Markers& m) {
    struct Test {
        bool needed;
        int64_t marker;
        const char* why;
    };
    const Test tests[] = {
        {true, kDenyRead, "another user holds the file exclusively"},
        {m.writes, kDenyWrite, "another user keeps writers out"},
        {m.deniesRead, kReader, "another user has the file open"},
        {m.deniesWrite, kWriter, "another user has the file open for writing"},
    };
    for (const Test& t : tests) {
        if (!t.needed) continue;
        bool free = false;
        Status s = sys::lockIsFree(fd, F_WRLCK, t.marker, 1, free);
        if (!s.ok()) return s;
        if (!free) return Status::Error(err::kPermissionDenied, t.why);
    }
    return Status::Ok();
}

}  // namespace

Status claim(int fd, const OpenMode& mode) {
    Markers m{mode.access == Access::readWrite, mode.share == Share::denyReadWrite, mode.share != Share::denyNone};
    // Two openers announcing at the same moment may both see the other and
    // step back; a short retry lets one of them through.
    constexpr int kAttempts = 3;
    Status s;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        s = announce(fd, m);
        if (s.ok()) s = test(fd, m);
        if (s.ok() || s.code != err::kPermissionDenied) return s;
        sys::unlockQuietly(fd, kReader, kDenyWrite - kReader + 1);
        if (attempt == kAttempts) break;
        // Step back for a moment that differs between the contenders.
        std::size_t jitter = (std::hash<std::thread::id>{}(std::this_thread::get_id()) + std::size_t(fd) * 37 +
                              std::size_t(attempt) * 101) % 700;
        std::this_thread::sleep_for(std::chrono::microseconds(500 * attempt + int64_t(jitter)));
    }
    return s;
}

}  // namespace bau::share
