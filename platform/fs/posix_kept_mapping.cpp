#include "platform/fs/posix_kept_mapping.h"

#include "platform/fs/file_system.h"
#include "platform/fs/posix_calls.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace bau {

namespace {
// The mapping grows in steps of large pages and by half its length at least,
// so a file growing by one record per insert is mapped anew only rarely.
constexpr int64_t kStep = int64_t{2} << 20;
}  // namespace

Status KeptMapping::reach(int fd, int64_t end) {
    if (end <= int64_t(length_)) return Status::Ok();
    const int64_t wanted = std::max(end, int64_t(length_) + int64_t(length_) / 2);
    const std::size_t length = std::size_t((wanted + kStep - 1) / kStep * kStep);
    if (base_ != nullptr) {
        if (sys::remapShared(base_, length_, length).ok()) {
            length_ = length;
            return Status::Ok();
        }
        release();
    }
    Status s = sys::mapShared(fd, 0, length, base_);
    if (s.ok()) length_ = length;
    return s;
}

bool KeptMapping::ready(int fd, int64_t from, int64_t end) {
    if (!reach(fd, end).ok()) return false;
    const int64_t first = from / kPageBytes * kPageBytes;
    return sys::populateWritable(base_ + first, std::size_t(end - first)).ok();
}

void KeptMapping::moveUp(int64_t from, int64_t to, int64_t length) {
    const int64_t distance = to - from;
    const char* const source = base_ + from;
    char* const target = base_ + to;
    for (int64_t left = length; left > 0;) {
        const int64_t unit = std::min(distance, left);
        left -= unit;
        std::memcpy(target + left, source + left, std::size_t(unit));
        // The next copy overwrites this one's source: its stores come after
        // these, in the order a killed process leaves them.
        std::atomic_signal_fence(std::memory_order_seq_cst);
    }
}

void KeptMapping::release() noexcept {
    sys::unmapQuietly(base_, length_);
    base_ = nullptr;
    length_ = 0;
}

}  // namespace bau
