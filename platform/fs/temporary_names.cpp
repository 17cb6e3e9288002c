#include "platform/fs/temporary_names.h"

#include "platform/fs/posix_calls.h"

#include <chrono>
#include <vector>

namespace bau {

std::string unpredictableTag() {
    unsigned char bytes[kTemporaryTagLength / 2] = {};
    if (!sys::randomBytes(reinterpret_cast<char*>(bytes), sizeof bytes).ok()) {
        // No random source: the clock still keeps the name from being known
        // beforehand, and the exclusive create keeps it safe regardless.
        auto now = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        for (auto& b : bytes) {
            b = static_cast<unsigned char>(now);
            now >>= 8;
        }
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string tag;
    for (unsigned char b : bytes) {
        tag += kHex[b >> 4];
        tag += kHex[b & 15];
    }
    return tag;
}

void removeStaleTemporaries(const std::string& osPath, std::string_view marker) {
    const std::size_t slash = osPath.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : osPath.substr(0, slash);
    const std::string prefix = osPath.substr(slash == std::string::npos ? 0 : slash + 1) + std::string(marker);
    std::vector<sys::RawEntry> entries;
    if (!sys::readDir(folder, entries, false).ok()) return;
    for (const auto& e : entries) {
        if (e.name.size() != prefix.size() + kTemporaryTagLength || e.name.compare(0, prefix.size(), prefix) != 0)
            continue;
        if (e.name.find_first_not_of("0123456789abcdef", prefix.size()) != std::string::npos) continue;
        (void)sys::removeIfRegularFile(folder + "/" + e.name);
    }
}

}  // namespace bau
