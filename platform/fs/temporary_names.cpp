#include "platform/fs/temporary_names.h"

#include "platform/codepage/codepage.h"
#include "platform/fs/posix_calls.h"
#include "platform/fs/share_modes.h"

#include <chrono>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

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

namespace {

bool isHexTag(std::string_view text) {
    return text.size() == kTemporaryTagLength && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

bool isNumber(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

bool sameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upperCp1252(static_cast<unsigned char>(a[i])) != upperCp1252(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

bool isTaggedName(std::string_view name, std::string_view prefix, std::string_view suffix) {
    if (name.size() != prefix.size() + kTemporaryTagLength + suffix.size()) return false;
    return sameLetters(name.substr(0, prefix.size()), prefix) &&
           isHexTag(name.substr(prefix.size(), kTemporaryTagLength)) &&
           name.substr(prefix.size() + kTemporaryTagLength) == suffix;
}

void removeUnheldTemporaries(const std::string& osFolder, const std::function<bool(std::string_view)>& ours) {
    std::vector<sys::RawEntry> entries;
    if (!sys::readDir(osFolder, entries, false).ok()) return;
    for (const auto& e : entries) {
        if (!ours(utf8ToCp1252(e.name))) continue;
        const std::string path = osFolder + "/" + e.name;
        int fd = -1;
        if (!sys::openFile(path, O_RDWR | O_NOFOLLOW | O_NONBLOCK, fd).ok()) continue;
        struct stat opened {}, named {};
        bool free = false;
        // The lock conflicts with every holder's markers, and a maker that
        // comes now finds its claim refused: it makes another file.
        if (sys::statFd(fd, opened).ok() && S_ISREG(opened.st_mode) && opened.st_nlink == 1 &&
            share::lockWithin(fd, F_WRLCK, share::kReader, share::kDenyWrite - share::kReader + 1,
                              std::chrono::milliseconds(0), free)
                .ok() &&
            free && sys::linkStatPath(path, named).ok() && named.st_dev == opened.st_dev &&
            named.st_ino == opened.st_ino)
            (void)sys::removeFile(path);
        sys::closeQuietly(fd);
    }
}

std::string copyTemporaryName(std::string_view targetName) {
    return ".~" + std::string(targetName) + "." + sys::processTag() + "-" + unpredictableTag();
}

bool isCopyTemporaryName(std::string_view name) {
    // ".~" <name> "." <process> "-" <thread> "-" <tag>
    if (name.size() < 2 + kTemporaryTagLength || name.substr(0, 2) != ".~") return false;
    const std::size_t tag = name.size() - kTemporaryTagLength;
    if (!isHexTag(name.substr(tag)) || name[tag - 1] != '-') return false;
    const std::size_t thread = name.rfind('-', tag - 2);
    if (thread == std::string_view::npos || !isNumber(name.substr(thread + 1, tag - 2 - thread))) return false;
    const std::size_t process = name.rfind('.', thread);
    return process != std::string_view::npos && process >= 2 && isNumber(name.substr(process + 1, thread - process - 1));
}

}  // namespace bau
