#include "platform/fs/whole_file_waits.h"

#include "platform/fs/share_modes.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include <pthread.h>

namespace bau {

namespace {

// This process's whole-file holds, one entry per granted lock.
struct Hold {
    const File* file;
    uint64_t device, inode;
    LockKind kind;
};

struct Holds {
    std::mutex guard;
    std::vector<Hold> entries;

    Holds() {
        // A child forked while another thread changes the list gets its
        // lock free, and none of the entries: the holds stay its parent's.
        ::pthread_atfork([] { holds().guard.lock(); }, [] { holds().guard.unlock(); },
                         [] {
                             holds().entries.clear();
                             holds().guard.unlock();
                         });
    }
    static Holds& holds() {
        // Never destroyed: a file may be given back until the process's end.
        static Holds* const h = new Holds;
        return *h;
    }
};

void enter(File& file, LockKind kind) noexcept {
    uint64_t device = 0, inode = 0;
    if (!file.identity(device, inode).ok()) return;
    try {
        Holds& h = Holds::holds();
        const std::lock_guard lock(h.guard);
        h.entries.push_back(Hold{&file, device, inode, kind});
    } catch (...) {
        // Unrecorded, the hold is only blamed on another user in a refusal.
    }
}

void leave(const File& file) noexcept {
    try {
        Holds& h = Holds::holds();
        const std::lock_guard lock(h.guard);
        const auto it = std::find_if(h.entries.begin(), h.entries.end(),
                                     [&](const Hold& e) { return e.file == &file; });
        if (it != h.entries.end()) h.entries.erase(it);
    } catch (...) {
        // A lock that cannot be had leaves the entry: at worst a later
        // refusal names this program instead of another user.
    }
}

// Whether this process holds `file`'s whole-file lock as `kind`.
bool heldHere(File& file, LockKind kind) {
    uint64_t device = 0, inode = 0;
    if (!file.identity(device, inode).ok()) return false;
    Holds& h = Holds::holds();
    const std::lock_guard lock(h.guard);
    return std::any_of(h.entries.begin(), h.entries.end(), [&](const Hold& e) {
        return e.device == device && e.inode == inode && e.kind == kind;
    });
}

// " nach 2 Sekunden", " nach 0,2 Sekunden": the wait to the tenth; nothing
// where no wait was left to the call.
std::string afterWait(std::chrono::milliseconds waited) {
    const int64_t tenths = (waited.count() + 50) / 100;
    if (tenths <= 0) return {};
    std::string number = std::to_string(tenths / 10);
    if (tenths % 10 != 0) number += "," + std::to_string(tenths % 10);
    return " nach " + number + (tenths == 10 ? " Sekunde" : " Sekunden");
}

// The refusal of `file`'s lock as `kind` after `waited`, for the user.
Status refusal(File& file, LockKind kind, std::chrono::milliseconds waited) {
    const bool reader = kind == LockKind::shared;
    // A reader is kept out by a writer only; a saver by either, this
    // program's by its record, another user's by whether a reader would get
    // in now.
    bool ownHold = heldHere(file, LockKind::exclusive);
    bool writing = reader || ownHold;
    if (!reader && !ownHold) {
        ownHold = heldHere(file, LockKind::shared);
        bool readerFree = true;
        writing = !ownHold && file.lockIsFree(0, kWholeFile, LockKind::shared, readerFree).ok() && !readerFree;
    }
    const std::string who = ownHold ? "von diesem Programm selbst (bei einer anderen Arbeit, etwa in einem "
                                      "anderen Fenster)"
                                    : "von einem anderen Benutzer";
    const std::string doing = writing ? "gespeichert oder geändert" : "gelesen";
    const std::string outcome =
        reader ? "sie wurde nicht gelesen." : "sie wurde nicht gespeichert und bleibt, wie sie war.";
    return Status::Described(err::kPermissionDenied,
                             "Die Datei \"" + file.path() + "\" wird gerade " + who + " " + doing + " und war" +
                                 afterWait(waited) + " noch nicht frei; " + outcome +
                                 " Bitte versuchen Sie es gleich noch einmal.");
}

}  // namespace

Status holdWholeFile(File& file, LockKind kind, std::chrono::milliseconds wait) {
    Status s = file.lock(0, kWholeFile, kind, wait);
    if (s.ok()) enter(file, kind);
    return s;
}

Status tryHoldWholeFile(File& file, LockKind kind, bool& acquired) {
    Status s = file.tryLock(0, kWholeFile, kind, acquired);
    if (s.ok() && acquired) enter(file, kind);
    return s;
}

Status lockWholeFile(File& file, LockKind kind, std::chrono::milliseconds wait) {
    wait = std::max(wait, share::kHoldWait);
    // What the lock will wait, told in a refusal: the call's allowance may
    // leave less.
    const std::chrono::milliseconds bound = share::allowedWait(wait);
    Status s = holdWholeFile(file, kind, wait);
    if (s.ok() || s.code != err::kPermissionDenied || s.described || s.detail == kOwnLockOverlap) return s;
    return refusal(file, kind, bound);
}

bool unlockWholeFile(File& file) {
    const bool given = file.unlock(0, kWholeFile).ok() || file.unlock(0, kWholeFile).ok();
    leave(file);
    return given;
}

}  // namespace bau
