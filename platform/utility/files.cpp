#include "platform/utility/files.h"

#include "platform/fs/file_system.h"

#include <memory>
#include <optional>

namespace bau::util {

namespace {
// Through the file layer, so names resolve as everywhere else in the server.
std::optional<int64_t> fileSizeOnDisk(std::string_view path) {
    if (path.empty()) return std::nullopt;
    FileSystem& files = fileSystem();
    std::string p(path);
    int64_t size = 0;
    // A folder is reported as no file by the size query itself.
    if (!files.fileSize(p, size).ok()) return std::nullopt;
    return size;
}

Status truncateOnDisk(std::string_view path, int64_t length) {
    std::unique_ptr<File> file;
    Status st = fileSystem().open(std::string(path), OpenMode{Access::readWrite, false, Share::denyNone}, file);
    if (!st.ok()) return st;
    st = file->truncate(length);
    Status closed = file->close();
    return st.ok() ? closed : st;
}
}  // namespace

bool Exist(std::string_view path) { return fileSizeOnDisk(path).has_value(); }

int64_t FileSize(std::string_view path) { return fileSizeOnDisk(path).value_or(0); }

Status ClipFile(std::string_view path, int64_t length) {
    if (length < 0) return Status::Error(err::kIllegalCall, "ClipFile");
    std::optional<int64_t> size = fileSizeOnDisk(path);
    if (!size) return Status::Error(err::kFileNotFound, std::string(path));
    if (*size <= length) return Status::Ok();
    return truncateOnDisk(path, length);
}

}  // namespace bau::util
