#include "platform/utility/files.h"

#include "platform/codepage/codepage.h"

#include <filesystem>
#include <optional>
#include <system_error>

namespace bau::util {

namespace fs = std::filesystem;

namespace {
// The seam to the operating system: each operation below goes through one
// of these two functions, so the project's file layer can take them over
// (case-insensitive names, one errno mapping) without touching the callers.

// The size of the file at the path, or nothing when there is no file there.
std::optional<int64_t> fileSizeOnDisk(std::string_view path) {
    std::error_code ec;
    fs::path p(cp1252ToUtf8(path));
    if (path.empty() || !fs::is_regular_file(p, ec)) return std::nullopt;
    std::uintmax_t size = fs::file_size(p, ec);
    if (ec) return std::nullopt;
    return static_cast<int64_t>(size);
}

Status truncateOnDisk(std::string_view path, int64_t length) {
    std::error_code ec;
    fs::resize_file(fs::path(cp1252ToUtf8(path)), static_cast<std::uintmax_t>(length), ec);
    if (!ec) return Status::Ok();
    if (ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted ||
        ec == std::errc::read_only_file_system)
        return Status::Error(err::kPermissionDenied, std::string(path));
    if (ec == std::errc::no_such_file_or_directory) return Status::Error(err::kFileNotFound, std::string(path));
    return Status::Error(err::kPathFileAccess, std::string(path));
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
