#include "base/file_text.h"

#include "platform/fs/file_system.h"
#include "platform/fs/in_place_note.h"
#include "platform/fs/written_beside.h"

#include <memory>

namespace bau {

Status readWholeFile(const std::string& path, std::string& bytes) {
    bytes.clear();
    std::unique_ptr<File> file;
    if (Status s = fileSystem().open(path, OpenMode{Access::read, false, Share::denyNone}, file); !s) return s;
    // Under a shared lock of the whole file: a save written in place is
    // waited for, and one a killed writer left is read as its old content.
    if (Status s = readSettled(*file, bytes, kMaxWholeFile); !s) return s;
    return file->close();
}

Status writeWholeFile(const std::string& path, const std::string& bytes) { return writeBeside(path, bytes); }

}  // namespace bau
