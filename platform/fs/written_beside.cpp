#include "platform/fs/written_beside.h"

#include "platform/codepage/codepage.h"
#include "platform/fs/path_names.h"
#include "platform/fs/temporary_names.h"

#include <memory>

namespace bau {

namespace {

// How often a write begins anew when its new file was taken (a dead
// writer's clean-up by another user at the moment it was made, a name
// planted).
constexpr int kAttempts = 3;

bool takenAway(const Status& s) { return s.code == err::kFileExists || s.code == err::kPermissionDenied; }

}  // namespace

OpenMode besideMode() {
    OpenMode mode{Access::readWrite, true, Share::denyNone};
    mode.exclusive = true;
    mode.noFollow = true;
    return mode;
}

Status prepareBeside(const std::string& target, std::string& name, bool replacesAnything) {
    if (target.empty() || target.back() == '/' || target.back() == '\\')
        return Status::Error(err::kBadFileName, target + ": no file name");
    FileSystem& fs = fileSystem();
    if (!replacesAnything && fs.exists(target)) {
        OpenMode mode{Access::readWrite, false, Share::denyNone};
        mode.noFollow = true;
        std::unique_ptr<File> old;
        if (Status s = fs.open(target, mode, old); !s.ok()) return s;
        (void)old->close();
    }
    name = besideName(target, unpredictableTag());
    return Status::Ok();
}

void removeDeadBeside(const File& made) { removeDeadTemporaries(folderOf(cp1252ToUtf8(made.path()))); }

Status putInPlace(const std::string& name, const std::string& target) {
    Status s = fileSystem().replace(name, target);
    if (!s.ok()) (void)fileSystem().remove(name);
    return s;
}

Status writeBeside(const std::string& target, std::string_view bytes) {
    Status s;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::string name;
        if (s = prepareBeside(target, name); !s.ok()) return s;
        std::unique_ptr<File> file;
        s = fileSystem().open(name, besideMode(), file);
        if (takenAway(s)) continue;
        if (!s.ok()) return s;
        removeDeadBeside(*file);
        s = file->writeAt(0, bytes);
        const Status closed = file->close();
        if (s.ok()) s = closed;
        if (!s.ok()) {
            (void)fileSystem().remove(name);
            return s;
        }
        s = putInPlace(name, target);
        if (s.code != err::kFileNotFound) return s;
    }
    return s;
}

}  // namespace bau
