#pragma once
// When a folder's listing may be trusted after it was made: what the
// apartment keeps of a folder's entries (case variants, notes of saves in
// place) holds while a `stat` of the folder shows what the listing saw,
// once the listing is settled.
//
// A change of entries sets the folder's modification and status-change
// times both to the present tick of the clock that stamps it; a later
// change is missed only if it stamps the very times the listing saw, and
// leaves size and link count alike. So a listing is settled, and what it
// found taken while a `stat` shows what it saw, in three ways:
//
// 1. Its modification time lies behind the listing's start, by our clock,
//    by more than a tick. The stamping clock, ours or a server's not ahead
//    of ours, has left that tick, so a change after the listing stamps a
//    later time.
// 2. On a local file system (the kernel stamps by our clock and sets both
//    times at every change), the two times it saw differ. A change sets
//    both to one value, which cannot equal both. This is the folder whose
//    time was set by hand or by an archive, ahead of our clock or not: the
//    setting itself stamped the status-change time.
// 3. A listing of the same folder saw the same stat and had read its
//    entries more than a tick before this one began. The time it saw had
//    been stamped before it ended, so by this listing's start the stamping
//    clock has left that tick, however far it runs ahead of ours; a change
//    after it stamps a later time, and one before it, within the tick, is
//    in this listing's entries. This is the folder on a file server whose
//    clock runs ahead. The first listing that saw the stat counts, so
//    listings close together settle once a tick has passed since it;
//    elapsed time is read from the monotonic clock.
//
// Else the listing serves the look that made it and the folder is listed
// again at the next one: a folder with a time ahead of ours is listed
// again only within a tick of its first listing, and once after it, while
// it stays as it was (on a local disk not at all).
// Way 3 leans on the times being stamped, not set: a time set on a file
// server into the server's own future, reached by its clock at a change
// within that tick, is still told by the status-change time the setting
// stamped, unless the server keeps none.
//
// A tick is 20 ms where the file system is local and stamps finely, 3 s
// elsewhere (a file server's clock, two seconds on FAT).

#include <cstdint>
#include <optional>

#include <sys/stat.h>

namespace bau {

namespace sys {
struct FolderLook;
}

// The folder as a listing saw it: what tells another folder in its place,
// and every field a change of its entries may move.
struct FolderStamp {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t modified = 0;       // ns
    int64_t statusChanged = 0;  // ns
    int64_t size = 0;
    uint64_t links = 0;
    bool operator==(const FolderStamp&) const = default;
};

FolderStamp stampOf(const struct stat& st);

// The monotonic clock, in ns: when a listing started and ended.
int64_t monotonicNow();

// Whether no change of entries after the listing can leave the folder's
// stat as the listing saw it (`look`). `startedAt`: the listing's start;
// `seenSince`: when an earlier listing had read its entries and seen the
// same stat, if one did.
bool listingSettled(const sys::FolderLook& look, int64_t startedAt, std::optional<int64_t> seenSince);

// The same for what a listing found of a file's names (its other names in
// the folder): a link, an unlink or a rename of any of its names stamps the
// file's status-change time and moves its count of names, whatever else
// the folder goes through. `file`: its stat, taken before the listing
// began; ways 1 and 3 above, by that time.
bool namesSettled(const struct stat& file, const sys::FolderLook& look, int64_t startedAt,
                  std::optional<int64_t> seenSince);

// For tests: folder times are judged as if this machine's clock ran `ns`
// behind, as beside a file server whose clock runs ahead of ours.
void judgeFolderTimesWithClockBehind(int64_t ns);

}  // namespace bau
