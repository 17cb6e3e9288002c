#pragma once
// Every sync the system makes in this apartment while one lives
// (sys::setSyncWitness: the file layer's, a store's, the settings'), by
// what was synced: a file's bytes or a folder's names, each named for a
// failure's message.

#include "platform/fs/posix_calls.h"

#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace bau::test {

class SyncsHeard {
public:
    SyncsHeard() {
        sys::setSyncWitness([this](int fd) {
            struct stat st {};
            const bool folder = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
            std::error_code ec;
            const auto named = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
            (folder ? folders_ : files_).push_back(ec ? std::string("?") : named.string());
        });
    }
    ~SyncsHeard() { sys::setSyncWitness(nullptr); }
    SyncsHeard(const SyncsHeard&) = delete;
    SyncsHeard& operator=(const SyncsHeard&) = delete;

    const std::vector<std::string>& files() const { return files_; }
    const std::vector<std::string>& folders() const { return folders_; }
    std::size_t count() const { return files_.size() + folders_.size(); }
    void clear() {
        files_.clear();
        folders_.clear();
    }
    // What was synced, for a failure's message.
    std::string list() const {
        std::string out;
        for (const auto& f : files_) out += "file " + f + "; ";
        for (const auto& f : folders_) out += "folder " + f + "; ";
        return out;
    }

private:
    std::vector<std::string> files_, folders_;
};

}  // namespace bau::test
