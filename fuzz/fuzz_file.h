#pragma once
// A temporary file holding one fuzz input, for readers that take a path.
// Removed when the object ends.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace bau::fuzz {

class InputFile {
public:
    InputFile(const uint8_t* data, size_t size) {
        std::string pattern = (std::filesystem::temp_directory_path() / "bauserver_fuzz_XXXXXX").string();
        const int fd = mkstemp(pattern.data());
        if (fd < 0) std::abort();
        for (size_t done = 0; done < size;) {
            const ssize_t n = write(fd, data + done, size - done);
            if (n <= 0) std::abort();
            done += size_t(n);
        }
        close(fd);
        path_ = pattern;
    }
    ~InputFile() { unlink(path_.c_str()); }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace bau::fuzz
