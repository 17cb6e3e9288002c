#pragma once
// One temporary folder per benchmark run, removed when the run ends, and
// folders in it of many small files.

#include "platform/fs/file_system.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace bau::bench {

struct BenchFolder {
    std::filesystem::path path;
    BenchFolder() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "bauserver-bench-XXXXXX").string();
        if (::mkdtemp(tmpl.data()) == nullptr) std::abort();
        path = tmpl;
    }
    ~BenchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;
    std::string at(const std::string& name) const { return (path / name).string(); }
};

// Puts `content` as the whole of the file at `path` (created when missing):
// the unsorted start of each round of a sort benchmark.
inline void refill(const std::string& path, const std::string& content) {
    std::unique_ptr<File> f;
    (void)fileSystem().open(path, OpenMode{Access::readWrite, true, Share::denyNone}, f);
    (void)f->truncate(0);
    (void)f->writeAt(0, content);
}

inline BenchFolder& folder() {
    static BenchFolder f;
    return f;
}

// The folder `name`<neighbours> in the run's folder, holding `neighbours`
// small files ("F<i>.PLV"), made at the first call; its server path, with
// "/" at the end.
inline std::string folderWith(const std::string& name, int64_t neighbours) {
    const std::filesystem::path dir = folder().path / (name + std::to_string(neighbours));
    if (!std::filesystem::exists(dir)) {
        std::filesystem::create_directory(dir);
        for (int64_t i = 0; i < neighbours; ++i) std::ofstream(dir / ("F" + std::to_string(i) + ".PLV")) << "x";
    }
    return dir.string() + "/";
}

}  // namespace bau::bench
