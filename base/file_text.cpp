#include "base/file_text.h"

#include "platform/fs/file_system.h"
#include "platform/fs/written_beside.h"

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

Status writeWholeFile(const std::string& path, const std::string& bytes) { return writeBeside(path, bytes); }

}  // namespace bau
