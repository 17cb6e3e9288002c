// When a listing may be trusted: platform/fs/folder_stamps.h.

#include "platform/fs/case_variants.h"

#include "core/apartment.h"
#include "platform/codepage/codepage.h"
#include "platform/fs/folder_stamps.h"
#include "platform/fs/path_names.h"
#include "platform/fs/posix_calls.h"
#include "platform/fs/temporary_names.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace bau {

namespace {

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
};

PerApartment<CaseVariants> gCaseVariants;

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
    const bool nowSettled = listingSettled(look, startedAt, same ? std::optional(kept.seenSince) : std::nullopt);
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
