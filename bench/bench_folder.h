#pragma once
// One temporary folder per benchmark run, removed when the run ends.

#include <cstdlib>
#include <filesystem>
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

inline BenchFolder& folder() {
    static BenchFolder f;
    return f;
}

}  // namespace bau::bench
