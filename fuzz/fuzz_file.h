#pragma once
// A temporary file holding one fuzz input, for readers that take a path,
// and a temporary folder for a whole run; each removed when it ends.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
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

// One folder for the whole run (files of the server's own formats that an
// input is read into), removed at the run's end.
struct RunFolder {
    std::filesystem::path path;
    RunFolder() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "bauserver-fuzz-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();
        path = tmpl;
    }
    ~RunFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;
};

inline RunFolder& runFolder() {
    static RunFolder f;
    return f;
}

// The run's folder made the server's home as well, for readers that find
// their files (and leave their notes) below BAUSERVER_HOME.
inline const std::filesystem::path& homeRunFolder() {
    static const bool home = ::setenv("BAUSERVER_HOME", runFolder().path.c_str(), 1) == 0;
    (void)home;
    return runFolder().path;
}

// A file given exactly these bytes, made or cut to them.
inline void writeFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// An input of a data file and the side file beside it: one byte for the
// way it is read (its lowest bit), four for the file's length n (little-
// endian, cut to what there is), the file's n bytes, and the side file.
struct FileAndSide {
    bool firstWay = false;
    std::string_view file, side;
};
inline bool splitFileAndSide(const uint8_t* data, size_t size, FileAndSide& out) {
    if (size < 5) return false;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const size_t n = std::min<size_t>(uint32_t(data[1]) | uint32_t(data[2]) << 8 | uint32_t(data[3]) << 16 |
                                          uint32_t(data[4]) << 24,
                                      size - 5);
    out = {(data[0] & 1) == 0, bytes.substr(5, n), bytes.substr(5 + n)};
    return true;
}

// A broken invariant ends the run as a crash would, for the fuzzer to keep.
inline void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace bau::fuzz
