#include "platform/fs/posix_kept_mapping.h"

#include "platform/fs/file_system.h"
#include "core/apartment.h"
#include "platform/fs/posix_calls.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

namespace bau {

namespace {
// The mapping grows in steps of large pages and by half its length at least,
// so a file growing by one record per insert is mapped anew only rarely.
constexpr int64_t kStep = int64_t{2} << 20;
// From here a move over cold pages is faster through a fresh mapping whose
// pages are faulted in at once than in page writes (measured for one insert
// at the front by a fresh opener: 77 KB 0.44 ms against 0.79 ms, 384 KB
// 0.37 against 1.09, 3.8 MB 4.2 against 6.1, 38 MB 6.6 against 8.0).
constexpr int64_t kColdFrom = int64_t{64} << 10;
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
    // A mapping holds the open file it was made from for as long as it
    // lives, and with it that description's locks and share markers: it is
    // made from an open of its own, which holds none, so a closed (or
    // parked) opener leaves the file free for others.
    int own = -1;
    Status s = sys::openFile("/proc/self/fd/" + std::to_string(fd), O_RDWR | O_CLOEXEC | O_NONBLOCK, own);
    if (!s.ok()) return s;
    s = sys::mapShared(own, 0, length, base_);
    sys::closeQuietly(own);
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

void KeptMapping::noteSeen(int64_t seen) {
    if (seen >= leftAt_) return;
    faultedTo_ = std::min(faultedTo_, seen / kPageBytes * kPageBytes);
    markWarm_ = false;
}

bool KeptMapping::ready(int fd, int64_t from, int64_t end, int64_t seen, int64_t markAt) {
    // A cut drops the pages past the end it left from every mapping (the one
    // that held that end perhaps with them). A file that only grew keeps
    // them, the page of its end included, whole.
    noteSeen(seen);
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
    // The mark word's page (the file's first, as a rule) stays faulted in
    // until a cut: a cut below it would have to empty the file.
    if (markAt >= 0 && !markWarm_) {
        const int64_t page = markAt / kPageBytes * kPageBytes;
        if (page >= int64_t(length_) || !sys::populateWritable(base_ + page, std::size_t(kPageBytes)).ok())
            return false;
        markWarm_ = true;
        markPage_ = page;
    }
    return true;
}

const char* KeptMapping::warmView(int64_t from, int64_t end, int64_t seen) {
    // The same account of a cut as a move keeps.
    noteSeen(seen);
    leftAt_ = seen;
    if (base_ == nullptr || end > seen || end > int64_t(length_)) return nullptr;
    // The page of the marks (the header's) is warm apart from the moves.
    const bool inMarkPage = markWarm_ && from >= markPage_ && end <= markPage_ + kPageBytes;
    if (!inMarkPage && (from < faultedFrom_ || end > faultedTo_)) return nullptr;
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
[[gnu::always_inline]] inline void copyBlocks(const char* source, char* target, int64_t length) {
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
    // What is left of a record in single chunks, from the top as well.
    for (; Chunks > 1 && left >= 64; left -= 64) {
        const Chunk a = *reinterpret_cast<const Chunk*>(source + left - 64);
        *reinterpret_cast<Chunk*>(target + left - 64) = a;
        std::atomic_signal_fence(std::memory_order_seq_cst);
    }
    std::memmove(target, source, std::size_t(left));  // shorter than the distance: apart
}

// Stores a move's mark word as one store: a killed process leaves it old
// or new, never half of each.
void storeOnce(uint32_t* word, uint32_t value) {
    std::atomic_signal_fence(std::memory_order_seq_cst);
    __atomic_store_n(word, value, __ATOMIC_RELAXED);
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

void storeMark(uint32_t* word, const MoveMarks& marks, uint32_t number) {
    uint32_t value = uint32_t(marks.tag) | (number << 8);
    if constexpr (std::endian::native == std::endian::big) value = __builtin_bswap32(value);
    storeOnce(word, value);
}

// The same copy unit by unit from the top, each unit's number stored in the
// mark word before its first byte: the unit named is the one under way, those
// above it are in their new place, those below untouched. The last store
// names the unit below the move.
template <int Chunks>
[[gnu::always_inline]] inline void copyUnits(const char* source, char* target, int64_t length, uint32_t* word,
                                             const MoveMarks& marks) {
    const int64_t units = length / marks.unit;
    for (int64_t k = units - 1; k >= 0; --k) {
        storeMark(word, marks, marks.lowest + uint32_t(k));
        copyBlocks<Chunks>(source + k * marks.unit, target + k * marks.unit, marks.unit);
    }
    storeMark(word, marks, marks.lowest - 1);
}

// The copies built once for each width of registers, and the set for this
// processor chosen at the first move. Chosen by the program itself, not by
// the loader: a choice the loader makes runs before a sanitizer's runtime is
// set up (every race-checked program died while it was loaded), and clang
// makes no such choice for templates.
struct Copies {
    void (*blocks4)(const char*, char*, int64_t);
    void (*blocks1)(const char*, char*, int64_t);
    void (*units4)(const char*, char*, int64_t, uint32_t*, const MoveMarks&);
    void (*units1)(const char*, char*, int64_t, uint32_t*, const MoveMarks&);
};

template <int Chunks>
[[gnu::target("avx512f")]] void blocksWide(const char* source, char* target, int64_t length) {
    copyBlocks<Chunks>(source, target, length);
}
template <int Chunks>
[[gnu::target("avx512f")]] void unitsWide(const char* source, char* target, int64_t length, uint32_t* word,
                                          const MoveMarks& marks) {
    copyUnits<Chunks>(source, target, length, word, marks);
}
template <int Chunks>
[[gnu::target("avx2")]] void blocksAvx2(const char* source, char* target, int64_t length) {
    copyBlocks<Chunks>(source, target, length);
}
template <int Chunks>
[[gnu::target("avx2")]] void unitsAvx2(const char* source, char* target, int64_t length, uint32_t* word,
                                       const MoveMarks& marks) {
    copyUnits<Chunks>(source, target, length, word, marks);
}
template <int Chunks>
void blocksPlain(const char* source, char* target, int64_t length) {
    copyBlocks<Chunks>(source, target, length);
}
template <int Chunks>
void unitsPlain(const char* source, char* target, int64_t length, uint32_t* word, const MoveMarks& marks) {
    copyUnits<Chunks>(source, target, length, word, marks);
}

const Copies& copies() {
    static constexpr Copies kWide{blocksWide<4>, blocksWide<1>, unitsWide<4>, unitsWide<1>};
    static constexpr Copies kAvx2{blocksAvx2<4>, blocksAvx2<1>, unitsAvx2<4>, unitsAvx2<1>};
    static constexpr Copies kPlain{blocksPlain<4>, blocksPlain<1>, unitsPlain<4>, unitsPlain<1>};
    static const Copies& chosen = [] () -> const Copies& {
        __builtin_cpu_init();
        if (__builtin_cpu_supports("avx512f")) return kWide;
        if (__builtin_cpu_supports("avx2")) return kAvx2;
        return kPlain;
    }();
    return chosen;
}

}  // namespace

void KeptMapping::moveUp(int64_t from, int64_t to, int64_t length, const MoveMarks* marks) {
    const int64_t distance = to - from;
    const char* const source = base_ + from;
    char* const target = base_ + to;
    if (marks != nullptr) {
        uint32_t* const word = reinterpret_cast<uint32_t*>(base_ + marks->at);
        if (distance >= 256) return copies().units4(source, target, length, word, *marks);
        return copies().units1(source, target, length, word, *marks);
    }
    if (distance >= 256) return copies().blocks4(source, target, length);
    if (distance >= 64) return copies().blocks1(source, target, length);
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

bool KeptMapping::storeWord(int64_t at, const char* word, int64_t seen) {
    if (at % 4 != 0 || warmView(at, at + 4, seen) == nullptr) return false;
    uint32_t value = 0;
    std::memcpy(&value, word, 4);
    storeOnce(reinterpret_cast<uint32_t*>(base_ + at), value);
    return true;
}

bool KeptMapping::storeWhileNoted(int64_t at, std::string_view data, int64_t markAt, int64_t seen) {
    if (markAt % 4 != 0) return false;
    const char* const mark = warmView(markAt, markAt + 4, seen);
    if (mark == nullptr || __atomic_load_n(reinterpret_cast<const uint32_t*>(mark), __ATOMIC_RELAXED) == 0)
        return false;
    if (warmView(at, at + int64_t(data.size()), seen) == nullptr) return false;
    std::memcpy(base_ + at, data.data(), data.size());
    return true;
}

namespace {

// The parked mappings of the apartment, the newest last. A parked mapping
// keeps its file's pages resident and a removed file's space on disk: they
// are bounded by their number and by the bytes they map together, and one
// whose name no longer leads to its file is dropped when the list is next
// looked at.
struct ParkedMappings {
    struct Parked {
        KeptMapping::FileId file;
        std::string osPath;
        char* base;
        std::size_t length;
    };
    static constexpr std::size_t kMost = 8;
    static constexpr std::size_t kMostBytes = std::size_t{64} << 20;
    std::vector<Parked> parked;
    std::size_t bytes = 0;

    ParkedMappings() = default;
    ParkedMappings(const ParkedMappings&) = delete;
    ParkedMappings& operator=(const ParkedMappings&) = delete;
    ~ParkedMappings() {
        for (const Parked& p : parked) sys::unmapQuietly(p.base, p.length);
    }
    void drop(std::vector<Parked>::iterator at) noexcept {
        sys::unmapQuietly(at->base, at->length);
        bytes -= at->length;
        parked.erase(at);
    }
    std::vector<Parked>::iterator find(const KeptMapping::FileId& file) {
        return std::find_if(parked.begin(), parked.end(), [&](const Parked& p) { return p.file == file; });
    }
    // Drops the mappings of files another program removed or replaced (their
    // name leads elsewhere or nowhere), all but the one of `keep`.
    void dropGone(const KeptMapping::FileId& keep) noexcept {
        for (auto it = parked.begin(); it != parked.end();) {
            struct stat st {};
            if (it->file == keep ||
                (sys::statPath(it->osPath, st, sys::Subject::file).ok() &&
                 KeptMapping::FileId{uint64_t(st.st_dev), uint64_t(st.st_ino)} == it->file)) {
                ++it;
                continue;
            }
            sys::unmapQuietly(it->base, it->length);
            bytes -= it->length;
            it = parked.erase(it);
        }
    }
};

PerApartment<ParkedMappings> g_parked;

}  // namespace

void KeptMapping::park(const FileId& file, const std::string& osPath) noexcept {
    if (base_ == nullptr) return;
    try {
        ParkedMappings& state = g_parked.get();
        state.dropGone(file);
        // Two openers of one file park two mappings: the newer stays.
        if (auto old = state.find(file); old != state.parked.end()) state.drop(old);
        // A file that lost its name while it was open (replaced under a
        // save's hold of it) is opened by nobody again: its space goes.
        struct stat st {};
        const bool named = !osPath.empty() && sys::statPath(osPath, st, sys::Subject::file).ok() &&
                           FileId{uint64_t(st.st_dev), uint64_t(st.st_ino)} == file;
        if (length_ <= ParkedMappings::kMostBytes && named) {
            while (!state.parked.empty() && (state.parked.size() >= ParkedMappings::kMost ||
                                              state.bytes + length_ > ParkedMappings::kMostBytes))
                state.drop(state.parked.begin());
            state.parked.push_back({file, osPath, base_, length_});
            state.bytes += length_;
            base_ = nullptr;
            length_ = 0;
        }
    } catch (...) {
        // Not parked: unmapped below.
    }
    release();
}

void KeptMapping::adopt(const FileId& file) {
    if (base_ != nullptr) return;
    ParkedMappings& state = g_parked.get();
    if (state.parked.empty()) return;
    state.dropGone(file);
    auto it = state.find(file);
    if (it == state.parked.end()) return;
    release();
    base_ = it->base;
    length_ = it->length;
    state.bytes -= it->length;
    state.parked.erase(it);
}

void KeptMapping::forgetParked(const FileId& file) noexcept {
    try {
        ParkedMappings& state = g_parked.get();
        if (auto it = state.find(file); it != state.parked.end()) state.drop(it);
    } catch (...) {
        // Nothing parked could be reached: nothing to unmap.
    }
}

void KeptMapping::release() noexcept {
    sys::unmapQuietly(base_, length_);
    base_ = nullptr;
    length_ = 0;
    faultedFrom_ = faultedTo_ = leftAt_ = writtenInstead_ = 0;
    markWarm_ = false;
}

}  // namespace bau
