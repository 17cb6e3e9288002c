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

bool KeptMapping::faultIn(int64_t from, int64_t to) {
    if (from >= to) return true;
    const int64_t first = from / kPageBytes * kPageBytes;
    if (sys::populateWritable(base_ + first, std::size_t(to - first)).ok()) return true;
    faultedFrom_ = faultedTo_ = 0;
    return false;
}

bool KeptMapping::ready(int fd, int64_t from, int64_t end, int64_t seen) {
    if (!reach(fd, end).ok()) return false;
    // A cut drops the pages past the end it left from every mapping (the one
    // that held that end perhaps with them). A file that only grew keeps
    // them, the page of its end included, whole.
    if (seen < leftAt_) faultedTo_ = std::min(faultedTo_, seen / kPageBytes * kPageBytes);
    // A range apart from the one faulted in replaces it.
    if (faultedTo_ <= faultedFrom_ || from / kPageBytes * kPageBytes > faultedTo_ || end < faultedFrom_)
        faultedFrom_ = faultedTo_ = from;
    if (!faultIn(from, faultedFrom_) || !faultIn(faultedTo_, end)) return false;
    faultedFrom_ = std::min(faultedFrom_, from);
    faultedTo_ = std::max(faultedTo_, (end + kPageBytes - 1) / kPageBytes * kPageBytes);
    leftAt_ = std::max(seen, end);
    return true;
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
    faultedFrom_ = faultedTo_ = leftAt_ = 0;
}

}  // namespace bau
