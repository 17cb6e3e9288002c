#include "platform/fs/path_names.h"

#include "platform/codepage/codepage.h"
#include "platform/fs/posix_calls.h"

#include <algorithm>
#include <vector>

namespace bau {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upperCp1252(static_cast<unsigned char>(a[i])) != upperCp1252(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool matchesWildcard(std::string_view name, std::string_view pattern) {
    if (pattern == "*.*") return true;
    auto same = [](char a, char b) {
        return upperCp1252(static_cast<unsigned char>(a)) == upperCp1252(static_cast<unsigned char>(b));
    };
    // Greedy match with one remembered star to fall back to.
    std::size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || (pattern[p] != '*' && same(pattern[p], name[n])))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

std::string folderOf(const std::string& osPath) {
    std::size_t slash = osPath.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return osPath.substr(0, slash);
}

std::string nameOf(const std::string& osPath) {
    std::size_t slash = osPath.find_last_of('/');
    return slash == std::string::npos ? osPath : osPath.substr(slash + 1);
}

namespace {

std::vector<std::string> splitComponents(std::string_view serverPath) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : serverPath) {
        if (c == '/' || c == '\\') {
            if (!part.empty()) parts.push_back(std::move(part));
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) parts.push_back(std::move(part));
    return parts;
}

// "a/b/.." → "a"; the root stays the root. `cur` has no trailing "/" ("" is the root).
std::string parentOf(const std::string& cur) {
    std::size_t slash = cur.find_last_of('/');
    return slash == std::string::npos ? std::string() : cur.substr(0, slash);
}

// The entry of folder `dirOs` whose name equals `name` but for letter case.
// Names the code page cannot hold are passed over; of several variants the
// lowest name wins, so every opener picks the same file.
bool findCaseVariant(const std::string& dirOs, const std::string& name, std::string& match) {
    std::vector<sys::RawEntry> entries;
    if (!sys::readDir(dirOs.empty() ? "/" : dirOs, entries, false).ok()) return false;
    bool found = false;
    for (const auto& e : entries) {
        std::string cp = utf8ToCp1252(e.name);
        if (cp1252ToUtf8(cp) != e.name || !equalsIgnoringCase(cp, name)) continue;
        if (!found || e.name < match) match = e.name;
        found = true;
    }
    return found;
}

}  // namespace

std::string lastComponent(std::string_view serverPath) {
    auto parts = splitComponents(serverPath);
    return parts.empty() ? std::string() : parts.back();
}

Status resolvePath(const std::string& cwdOs, std::string_view serverPath, ResolvedPath& out) {
    out = {};
    if (serverPath.empty()) return Status::Error(err::kPathFileAccess, "empty path");
    if (serverPath.find('\0') != std::string_view::npos)
        return Status::Error(err::kBadFileNumber, "path holds a NUL character");
    bool absolute = serverPath[0] == '/' || serverPath[0] == '\\';
    std::string base = absolute ? std::string() : cwdOs;
    while (!base.empty() && base.back() == '/') base.pop_back();

    // Parts as UTF-8 with "." and ".." taken out lexically, as Windows does.
    std::vector<std::string> parts;
    std::vector<std::string> serverParts;
    for (auto& part : splitComponents(serverPath)) {
        if (part == ".") continue;
        if (part == "..") {
            if (!parts.empty()) {
                parts.pop_back();
                serverParts.pop_back();
            } else {
                base = parentOf(base);
            }
            continue;
        }
        parts.push_back(cp1252ToUtf8(part));
        serverParts.push_back(std::move(part));
    }

    std::string exact = base;
    for (const auto& part : parts) exact += "/" + part;
    if (exact.empty()) exact.push_back('/');
    if (sys::pathExists(exact)) {
        out.os = exact;
        out.exists = true;
        return Status::Ok();
    }

    std::string cur = base;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        std::string candidate = cur + "/" + parts[i];
        std::string match;
        if (sys::pathExists(candidate)) {
            cur = std::move(candidate);
        } else if (findCaseVariant(cur, serverParts[i], match)) {
            cur += "/" + match;
        } else if (i + 1 == parts.size()) {
            out.os = std::move(candidate);
            return Status::Ok();
        } else {
            return Status::Error(err::kPathNotFound, std::string(serverPath) + ": folder not found");
        }
    }
    out.os = cur.empty() ? "/" : cur;
    out.exists = true;
    return Status::Ok();
}

}  // namespace bau
