#include "platform/storage/compound_file.h"

#include "core/apartment.h"

namespace bau::stg {

int32_t storageErrorOf(const Status& refusal, bool writing) {
    switch (refusal.code) {
        case 0: return 0;
        case err::kFileNotFound: return kFileNotFound;
        case err::kPathNotFound:
        case err::kBadFileNumber: return kPathNotFound;  // a name too long
        case err::kTooManyFiles: return kTooManyOpenFiles;
        // A link, a second name, anything but a regular file, a file or
        // folder the user may not write.
        case err::kPathFileAccess: return kAccessDenied;
        case err::kOutOfMemory: return kInsufficientMemory;
        case err::kPermissionDenied: return kShareViolation;  // held by another opener
        case err::kFileExists: return kFileAlreadyExists;
        case err::kDiskFull: return kMediumFull;
        case err::kBadFileName: return kInvalidName;  // "?" or "*", or a folder Windows-1252 cannot spell
        case err::kDeviceIo:
        case err::kDiskNotReady:
        case err::kDeviceUnavailable:
        case err::kInputPastEnd: return writing ? kWriteFault : kReadFault;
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
