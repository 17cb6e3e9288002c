#include "platform/fs/path_names.h"

#include "core/apartment.h"
#include "platform/codepage/codepage.h"
#include "platform/fs/posix_calls.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include <sys/stat.h>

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

struct CaseMatch {
    std::string name;  // as on disk
    bool isFolder = false;
};

// The entry of folder `dirOs` whose name equals `name` but for letter case.
// Names the code page cannot hold are passed over; of several variants the
// lowest name wins, so every opener picks the same file.
bool findCaseVariant(const std::string& dirOs, const std::string& name, CaseMatch& match) {
    std::vector<sys::RawEntry> entries;
    if (!sys::readDir(dirOs.empty() ? "/" : dirOs, entries, false).ok()) return false;
    bool found = false;
    for (auto& e : entries) {
        std::string cp = utf8ToCp1252(e.name);
        if (cp1252ToUtf8(cp) != e.name || !equalsIgnoringCase(cp, name)) continue;
        if (!found || e.name < match.name) match = CaseMatch{std::move(e.name), e.isFolder};
        found = true;
    }
    return found;
}

// The case variants of folders the apartment found by listing their parent,
// by parent folder (UTF-8) and upper-cased server name. A folder such as a
// user's home or a share's top level may hold thousands of entries; it is
// listed once, and again only when a path through the kept name no longer
// leads anywhere (the folder was renamed or removed by another program).
// Files are not kept: their names come and go with every save.
struct CaseVariants {
    static constexpr std::size_t kMost = 4096;
    std::unordered_map<std::string, std::string> names;
};

PerApartment<CaseVariants> gCaseVariants;

std::string variantKey(const std::string& dirOs, const std::string& serverName) {
    return dirOs + '/' + upperCp1252(serverName);
}

void keepVariant(const std::string& dirOs, const std::string& serverName, const std::string& diskName) {
    auto& names = gCaseVariants->names;
    if (names.size() >= CaseVariants::kMost) names.clear();
    names[variantKey(dirOs, serverName)] = diskName;
}

// The path with the kept variants of its folders put in, and the folder
// of its last name ("" for the root); false when no kept variant applies.
// `used` collects the keys taken, to be dropped should the path lead
// nowhere.
bool withKeptVariants(const std::string& base, const std::vector<std::string>& parts,
                      const std::vector<std::string>& serverParts, std::string& path, std::string& folder,
                      std::vector<std::string>& used) {
    const auto& names = gCaseVariants->names;
    if (names.empty()) return false;
    path = base;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        folder = path;
        std::string key = variantKey(path, serverParts[i]);
        auto kept = names.find(key);
        path += '/';
        if (kept == names.end()) {
            path += parts[i];
        } else {
            path += kept->second;
            used.push_back(std::move(key));
        }
    }
    return !used.empty();
}

// Whether the whole path names something; what it is and how long is kept
// in `out`.
bool existsMeasured(const std::string& path, ResolvedPath& out, Look look = Look::whole) {
    if (look == Look::none) {
        out.unlooked = true;
        return true;
    }
    struct stat st {};
    if (!sys::statPath(path, st, sys::Subject::file).ok()) return false;
    out.measured = true;
    out.folder = S_ISDIR(st.st_mode);
    out.size = int64_t(st.st_size);
    return true;
}

// Component by component: the exact name, else the case variant found by
// listing the folder (and kept when it is a folder).
Status walkPath(std::string cur, const std::vector<std::string>& parts, const std::vector<std::string>& serverParts,
                std::string_view serverPath, ResolvedPath& out) {
    for (std::size_t i = 0; i < parts.size(); ++i) {
        std::string candidate = cur + "/" + parts[i];
        CaseMatch match;
        const bool last = i + 1 == parts.size();
        if (last ? existsMeasured(candidate, out) : sys::pathExists(candidate)) {
            cur = std::move(candidate);
        } else if (findCaseVariant(cur, serverParts[i], match)) {
            // A name with a further name after it can only be a folder.
            if (match.isFolder || i + 1 < parts.size()) keepVariant(cur, serverParts[i], match.name);
            cur += "/" + match.name;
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

// Through the kept folder variants: the whole path, else its folder and
// the last name looked up there. False when the folder is not reached so.
bool resolveThroughKept(const std::string& base, const std::vector<std::string>& parts,
                        const std::vector<std::string>& serverParts, ResolvedPath& out, Look look) {
    std::string path, folder;
    std::vector<std::string> used;
    if (!withKeptVariants(base, parts, serverParts, path, folder, used)) return false;
    if (existsMeasured(path, out, look)) {
        out.os = std::move(path);
        out.exists = true;
        return true;
    }
    auto& names = gCaseVariants->names;
    bool isFolder = false;
    if (sys::pathExists(folder.empty() ? "/" : folder, &isFolder) && isFolder) {
        // The folder is reached; only the last name is looked for: as given,
        // else its variant.
        out.os = folder + "/" + parts.back();
        if (names.erase(variantKey(folder, serverParts.back())) > 0 && existsMeasured(out.os, out)) {
            out.exists = true;
            return true;
        }
        CaseMatch match;
        out.exists = findCaseVariant(folder, serverParts.back(), match);
        if (out.exists) {
            if (match.isFolder) keepVariant(folder, serverParts.back(), match.name);
            out.os = folder + "/" + match.name;
        }
        return true;
    }
    for (const auto& key : used) names.erase(key);
    return false;
}

}  // namespace

std::string lastComponent(std::string_view serverPath) {
    auto parts = splitComponents(serverPath);
    return parts.empty() ? std::string() : parts.back();
}

Status resolvePath(const std::string& cwdOs, std::string_view serverPath, ResolvedPath& out, Look look) {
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

    // A kept folder variant is taken while the path through it leads
    // somewhere, even should an exact name have appeared beside it since.
    if (!parts.empty() && resolveThroughKept(base, parts, serverParts, out, look)) return Status::Ok();
    std::string exact = base;
    for (const auto& part : parts) exact += "/" + part;
    if (exact.empty()) exact.push_back('/');
    if (existsMeasured(exact, out, look)) {
        out.os = exact;
        out.exists = true;
        return Status::Ok();
    }
    return walkPath(base, parts, serverParts, serverPath, out);
}

}  // namespace bau
