#pragma once
// The apartment's current folder, which relative names are resolved
// against. It is held by its name and by what it is (device and file
// number), so that a folder removed or renamed meanwhile is told and never
// replaced: not by a new folder of its old name, nor by "/", nor by any
// other. The process's own current folder is taken at the first question;
// where the process started in a folder already removed, that folder is
// the current one, gone from the start.
//
// Rules
// - A current folder that is gone (its name leads nowhere or to another
//   folder, or the process's own cannot be found) refuses every relative
//   name with 76, naming the folder as far as it is known and why, until a
//   change goes to a folder that is there. Absolute names never ask it.
// - Whether it is still there is looked at for each relative name (one
//   `stat` of its name), never for an absolute one.
// - A change back to a mark whose folder is gone fails (76) and leaves that
//   folder current, gone: the caller stays where the mark says, and a
//   relative name is refused there, never made in the folder it left.

#include "core/status.h"
#include "platform/fs/file_system.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace bau {

// A folder held open (for its name only, O_PATH): while it is held, its
// device and file number name no other folder, even once it is removed.
struct FolderHold {
    explicit FolderHold(int fd, uint64_t device, uint64_t number) : fd(fd), device(device), number(number) {}
    FolderHold(const FolderHold&) = delete;
    FolderHold& operator=(const FolderHold&) = delete;
    ~FolderHold();
    const int fd;
    const uint64_t device;
    const uint64_t number;
};

class CurrentFolder {
public:
    // The folder a relative `path` is resolved against (UTF-8), else 76
    // naming the folder and why it cannot be used.
    Status forRelative(std::string_view path, const std::string*& os);
    // Its name as far as it is known (UTF-8; "" where the process's own
    // current folder tells none), whether or not it is still there.
    const std::string& name();
    FolderMark mark();
    // Goes to the existing folder `os` (UTF-8, absolute); 76 where it is
    // not there (the current folder stays).
    Status enter(const std::string& os);
    // Goes back to the folder of `mark`; where it is gone, 76 naming it, and
    // it is current all the same (gone).
    Status returnTo(const FolderMark& mark);

private:
    void start();
    // The folder `os` (held by `held`, where it is known), gone for `why`.
    void becomeGone(std::string os, std::shared_ptr<const FolderHold> held, const std::string& why);

    bool started_ = false;
    std::string os_;
    std::shared_ptr<const FolderHold> held_;  // the folder itself; none where it cannot be found
    // Empty while the folder is there; else the start of the refusal.
    std::string gone_;
};

}  // namespace bau
