// When a folder's listing may be trusted after it was made.
//
// A change of entries sets the folder's modification and status-change
// times both to the present tick of the clock that stamps it; a later
// change is missed only if it stamps the very times the listing saw, and
// leaves size and link count alike. So a listing is settled, and its names
// taken while a `stat` shows what it saw, in three ways:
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

#include "platform/fs/case_variants.h"

#include "core/apartment.h"
#include "platform/codepage/codepage.h"
#include "platform/fs/path_names.h"
#include "platform/fs/posix_calls.h"
#include "platform/fs/temporary_names.h"

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <optional>
#include <unordered_map>
#include <vector>

#include <linux/magic.h>

namespace bau {

namespace {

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

struct KeptFolder {
    FolderStamp seen;  // by its last listing
    // When the first listing that saw `seen` had read its entries
    // (monotonic, ns).
    int64_t seenSince = 0;
    bool settled = false;
    // The look that last found it as listed.
    uint64_t look = 0;
    // Upper-cased server name → the variants on disk (UTF-8), lowest first.
    std::unordered_map<std::string, std::vector<std::string>> variants;
};

struct CaseVariants {
    static constexpr std::size_t kMost = 4096;
    // By folder (UTF-8); a folder whose names were dropped stays, with what
    // its last listing saw, until the next listing.
    std::unordered_map<std::string, KeptFolder> folders;
    std::size_t names = 0;
    uint64_t look = 0;
    int calls = 0;  // call looks open
    uint64_t listings = 0;
    int64_t clockBehind = 0;  // ns, set by tests
};

PerApartment<CaseVariants> gCaseVariants;

int64_t nanos(const struct timespec& t) { return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

int64_t monotonicNow() {
    struct timespec t {};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return nanos(t);
}

FolderStamp stampOf(const struct stat& st) {
    return FolderStamp{uint64_t(st.st_dev), uint64_t(st.st_ino), nanos(st.st_mtim),
                       nanos(st.st_ctim),   int64_t(st.st_size), uint64_t(st.st_nlink)};
}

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

// Whether no change of entries after the listing can leave the folder's
// stat as the listing saw it (the head of this file says why each way
// holds). `startedAt`: the listing's start, monotonic; `seenSince`: when
// an earlier listing had seen the same stat, if one did.
bool settled(const sys::FolderLook& look, int64_t startedAt, std::optional<int64_t> seenSince) {
    const FolderStamp seen = stampOf(look.folder);
    const bool here = stampedHere(look.fileSystem);
    const int64_t tick = here && look.folder.st_mtim.tv_nsec != 0 ? 20'000'000 : 3'000'000'000;
    if (seen.modified + tick < nanos(look.before) - gCaseVariants->clockBehind) return true;
    if (here && seen.modified != seen.statusChanged) return true;
    return seenSince && *seenSince + tick < startedAt;
}

std::string folderPath(const std::string& dirOs) { return dirOs.empty() ? "/" : dirOs; }

// Whether the folder holds the entries its listing found: looked at once
// per look; an unsettled listing only holds for the look that made it.
bool asListed(const std::string& dirOs, KeptFolder& kept) {
    CaseVariants& state = *gCaseVariants;
    if (kept.look == state.look) return true;
    if (!kept.settled) return false;
    struct stat st {};
    if (!sys::statPath(folderPath(dirOs), st, sys::Subject::folder).ok() || stampOf(st) != kept.seen) return false;
    kept.look = state.look;
    return true;
}

void dropNames(KeptFolder& kept) {
    gCaseVariants->names -= kept.variants.size();
    kept.variants.clear();
}

void keep(const std::string& dirOs, const std::string& serverName, std::vector<std::string> found,
          const sys::FolderLook& look, int64_t startedAt, int64_t listedBy) {
    CaseVariants& state = *gCaseVariants;
    if (state.names >= CaseVariants::kMost || state.folders.size() >= CaseVariants::kMost) {
        state.folders.clear();
        state.names = 0;
    }
    auto [slot, fresh] = state.folders.try_emplace(dirOs);
    KeptFolder& kept = slot->second;
    const bool same = !fresh && kept.seen == stampOf(look.folder);
    const bool nowSettled = settled(look, startedAt, same ? std::optional(kept.seenSince) : std::nullopt);
    // Names of an earlier listing hold only if the folder is as it saw it.
    if (!kept.settled || !same) dropNames(kept);
    if (!same) {
        kept.seen = stampOf(look.folder);
        kept.seenSince = listedBy;
    }
    kept.settled = nowSettled;
    kept.look = state.look;
    auto [names, added] = kept.variants.try_emplace(upperCp1252(serverName));
    if (added) ++state.names;
    names->second = std::move(found);
}

// Whether the system's name `name` (UTF-8) spells `serverName` in some
// letter case: every character one the code page holds, in its one
// UTF-8 form (a name the server cannot spell is no variant), and equal to
// the server's but for case. Nothing is copied.
bool sameUpToCase(std::string_view name, std::string_view serverName) {
    std::size_t at = 0;
    for (char wanted : serverName) {
        if (at >= name.size()) return false;
        const auto lead = static_cast<unsigned char>(name[at]);
        char32_t cp = lead;
        std::size_t width = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 0;
        if (width == 0 || at + width > name.size()) return false;
        if (width > 1) {
            cp = lead & (width == 2 ? 0x1F : 0x0F);
            for (std::size_t i = 1; i < width; ++i) {
                const auto next = static_cast<unsigned char>(name[at + i]);
                if ((next & 0xC0) != 0x80) return false;
                cp = (cp << 6) | (next & 0x3F);
            }
            if (cp < (width == 2 ? 0x80u : 0x800u)) return false;  // an overlong form
        }
        at += width;
        bool mapped = false;
        const unsigned char byte = unicodeToCp1252(cp, &mapped);
        if (!mapped || upperCp1252(byte) != upperCp1252(static_cast<unsigned char>(wanted))) return false;
    }
    return at == name.size();
}

}  // namespace

void beginCaseLook() {
    CaseVariants& state = *gCaseVariants;
    if (state.calls == 0) ++state.look;
}

std::string keptCaseVariant(const std::string& dirOs, const std::string& serverName, const std::string& given,
                            bool& changed) {
    CaseVariants& state = *gCaseVariants;
    if (state.folders.empty()) return {};
    auto folder = state.folders.find(dirOs);
    if (folder == state.folders.end()) return {};
    auto kept = folder->second.variants.find(upperCp1252(serverName));
    if (kept == folder->second.variants.end()) return {};
    const std::vector<std::string>& names = kept->second;
    if (std::binary_search(names.begin(), names.end(), given)) return given;
    if (!asListed(dirOs, folder->second)) {
        dropNames(folder->second);
        changed = true;
        return {};
    }
    return names.front();
}

bool listCaseVariant(const std::string& dirOs, const std::string& serverName, bool more, CaseMatch& match) {
    sys::FolderLook look;
    const int64_t startedAt = monotonicNow();
    ++gCaseVariants->listings;
    const std::string folder = folderPath(dirOs);
    const std::size_t length = cp1252ToUtf8(serverName).size();
    std::vector<std::string> found;
    bool litter = false;
    // One pass over the names as the system keeps them: only a name of the
    // same length is compared, letter by letter, and only a match is kept.
    const Status listed = sys::scanDir(
        folder,
        [&](std::string_view name, bool isFolder) {
            if (name.size() == length && sameUpToCase(name, serverName)) {
                if (found.empty() || name < match.name) match = CaseMatch{std::string(name), isFolder};
                found.emplace_back(name);
            }
            if (!litter && isHeldTemporaryOs(name)) litter = true;
        },
        &look);
    if (!listed.ok()) return false;
    if (litter) noteLitter(folder);
    const int64_t listedBy = monotonicNow();
    if (found.empty()) return false;
    std::sort(found.begin(), found.end());
    if (match.isFolder || more) keep(dirOs, serverName, std::move(found), look, startedAt, listedBy);
    return true;
}

void lookAgainAt(const std::string& dirOs) {
    CaseVariants& state = *gCaseVariants;
    auto folder = state.folders.find(dirOs);
    if (folder != state.folders.end()) folder->second.look = 0;
}

void dropCaseVariant(const std::string& dirOs, const std::string& serverName) {
    CaseVariants& state = *gCaseVariants;
    auto folder = state.folders.find(dirOs);
    if (folder != state.folders.end() && folder->second.variants.erase(upperCp1252(serverName)) > 0) --state.names;
}

uint64_t caseListings() { return gCaseVariants->listings; }

void judgeFolderTimesWithClockBehind(int64_t ns) { gCaseVariants->clockBehind = ns; }

OneFolderLookPerCall::OneFolderLookPerCall() {
    CaseVariants& state = *gCaseVariants;
    if (state.calls++ == 0) ++state.look;
}

OneFolderLookPerCall::~OneFolderLookPerCall() {
    // The apartment may have been reset inside the call.
    CaseVariants& state = *gCaseVariants;
    if (state.calls > 0) --state.calls;
}

}  // namespace bau
