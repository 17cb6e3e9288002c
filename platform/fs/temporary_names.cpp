#include "platform/fs/temporary_names.h"

#include "core/apartment.h"
#include "platform/codepage/codepage.h"
#include "platform/codepage/unspellable.h"
#include "platform/fs/file_system.h"
#include "platform/fs/posix_calls.h"
#include "platform/fs/share_modes.h"

#include <array>
#include <chrono>
#include <unordered_map>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <xxhash.h>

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
    const std::size_t name = slash == std::string::npos ? 0 : slash + 1;
    const std::string whole = temporaryBeside(osPath, marker, std::string(kTemporaryTagLength, '0'));
    const std::string prefix = whole.substr(name, whole.size() - name - kTemporaryTagLength);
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

constexpr std::string_view kMaking = ".~N.";
constexpr std::string_view kBeside = ".neu";
constexpr std::string_view kListMark = ".~";
constexpr std::string_view kListEnd = ".TMP";
// Where a name is cut: "~" and a digest of 16 hexadecimal digits.
constexpr std::size_t kDigestLength = 16;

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

// Bytes of one Windows-1252 character in UTF-8.
std::size_t utf8Width(char c) {
    const char32_t cp = cp1252ToUnicode(static_cast<unsigned char>(c));
    return cp < 0x80 ? 1 : cp < 0x800 ? 2 : 3;
}

std::size_t utf8Length(std::string_view text) {
    std::size_t n = 0;
    for (char c : text) n += utf8Width(c);
    return n;
}

std::string hexDigits(uint64_t value, std::size_t digits) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out(digits, '0');
    for (std::size_t i = digits; i-- > 0; value >>= 4) out[i] = kHex[value & 15];
    return out;
}

// The folders this apartment cleaned, and when.
struct FolderClean {
    std::chrono::steady_clock::time_point at;
    bool litter = false;
};
struct Cleans {
    std::unordered_map<std::string, FolderClean> folders;
};
PerApartment<Cleans> gCleans;
// Beyond this many folders, all are forgotten (and cleaned again).
constexpr std::size_t kMostFolders = 1024;

// A file being made whose maker died between its link and its unlink: the
// temporary name `entry` (open as `fd`, `opened`) goes when the name it was
// made for, in the folder, is the same file and nobody holds the file. The
// test takes no lock, so no user's open of the file is refused meanwhile;
// the file itself is never touched. (Rare: the names are compared only for
// a temporary with a second name.)
void removeSecondName(const std::string& osFolder, const std::vector<sys::RawEntry>& entries,
                      const sys::RawEntry& entry, std::string_view name, int fd, const struct stat& opened) {
    for (const auto& other : entries) {
        if (&other == &entry) continue;
        const auto otherName = cp1252Form(other.name);
        if (!otherName || !isMakingOf(name, *otherName)) continue;
        struct stat made {}, temporary {};
        if (!sys::linkStatPath(osFolder + "/" + other.name, made).ok() || !S_ISREG(made.st_mode) ||
            made.st_dev != opened.st_dev || made.st_ino != opened.st_ino)
            continue;
        bool free = false;
        if (sys::lockIsFree(fd, F_WRLCK, share::kReader, share::kDenyWrite - share::kReader + 1, free).ok() && free &&
            sys::linkStatPath(osFolder + "/" + entry.name, temporary).ok() && temporary.st_dev == opened.st_dev &&
            temporary.st_ino == opened.st_ino)
            (void)sys::removeFile(osFolder + "/" + entry.name);
        return;
    }
}

// Whether nobody holds the file open as `fd` (`opened` its status) and
// `path` still names it: one attempt at a lock over its share-mode
// markers, which fails at once while anyone holds it, and which a maker
// that comes now finds taken (it makes another file). The lock stays until
// the file is closed.
bool heldByNobody(int fd, const std::string& path, const struct stat& opened) {
    bool free = false;
    struct stat named {};
    return share::lockWithin(fd, F_WRLCK, share::kReader, share::kDenyWrite - share::kReader + 1,
                             std::chrono::milliseconds(0), free)
               .ok() &&
           free && sys::linkStatPath(path, named).ok() && named.st_dev == opened.st_dev &&
           named.st_ino == opened.st_ino;
}

// Any owner, for removeIfUnheld.
constexpr uid_t kAnyOwner = uid_t(-1);

