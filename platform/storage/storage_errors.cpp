#include "platform/storage/compound_file.h"

#include "core/apartment.h"

#include <cerrno>

namespace bau::stg {

int32_t storageErrorOf(int systemError) {
    switch (systemError) {
        case 0: return 0;
        case ENOENT: return kFileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP: return kPathNotFound;
        case EMFILE:
        case ENFILE: return kTooManyOpenFiles;
        case EACCES:
        case EPERM:
        case EISDIR: return kAccessDenied;
        case ENOMEM: return kInsufficientMemory;
        case EROFS: return kWriteProtected;
        case EAGAIN: return kShareViolation;
        case EDEADLK:
        case ENOLCK: return kLockViolation;
        case EEXIST: return kFileAlreadyExists;
        case EINVAL: return kInvalidParameter;
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return kMediumFull;
        case EIO: return kWriteFault;
        default: return kUnknownError;
    }
}

int32_t checkElementName(const std::string& name) {
    if (name.empty() || name.size() > kMaxNameLength) return kInvalidName;
    for (char c : name)
        if (c == '/' || c == '\\' || c == ':' || c == '!') return kInvalidName;
    return 0;
}

namespace {
struct ToolState {
    std::shared_ptr<StorageTool> tool;
};
PerApartment<ToolState> g_tool;
}  // namespace

std::shared_ptr<StorageTool> storageTool() {
    auto& t = g_tool.get().tool;
    if (!t) t = newGsfStorageTool();
    return t;
}

void setStorageTool(std::shared_ptr<StorageTool> tool) { g_tool.get().tool = std::move(tool); }

}  // namespace bau::stg
