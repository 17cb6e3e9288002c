#include "base/file_text.h"

#include "platform/fs/file_system.h"

#include <memory>

namespace bau {

Status readWholeFile(const std::string& path, std::string& bytes) {
    bytes.clear();
    std::unique_ptr<File> file;
    if (Status s = fileSystem().open(path, OpenMode{Access::read, false, Share::denyNone}, file); !s) return s;
    int64_t size = 0;
    if (Status s = file->size(size); !s) return s;
    if (size > kMaxWholeFile) return Status::Error(err::kOutOfMemory, path);
    bytes.resize(static_cast<std::size_t>(size));
    std::size_t got = 0;
    if (Status s = file->readAt(0, bytes, got); !s) return s;
    // A writer may have cut the file meanwhile: keep what was there.
    bytes.resize(got);
    return file->close();
}

Status writeWholeFile(const std::string& path, const std::string& bytes) {
    // The server makes or overwrites the file (an export under the caller's
    // name, often in a shared folder): never through a link planted there.
    OpenMode mode{Access::readWrite, true, Share::denyNone};
    mode.noFollow = true;
    std::unique_ptr<File> file;
    if (Status s = fileSystem().open(path, mode, file); !s) return s;
    if (Status s = file->truncate(0); !s) return s;
    if (Status s = file->writeAt(0, bytes); !s) return s;
    return file->close();
}

}  // namespace bau
