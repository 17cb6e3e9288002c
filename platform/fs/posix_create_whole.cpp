// A new file made whole before anyone sees it (PosixFileSystem::createWhole).
//
// Several users may make the same missing file at the same moment (a data
// file with its header area, opened by two users of a new project). Each
// builds its file under a temporary name of its own beside the target and
// gives it the target's name with a call that refuses an existing name; the
// first one wins, the others find the name taken (58) and open the winner's
// file. So no opener ever sees a file without its whole content, and no
// content is ever written over a file that another user made and may
// already be filling.
//
// The temporary is ".~N." + the target's name + "." + an unguessable tag,
// created exclusively (never through a link). While its maker lives, the
// maker holds it claimed through the share modes, as every temporary of the
// file layer is held; one that nobody holds was left by a maker that died
// (or is a moment from its claim, which then fails and is tried again with
// a fresh one), and the next make of that name removes it
// (`removeUnheldTemporaries`).

#include "platform/fs/posix_file_system.h"

#include "platform/codepage/codepage.h"
#include "platform/fs/path_names.h"
#include "platform/fs/posix_calls.h"
#include "platform/fs/share_modes.h"
#include "platform/fs/temporary_names.h"

#include <fcntl.h>

namespace bau {

namespace {

// Attempts before a make that keeps losing its temporary gives up.
constexpr int kMakeAttempts = 5;

std::string makingPrefix(const std::string& name) { return ".~N." + name + "."; }

// Removes the temporaries of `name` in `folder` that no living maker holds.
void removeDeadMakings(const std::string& folder, const std::string& name) {
    const std::string prefix = utf8ToCp1252(makingPrefix(name));
    removeUnheldTemporaries(folder, [&](std::string_view found) { return isTaggedName(found, prefix, ""); });
}

// One attempt: the temporary built, synced and renamed into place. `lost`
// when another user's clean-up took the temporary before its claim or its
// rename.
Status makeOnce(const std::string& folder, const std::string& targetOs, std::string_view bytes, bool& lost) {
    lost = false;
    std::string temp;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        temp = folder + "/" + makingPrefix(nameOf(targetOs)) + unpredictableTag();
        Status s = sys::openFile(temp, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK, fd);
        if (!s.ok() && (s.code != err::kFileExists || attempt > 100)) return s;
    }
    Status s = share::claim(fd, OpenMode{Access::readWrite, true, Share::denyNone});
    lost = s.code == err::kPermissionDenied;
    if (s.ok()) s = sys::writeAt(fd, 0, bytes.data(), bytes.size());
    if (s.ok()) s = sys::syncFd(fd);
    if (s.ok()) {
        s = sys::publishNoReplace(temp, targetOs);
        lost = s.code == err::kFileNotFound;
    }
    if (!s.ok()) (void)sys::removeIfRegularFile(temp);
    // The claim goes with the descriptor; the file keeps only its new name.
    const Status closed = sys::closeFd(fd);
    return s.ok() ? closed : s;
}

}  // namespace

Status PosixFileSystem::createWhole(const std::string& path, std::string_view bytes) {
    for (int attempt = 0; attempt < kMakeAttempts; ++attempt) {
        // Looked at whole: a file of this name in other letters is the file.
        ResolvedPath target;
        Status s = resolve(path, target);
        if (!s.ok()) return s;
        if (target.exists) return Status::Error(err::kFileExists, path + ": file exists");
        const std::string folder = folderOf(target.os);
        removeDeadMakings(folder, nameOf(target.os));
        bool lost = false;
        s = makeOnce(folder, target.os, bytes, lost);
        if (s.code == err::kFileExists) return Status::Error(err::kFileExists, path + ": made by another user");
        if (!lost) return s;
    }
    return Status::Error(err::kPermissionDenied, path + ": the new file keeps losing its temporary");
}

}  // namespace bau
