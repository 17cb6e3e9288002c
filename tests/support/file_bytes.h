#pragma once
// A file's bytes read and put directly, not through the layer under test:
// what a save left, and the old content laid down before it.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace bau::test {

inline std::string bytesOf(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void putBytes(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace bau::test
