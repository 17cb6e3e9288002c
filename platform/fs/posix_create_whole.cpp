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
// The temporary is ".~N." + the target's name + "." + an unguessable tag
// (`makingName`: the name cut and a digest put in where the whole would be
// too long for the folder), created exclusively (never through a link).
// While its maker lives, the maker holds it claimed through the share
// modes, as every temporary of the file layer is held; one that nobody
// holds was left by a maker that died (or is a moment from its claim, which
// then fails and is tried again with a fresh one), and goes with the
// folder's next clean-up (`removeDeadTemporaries`).
//
// The name is given by renameat2 without replace, or by a link and the
// removal of the temporary where the file system lacks the flag; a maker
// killed between the two leaves the file with its temporary name as well,
// which the clean-up takes away (the file keeps its own). Where the file
// system takes no links either (FAT, some shares), the file is made the old
// way: created exclusively under its name, empty, and its bytes written
// under the whole-file lock only while it is still empty. Meanwhile another
// user's open finds a short file, as after a maker's death, and waits for
// the lock or gives it its header area itself (records/channels.cpp).

#include "platform/fs/posix_file_system.h"

#include "core/apartment.h"
#include "platform/codepage/codepage.h"
#include "platform/fs/path_names.h"
#include "platform/fs/posix_calls.h"
#include "platform/fs/posix_file.h"
#include "platform/fs/share_modes.h"
#include "platform/fs/sync_after_holds.h"
#include "platform/fs/temporary_names.h"

#include <algorithm>
#include <vector>

#include <fcntl.h>

namespace bau {

namespace {

// Attempts before a make that keeps losing its temporary gives up.
constexpr int kMakeAttempts = 5;

// The folders whose file system took no link: made the old way at once.
constexpr std::size_t kMostFolders = 64;
struct WithoutLinks {
    std::vector<std::string> folders;
};
PerApartment<WithoutLinks> gWithoutLinks;

bool takesNoLinks(const std::string& folder) {
    const auto& folders = gWithoutLinks->folders;
    return std::find(folders.begin(), folders.end(), folder) != folders.end();
}

// One attempt: the temporary built, synced and renamed into place. `lost`
// when another user's clean-up took the temporary before its claim or its
// rename; `noLinks` when the file system can give the name in no one step.
Status makeOnce(const std::string& folder, const std::string& targetOs, std::string_view bytes, bool& lost,
                bool& noLinks) {
    lost = noLinks = false;
    std::string temp;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        temp = folder + "/" + makingName(nameOf(targetOs), unpredictableTag());
        Status s = sys::openFile(temp, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK, fd);
        if (!s.ok() && (s.code != err::kFileExists || attempt > 100)) return s;
        if (!s.ok()) noteLitter(folder);
    }
    Status s = share::claim(fd, OpenMode{Access::readWrite, true, Share::denyNone});
    lost = s.code == err::kPermissionDenied;
    if (s.ok()) s = sys::writeAt(fd, 0, bytes.data(), bytes.size());
    if (s.ok()) s = sys::syncFd(fd);
    if (s.ok()) {
        s = sys::publishNoReplace(temp, targetOs, noLinks);
        lost = s.code == err::kFileNotFound;
    }
    if (!s.ok()) (void)sys::removeIfRegularFile(temp);
    // The claim is given back; the file keeps only its new name.
    const Status closed = sys::releaseAndClose(fd, sys::thisProcess());
    if (s.ok()) s = closed;
    // Made only once its name is on the disk too: synced after the claim,
    // which another user's open of the new file meets, is given back.
    return s.ok() ? syncNameAtEnd(targetOs) : s;
}

// The old way, for a file system without links: see the head of the file.
Status makeInPlace(const std::string& path, const std::string& targetOs, std::string_view bytes) {
    int fd = -1;
    Status s = sys::openFile(targetOs, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK, fd);
    if (s.code == err::kFileExists) return Status::Error(err::kFileExists, path + ": made by another user");
    if (!s.ok()) return s;
    struct stat made {};
    if (!(s = share::claim(fd, OpenMode{Access::readWrite, true, Share::denyNone})).ok() ||
        !(s = sys::statFd(fd, made)).ok()) {
        sys::releaseAndCloseQuietly(fd, sys::thisProcess());
        return s;
    }
    PosixFile file(fd, utf8ToCp1252(targetOs), true, false, {uint64_t(made.st_dev), uint64_t(made.st_ino)}, targetOs);
    if (!(s = file.lock(0, kWholeFile, LockKind::exclusive, {})).ok()) return s;
    int64_t now = 0;
    s = file.size(now);
    // Written only into the empty file: another user who came first gave
    // it its content under the same lock.
    const bool theirs = s.ok() && now > 0;
    if (s.ok() && !theirs) s = file.writeAt(0, bytes);
    if (s.ok() && !theirs) s = file.sync();
    if (!file.unlock(0, kWholeFile).ok()) (void)file.unlock(0, kWholeFile);
    const Status closed = file.close();
    if (theirs) return Status::Error(err::kFileExists, path + ": made by another user");
    if (s.ok()) s = closed;
    // Its name on the disk once the lock and the claim are given back.
    return s.ok() ? syncNameAtEnd(targetOs) : s;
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
        if (takesNoLinks(folder)) return makeInPlace(path, target.os, bytes);
        removeDeadTemporaries(folder);
        bool lost = false, noLinks = false;
        s = makeOnce(folder, target.os, bytes, lost, noLinks);
        if (s.code == err::kFileExists) return Status::Error(err::kFileExists, path + ": made by another user");
        if (noLinks) {
            auto& folders = gWithoutLinks->folders;
            if (folders.size() >= kMostFolders) folders.clear();
            folders.push_back(folder);
            return makeInPlace(path, target.os, bytes);
        }
        if (!lost) return s;
    }
    return Status::Error(err::kPermissionDenied, path + ": the new file keeps losing its temporary");
}

}  // namespace bau
