#include "platform/fs/file_system.h"

#include "core/apartment.h"
#include "platform/fs/posix_file_system.h"

namespace bau {

namespace {
// The apartment's file system; the real one is built on first use, so each
// apartment has its own current folder.
struct FileSystemState {
    std::shared_ptr<FileSystem> fs;
};
PerApartment<FileSystemState> g_fileSystem;
}  // namespace

std::shared_ptr<FileSystem> currentFileSystem() {
    auto& state = g_fileSystem.get();
    if (!state.fs) state.fs = std::make_shared<PosixFileSystem>();
    return state.fs;
}

FileSystem& fileSystem() { return *currentFileSystem(); }

void setFileSystem(std::shared_ptr<FileSystem> fs) { g_fileSystem->fs = std::move(fs); }

}  // namespace bau
