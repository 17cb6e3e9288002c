#include "platform/fs/path_names.h"

#include "platform/codepage/codepage.h"
#include "platform/codepage/unspellable.h"
#include "platform/fs/case_variants.h"
#include "platform/fs/posix_calls.h"

#include <algorithm>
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

// The path with the kept variants of its folders put in, and the folder
// of its last name ("" for the root). `used` collects the folders whose
// kept names were taken, to be looked at again should the path lead
// nowhere. False, with `changed` set, when a folder on the way is no
// longer as its listing found it.
bool withKeptVariants(const std::string& base, const std::vector<std::string>& parts,
                      const std::vector<std::string>& serverParts, std::string& path, std::string& folder,
                      std::vector<std::string>& used, bool& changed) {
    path = base;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        folder = path;
        std::string kept = keptCaseVariant(path, serverParts[i], parts[i], changed);
        if (changed) return false;
        path += '/';
        if (kept.empty()) {
            path += parts[i];
        } else {
            path += kept;
            used.push_back(folder);
        }
    }
    return true;
}

// Whether the whole path names something; what it is and how long is kept
// in `out`.
bool existsMeasured(const std::string& path, ResolvedPath& out, Look look = Look::whole) {
    if (look == Look::fresh) return false;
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

// Component by component: a variant other than the name as given that is
// kept for a folder as it was listed, else the exact name, else the case
// variant found by listing the folder (and kept when it is a folder).
Status walkPath(std::string cur, const std::vector<std::string>& parts, const std::vector<std::string>& serverParts,
                std::string_view serverPath, ResolvedPath& out, Look look) {
    for (std::size_t i = 0; i < parts.size(); ++i) {
        std::string candidate = cur + "/" + parts[i];
        CaseMatch match;
        const bool last = i + 1 == parts.size();
        if (last && look == Look::fresh) {
            out.os = std::move(candidate);
            return Status::Ok();
        }
        bool changed = false;
        std::string kept = keptCaseVariant(cur, serverParts[i], parts[i], changed);
        if (!kept.empty() && kept != parts[i]) {
            cur += "/" + kept;
        } else if (last ? existsMeasured(candidate, out) : sys::pathExists(candidate)) {
            cur = std::move(candidate);
        } else if (listCaseVariant(cur, serverParts[i], !last, match)) {
            cur += "/" + match.name;
        } else if (last) {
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

enum class Through { resolved, notKept, walk };

// Through the kept folder variants: the whole path, else its folder and
// the last name looked up there. `walk` when a folder on the way changed
// or the folder is not reached so.
Through resolveThroughKept(const std::string& base, const std::vector<std::string>& parts,
                           const std::vector<std::string>& serverParts, ResolvedPath& out, Look look) {
    std::string path, folder;
    std::vector<std::string> used;
    bool changed = false;
    if (!withKeptVariants(base, parts, serverParts, path, folder, used, changed)) return Through::walk;
    if (used.empty()) return Through::notKept;
    if (existsMeasured(path, out, look)) {
        out.os = std::move(path);
        out.exists = true;
        return Through::resolved;
    }
    bool isFolder = false;
    if (sys::pathExists(folder.empty() ? "/" : folder, &isFolder) && isFolder) {
        // The folder is reached; only the last name is looked for: as given,
        // else its variant.
        out.os = folder + "/" + parts.back();
        if (look == Look::fresh) return Through::resolved;
        if (used.back() == folder) {
            dropCaseVariant(folder, serverParts.back());
            if (existsMeasured(out.os, out)) {
                out.exists = true;
                return Through::resolved;
            }
        }
        CaseMatch match;
        out.exists = listCaseVariant(folder, serverParts.back(), false, match);
        if (out.exists) out.os = folder + "/" + match.name;
        return Through::resolved;
    }
    for (const auto& dir : used) lookAgainAt(dir);
    return Through::walk;
}

// A relative name in a current folder the server cannot name: its file
// would be known to the server by a "?" form, which is another folder, and
// every name made beside it (a note, a save's temporary) would land there.
Status spelledFolder(const std::string& folderOs, std::string_view serverPath) {
    if (const auto found = firstUnspellable(folderOs))
        return Status::Described(err::kBadFileName, unspellableText("Der aktuelle Ordner", folderOs, *found) +
                                                         "; \"" + std::string(serverPath) +
                                                         "\" wird dort nicht geöffnet");
    if (holdsWildcard(folderOs))
        return Status::Described(err::kBadFileName, "Der aktuelle Ordner \"" + utf8ToCp1252(folderOs) +
                                                         "\" enthält ? oder *; \"" + std::string(serverPath) +
                                                         "\" wird dort nicht geöffnet");
    return Status::Ok();
}

}  // namespace

// Two scans for one byte each, which the library does a word at a time:
// every path the server resolves passes here.
bool holdsWildcard(std::string_view name) {
    return name.find('?') != std::string_view::npos || name.find('*') != std::string_view::npos;
}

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
    if (holdsWildcard(serverPath))
        return Status::Error(err::kBadFileName, std::string(serverPath) + ": \"?\" and \"*\" are in no file name");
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
    if (!absolute)
        if (Status s = spelledFolder(base, serverPath); !s.ok()) return s;

    // A kept folder variant is taken while its folder is as listed and the
    // path through it leads somewhere (platform/fs/case_variants.h).
    beginCaseLook();
    const Through through =
        parts.empty() ? Through::notKept : resolveThroughKept(base, parts, serverParts, out, look);
    if (through == Through::resolved) return Status::Ok();
    if (through == Through::walk) return walkPath(base, parts, serverParts, serverPath, out, look);
    std::string exact = base;
    for (const auto& part : parts) exact += "/" + part;
    if (exact.empty()) exact.push_back('/');
    if (existsMeasured(exact, out, look)) {
        out.os = exact;
        out.exists = true;
        return Status::Ok();
    }
    bool isFolder = false;
    if (look == Look::fresh && sys::pathExists(folderOf(exact), &isFolder) && isFolder) {
        out.os = exact;
        return Status::Ok();
    }
    return walkPath(base, parts, serverParts, serverPath, out, look);
}

}  // namespace bau
