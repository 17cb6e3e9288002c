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
// From here a move over cold pages is faster through the mapping than in
// page writes (measured: 4 MB in page writes 1.2 ms and through a fresh
// mapping 7.5 ms, 38 MB 34 ms against 9 ms).
constexpr int64_t kColdFrom = int64_t{4} << 20;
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
    // A cut drops the pages past the end it left from every mapping (the one
    // that held that end perhaps with them). A file that only grew keeps
    // them, the page of its end included, whole.
    if (seen < leftAt_) faultedTo_ = std::min(faultedTo_, seen / kPageBytes * kPageBytes);
    leftAt_ = std::max(seen, end);
    // A range apart from the one faulted in replaces it.
    const bool apart = faultedTo_ <= faultedFrom_ || from / kPageBytes * kPageBytes > faultedTo_ || end < faultedFrom_;
    const int64_t cold = apart ? end - from : std::max<int64_t>(0, faultedFrom_ - from) + std::max<int64_t>(0, end - faultedTo_);
    // A page faulted in costs about twice what a page written costs, and a
    // page of a warm mapping next to nothing: a short move over mostly cold
    // pages goes in page writes until those would have cost as much as the
    // faulting in (a file opened for one insert never pays for it), while a
    // move over a few cold pages, such as the new end of a growing file,
    // takes the mapping. A long move takes it at once: its page writes cost
    // more than its faults.
    if (cold > 0 && end - from < kColdFrom && writtenInstead_ + (end - from) < 2 * cold) {
        writtenInstead_ += end - from;
        return false;
    }
    if (!reach(fd, end).ok()) return false;
    if (apart) faultedFrom_ = faultedTo_ = from;
    if (!faultIn(from, faultedFrom_) || !faultIn(faultedTo_, end)) return false;
    faultedFrom_ = std::min(faultedFrom_, from);
    faultedTo_ = std::max(faultedTo_, (end + kPageBytes - 1) / kPageBytes * kPageBytes);
    writtenInstead_ = 0;
    return true;
}

const char* KeptMapping::warmView(int64_t from, int64_t end, int64_t seen) {
    // The same account of a cut as a move keeps.
    if (seen < leftAt_) faultedTo_ = std::min(faultedTo_, seen / kPageBytes * kPageBytes);
    leftAt_ = seen;
    if (base_ == nullptr || from < faultedFrom_ || end > faultedTo_ || end > seen || end > int64_t(length_))
        return nullptr;
    return base_ + from;
}

namespace {

// 64 bytes loaded or stored by one instruction where the processor has wide
// registers (else by a few); at any address, over any bytes.
using Chunk = char __attribute__((vector_size(64), aligned(1), may_alias));

// Copies the `length` bytes at `source` to `target` = source + distance,
// from the top in blocks of `Chunks` (1 or 4) x 64 bytes, at most the
// distance, each read whole into registers before it is written, and each
// written before the next is read: a block never overwrites a byte that has
// not yet been stored in its new place (a killed process stops between two
// stores, never inside one). Built for the wide registers too: the copy is
// the whole cost of an insert in a large file.
template <int Chunks>
[[gnu::target_clones("avx512f", "avx2", "default")]] void copyDownwardInBlocks(const char* source, char* target,
                                                                               int64_t length) {
    constexpr int64_t kBlock = 64 * Chunks;
    int64_t left = length;
    for (; left >= kBlock; left -= kBlock) {
        const char* const from = source + left - kBlock;
        char* const to = target + left - kBlock;
        // Single values, not an array: the fence below would keep an array
        // in memory and double the stores.
        const Chunk* const in = reinterpret_cast<const Chunk*>(from);
        Chunk* const out = reinterpret_cast<Chunk*>(to);
        const Chunk a = in[0];
        if constexpr (Chunks == 4) {
            const Chunk b = in[1], c = in[2], d = in[3];
            out[1] = b;
            out[2] = c;
            out[3] = d;
        }
        out[0] = a;
        std::atomic_signal_fence(std::memory_order_seq_cst);
    }
    std::memmove(target, source, std::size_t(left));  // shorter than the distance: apart
}

}  // namespace

void KeptMapping::moveUp(int64_t from, int64_t to, int64_t length) {
    const int64_t distance = to - from;
    const char* const source = base_ + from;
    char* const target = base_ + to;
    if (distance >= 256) return copyDownwardInBlocks<4>(source, target, length);
    if (distance >= 64) return copyDownwardInBlocks<1>(source, target, length);
    // Short distances: one distance at a time, each copy's source and
    // destination apart.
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
    faultedFrom_ = faultedTo_ = leftAt_ = writtenInstead_ = 0;
}

}  // namespace bau
