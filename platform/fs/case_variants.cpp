#include "platform/fs/case_variants.h"

#include "core/apartment.h"
#include "platform/codepage/codepage.h"
#include "platform/fs/path_names.h"
#include "platform/fs/posix_calls.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include <linux/magic.h>

namespace bau {

namespace {

struct KeptFolder {
    // The folder as its listing saw it.
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t changed = 0;  // modification time, ns
    bool settled = false;
    // The look that last found it as listed.
    uint64_t look = 0;
    // Upper-cased server name → the variants on disk (UTF-8), lowest first.
    std::unordered_map<std::string, std::vector<std::string>> variants;
};

struct CaseVariants {
    static constexpr std::size_t kMost = 4096;
    std::unordered_map<std::string, KeptFolder> folders;  // by folder (UTF-8)
    std::size_t names = 0;
    uint64_t look = 0;
    int calls = 0;  // call looks open
};

PerApartment<CaseVariants> gCaseVariants;

int64_t nanos(const struct timespec& t) { return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

bool sameFolder(const KeptFolder& kept, const struct stat& st) {
    return kept.device == uint64_t(st.st_dev) && kept.inode == uint64_t(st.st_ino) &&
           kept.changed == nanos(st.st_mtim);
}

// Local file systems that stamp in ns from the kernel's coarse clock.
bool stampsFinely(int64_t fileSystem) {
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

// Whether an entry made after the listing must move the folder's time: the
// time the listing saw lies before it by more than a tick of the clock that
// stamps it. The kernel's coarse clock ticks at least every 10 ms; a time in
// whole seconds says the file system keeps no finer (FAT keeps two, an old
// ext3 one); a file server stamps by its own clock, which may lag ours.
bool settled(const sys::FolderLook& look) {
    const bool fine = look.folder.st_mtim.tv_nsec != 0 && stampsFinely(look.fileSystem);
    const int64_t margin = fine ? 20'000'000 : 3'000'000'000;
    return nanos(look.folder.st_mtim) + margin < nanos(look.before);
}

std::string folderPath(const std::string& dirOs) { return dirOs.empty() ? "/" : dirOs; }

// Whether the folder holds the entries its listing found: looked at once
// per look; an unsettled listing only holds for the look that made it.
bool asListed(const std::string& dirOs, KeptFolder& kept) {
    CaseVariants& state = *gCaseVariants;
    if (kept.look == state.look) return true;
    if (!kept.settled) return false;
    struct stat st {};
    if (!sys::statPath(folderPath(dirOs), st, sys::Subject::folder).ok() || !sameFolder(kept, st)) return false;
    kept.look = state.look;
    return true;
}

void keep(const std::string& dirOs, const std::string& serverName, std::vector<std::string> found,
          const sys::FolderLook& look) {
    CaseVariants& state = *gCaseVariants;
    if (state.names >= CaseVariants::kMost) {
        state.folders.clear();
        state.names = 0;
    }
    KeptFolder& kept = state.folders[dirOs];
    // Names of an earlier listing hold only if the folder is as it saw it.
    if (!kept.settled || !sameFolder(kept, look.folder)) {
        state.names -= kept.variants.size();
        kept.variants.clear();
    }
    kept.device = uint64_t(look.folder.st_dev);
    kept.inode = uint64_t(look.folder.st_ino);
    kept.changed = nanos(look.folder.st_mtim);
    kept.settled = settled(look);
    kept.look = state.look;
    auto [slot, added] = kept.variants.try_emplace(upperCp1252(serverName));
    if (added) ++state.names;
    slot->second = std::move(found);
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
        state.names -= folder->second.variants.size();
        state.folders.erase(folder);
        changed = true;
        return {};
    }
    return names.front();
}

bool listCaseVariant(const std::string& dirOs, const std::string& serverName, bool more, CaseMatch& match) {
    std::vector<sys::RawEntry> entries;
    sys::FolderLook look;
    if (!sys::readDir(folderPath(dirOs), entries, false, &look).ok()) return false;
    std::vector<std::string> found;
    for (auto& e : entries) {
        std::string cp = utf8ToCp1252(e.name);
        if (cp1252ToUtf8(cp) != e.name || !equalsIgnoringCase(cp, serverName)) continue;
        if (found.empty() || e.name < match.name) match = CaseMatch{e.name, e.isFolder};
        found.push_back(std::move(e.name));
    }
    if (found.empty()) return false;
    std::sort(found.begin(), found.end());
    if (match.isFolder || more) keep(dirOs, serverName, std::move(found), look);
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
