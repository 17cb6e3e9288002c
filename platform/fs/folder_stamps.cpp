#include "platform/fs/folder_stamps.h"

#include "core/apartment.h"
#include "platform/fs/posix_calls.h"

#include <ctime>

#include <linux/magic.h>

namespace bau {

namespace {

struct FolderClock {
    int64_t clockBehind = 0;  // ns, set by tests
};

PerApartment<FolderClock> gFolderClock;

int64_t nanos(const struct timespec& t) { return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

// Local file systems: the kernel stamps them in ns from this machine's
// coarse clock, and sets both times at every change of entries.
bool stampedHere(int64_t fileSystem) {
    switch (fileSystem) {
    case EXT4_SUPER_MAGIC:
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case OVERLAYFS_SUPER_MAGIC:
    case F2FS_SUPER_MAGIC: return true;
    default: return false;
    }
}

// The tick of the clock that stamped `time` on the file system of `look`.
int64_t tickOf(const sys::FolderLook& look, const struct timespec& time) {
    return stampedHere(look.fileSystem) && time.tv_nsec != 0 ? 20'000'000 : 3'000'000'000;
}

// Way 1: the time lies behind the listing's start by more than a tick.
bool stampedBefore(const sys::FolderLook& look, const struct timespec& time) {
    return nanos(time) + tickOf(look, time) < nanos(look.before) - gFolderClock->clockBehind;
}

}  // namespace

FolderStamp stampOf(const struct stat& st) {
    return FolderStamp{uint64_t(st.st_dev), uint64_t(st.st_ino), nanos(st.st_mtim),
                       nanos(st.st_ctim),   int64_t(st.st_size), uint64_t(st.st_nlink)};
}

int64_t monotonicNow() {
    struct timespec t {};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return nanos(t);
}

bool listingSettled(const sys::FolderLook& look, int64_t startedAt, std::optional<int64_t> seenSince) {
    const FolderStamp seen = stampOf(look.folder);
    if (stampedBefore(look, look.folder.st_mtim)) return true;
    if (stampedHere(look.fileSystem) && seen.modified != seen.statusChanged) return true;
    return seenSince && *seenSince + tickOf(look, look.folder.st_mtim) < startedAt;
}

bool namesSettled(const struct stat& file, const sys::FolderLook& look, int64_t startedAt,
                  std::optional<int64_t> seenSince) {
    if (stampedBefore(look, file.st_ctim)) return true;
    return seenSince && *seenSince + tickOf(look, file.st_ctim) < startedAt;
}

void judgeFolderTimesWithClockBehind(int64_t ns) { gFolderClock->clockBehind = ns; }

}  // namespace bau