// Removes the regular file at `path` where it has one name, `owner` owns
// it (unless kAnyOwner) and nobody holds it, under the lock that shows it,
// after `first`. A file of two names goes to `twoNames` instead; a link, a
// folder or anything else stays as it is.
void removeIfUnheld(const std::string& path, uid_t owner = kAnyOwner,
                    const std::function<void(const struct stat&)>& first = {},
                    const std::function<void(int, const struct stat&)>& twoNames = {}) {
    int fd = -1;
    if (!sys::openFile(path, O_RDWR | O_NOFOLLOW | O_NONBLOCK, fd).ok()) return;
    struct stat opened {};
    if (sys::statFd(fd, opened).ok() && S_ISREG(opened.st_mode) && (owner == kAnyOwner || opened.st_uid == owner)) {
        if (opened.st_nlink == 2 && twoNames) twoNames(fd, opened);
        if (opened.st_nlink == 1 && heldByNobody(fd, path, opened)) {
            if (first) first(opened);
            (void)sys::removeFile(path);
        }
    }
    sys::releaseAndCloseQuietly(fd, sys::thisProcess());
}

// The note a print list's sort leaves beside the list while it runs (at
// either of its names), which a program killed in the sort leaves behind.
const std::array<std::string, 2>& listNoteSuffixes() {
    static const std::array<std::string, 2> suffixes{std::string(kRecordNoteSuffix),
                                                     secondCompanionSuffix(kRecordNoteSuffix)};
    return suffixes;
}

// A dead list's notes go before the list (`list` its status), by the same
// rule: a clean-up cut short between the two leaves the list, which the
// next one takes along with whatever note is left. Only the list's maker
// writes its notes: a file of another owner there is no note of the list
// but a user's, and stays.
void removeListNotes(const std::string& osFolder, std::string_view name, const struct stat& list) {
    for (const std::string& suffix : listNoteSuffixes())
        removeIfUnheld(osFolder + "/" + cp1252ToUtf8(derivedName("", name, suffix)), list.st_uid);
}

// A list's note whose list is gone: left by a removal of the list killed
// before its note went (or by a clean-up that took the list alone). Known
// by its name, which names the list, where that fits (a note whose name
// had to be cut goes only with its list); with no list to show whose note
// it is, it goes only with the clean-ups of its owner's programs.
bool isNoteOfGoneList(const std::string& osFolder, std::string_view name) {
    for (const std::string& suffix : listNoteSuffixes()) {
        if (name.size() <= suffix.size() || !name.ends_with(suffix)) continue;
        const std::string_view list = name.substr(0, name.size() - suffix.size());
        struct stat st {};
        return isListName(list) &&
               sys::linkStatPath(osFolder + "/" + cp1252ToUtf8(list), st).code == err::kFileNotFound;
    }
    return false;
}

}  // namespace

std::string derivedName(std::string_view before, std::string_view name, std::string_view after) {
    const std::size_t around = utf8Length(before) + utf8Length(after);
    std::string out(before);
    if (around + utf8Length(name) <= kLongestName) {
        out += name;
    } else {
        const std::size_t room =
            kLongestName > around + 1 + kDigestLength ? kLongestName - around - 1 - kDigestLength : 0;
        std::size_t cut = 0;
        for (std::size_t used = 0; cut < name.size() && used + utf8Width(name[cut]) <= room; ++cut)
            used += utf8Width(name[cut]);
        const std::string capitals = upperCp1252(name);
        out += name.substr(0, cut);
        out += '~';
        out += hexDigits(XXH3_64bits(capitals.data(), capitals.size()), kDigestLength);
    }
    out += after;
    return out;
}

std::string temporaryBeside(const std::string& osPath, std::string_view marker, std::string_view tag) {
    const std::size_t slash = osPath.rfind('/');
    const std::size_t name = slash == std::string::npos ? 0 : slash + 1;
    const std::string after = std::string(marker) + std::string(tag);
    if (osPath.size() - name + after.size() <= kLongestName) return osPath + after;
    return osPath.substr(0, name) +
           cp1252ToUtf8(derivedName("", utf8ToCp1252(osPath.substr(name)), utf8ToCp1252(after)));
}

