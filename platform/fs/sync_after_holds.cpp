/*
 * Links the scopes alive in an apartment into a chain: folders are noted in the innermost,
 * settling moves them outward, and the outermost syncs them.
 */
#include "platform/fs/sync_after_holds.h"

#include "core/apartment.h"
#include "platform/fs/path_names.h"
#include "platform/fs/posix_calls.h"

#include <algorithm>

namespace bau {

namespace {

struct Current {
    SyncAfterHolds* innermost = nullptr;
};

PerApartment<Current> gCurrent;

}  // namespace

SyncAfterHolds::SyncAfterHolds() : outer_(gCurrent->innermost) { gCurrent->innermost = this; }

SyncAfterHolds::~SyncAfterHolds() {
    (void)settle();
    // Right only while scopes end in reverse order of their making, as locals do.
    gCurrent->innermost = outer_;
}

Status SyncAfterHolds::settle() {
    // Emptied first, so the destructor's settle after an explicit one finds nothing to repeat.
    std::vector<std::string> folders = std::move(folders_);
    folders_.clear();
    if (outer_ != nullptr) {
        for (std::string& f : folders)
            if (std::find(outer_->folders_.begin(), outer_->folders_.end(), f) == outer_->folders_.end())
                outer_->folders_.push_back(std::move(f));
        // Ok means handed on; a failed sync shows only when the outermost settles.
        return Status::Ok();
    }
    Status first;
    for (const std::string& f : folders) {
        // The folder itself is synced: a name inside it.
        const Status s = sys::syncFolderOf(f + "/.");
        // The first failure is kept, but the remaining folders are still synced.
        if (first.ok() && !s.ok()) first = s;
    }
    return first;
}

Status syncNameAtEnd(const std::string& osPath) {
    SyncAfterHolds* later = gCurrent->innermost;
    if (later == nullptr) return sys::syncFolderOf(osPath);
    const std::string folder = folderOf(osPath);
    if (std::find(later->folders_.begin(), later->folders_.end(), folder) == later->folders_.end())
        later->folders_.push_back(folder);
    return Status::Ok();
}

}  // namespace bau
