#include "base/file_hooks.h"

#include "core/apartment.h"

namespace bau {

namespace {
struct FileHookState {
    std::function<void()> closeAll;
};
PerApartment<FileHookState> g_fileHooks;
}  // namespace

void closeAllFilesHook() noexcept {
    try {
        std::function<void()> hook = g_fileHooks->closeAll;
        if (hook) hook();
    } catch (...) {
        // A close that fails leaves the files to the end of the process;
        // the object ends either way.
    }
}

void setCloseAllFilesHook(std::function<void()> hook) { g_fileHooks->closeAll = std::move(hook); }

}  // namespace bau