std::string derivedPath(std::string_view path, std::string_view after) {
    const std::size_t slash = path.find_last_of("/\\");
    const std::size_t name = slash == std::string_view::npos ? 0 : slash + 1;
    return std::string(path.substr(0, name)) + derivedName("", path.substr(name), after);
}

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
        // The server names its temporaries in Windows-1252: a name it cannot
        // spell is a user's, whatever its "?" form would look like.
        const auto spelt = cp1252Form(e.name);
        if (!spelt) continue;
        const std::string& name = *spelt;
        const std::string path = osFolder + "/" + e.name;
        if (ours(name)) {
            const auto notesFirst = [&](const struct stat& list) {
                if (isListName(name)) removeListNotes(osFolder, name, list);
            };
            removeIfUnheld(path, kAnyOwner, notesFirst, [&](int fd, const struct stat& opened) {
                if (isMakingName(name)) removeSecondName(osFolder, entries, e, name, fd, opened);
            });
        } else if (isNoteOfGoneList(osFolder, name)) {
            removeIfUnheld(path, sys::processUser());
        }
    }
}

void removeDeadTemporaries(const std::string& osFolder) {
    auto& folders = gCleans->folders;
    const auto now = std::chrono::steady_clock::now();
    auto found = folders.find(osFolder);
    if (found != folders.end() && !found->second.litter && now - found->second.at < kCleanAgainAfter) return;
    if (found == folders.end() && folders.size() >= kMostFolders) folders.clear();
    // Noted before the listing: litter met while it runs counts for the next.
    folders[osFolder] = FolderClean{now, false};
    removeUnheldTemporaries(osFolder, isHeldTemporaryName);
}

void noteLitter(const std::string& osFolder) {
    auto& folders = gCleans->folders;
    auto found = folders.find(osFolder);
    if (found != folders.end()) found->second.litter = true;
}

bool isHeldTemporaryName(std::string_view name) {
    return isMakingName(name) || isCopyTemporaryName(name) || isBesideName(name) || isListName(name);
}

bool isHeldTemporaryOs(std::string_view osName) {
    // Every held temporary has "~" in its name but the one written beside.
    const bool beside = osName.size() > kBeside.size() + kTemporaryTagLength &&
                        osName.substr(osName.size() - kTemporaryTagLength - kBeside.size(), kBeside.size()) == kBeside;
    if (!beside && osName.find('~') == std::string_view::npos) return false;
    const auto spelt = cp1252Form(osName);
    return spelt && isHeldTemporaryName(*spelt);
}

std::string makingName(std::string_view targetName, std::string_view tag) {
    return cp1252ToUtf8(derivedName(kMaking, utf8ToCp1252(targetName), "." + std::string(tag)));
}

bool isMakingName(std::string_view name) {
    return name.size() > kMaking.size() + 1 + kTemporaryTagLength &&
           sameLetters(name.substr(0, kMaking.size()), kMaking) && name[name.size() - kTemporaryTagLength - 1] == '.' &&
           isHexTag(name.substr(name.size() - kTemporaryTagLength));
}

bool isMakingOf(std::string_view name, std::string_view targetName) {
    std::string prefix = derivedName(kMaking, targetName, "." + std::string(kTemporaryTagLength, '0'));
    prefix.resize(prefix.size() - kTemporaryTagLength);
    return isTaggedName(name, prefix, "");
}

std::string copyTemporaryName(std::string_view targetName) {
    return cp1252ToUtf8(
        derivedName(".~", utf8ToCp1252(targetName), "." + sys::processTag() + "-" + unpredictableTag()));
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

std::string besideName(std::string_view target, std::string_view tag) {
    return derivedPath(target, std::string(kBeside) + std::string(tag));
}

bool isBesideName(std::string_view name) {
    return name.size() > kBeside.size() + kTemporaryTagLength &&
           name.substr(name.size() - kTemporaryTagLength - kBeside.size(), kBeside.size()) == kBeside &&
           isHexTag(name.substr(name.size() - kTemporaryTagLength));
}

std::string listName(std::string_view projectPath, std::string_view tag) {
    return derivedPath(projectPath, std::string(kListMark) + std::string(tag) + std::string(kListEnd));
}

bool isListName(std::string_view name) {
    const std::size_t own = kListMark.size() + kTemporaryTagLength + kListEnd.size();
    return name.size() >= own && isTaggedName(name.substr(name.size() - own), kListMark, kListEnd);
}

}  // namespace bau
