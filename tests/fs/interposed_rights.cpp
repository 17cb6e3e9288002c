/*
 * Puts a layer over calls for file owners, descriptors, attributes, writes and the user database.
 * Each wrapper first consults process-wide state that a test sets through rightsCalls() or
 * groupList(), and either answers from it or hands the call to the next definition, found by dlsym
 * once and kept in a static. The pwrite wrapper refuses nothing: it lets look() record the file in
 * notesSeen() and then writes.
 */
#include "tests/fs/interposed_rights.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstring>

#include <acl/libacl.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/acl.h>
#include <sys/types.h>
#include <unistd.h>

namespace bau::test::interposed {

RightsCalls& rightsCalls() {
    static RightsCalls now;
    return now;
}

std::vector<NoteLook>& notesSeen() {
    static std::vector<NoteLook> seen;
    return seen;
}

std::vector<Listed>& groupList() {
    static std::vector<Listed> listed;
    return listed;
}

std::string listText(int fd) {
    acl_t list = ::acl_get_fd(fd);
    // A list that can't be read comes back as text with the error's wording, so a comparison in a
    // test shows the reason.
    if (list == nullptr) return "(none: " + std::string(std::strerror(errno)) + ")";
    char* text = ::acl_to_any_text(list, nullptr, ',', TEXT_NUMERIC_IDS);
    std::string out = text != nullptr ? text : "";
    ::acl_free(text);
    ::acl_free(list);
    return out;
}

namespace {

template <class Function>
Function next(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// Whether this call is to fail: errno set then.
bool fails(Failing& f) {
    if (f.times == 0) return false;
    // A negative count is left alone and so never runs out. With times = 1 the first call fails
    // and leaves 0, and the second goes through.
    if (f.times > 0) --f.times;
    errno = f.error;
    return true;
}

bool endsWith(const std::string& text, const char* end) {
    const std::size_t n = std::strlen(end);
    return text.size() >= n && text.compare(text.size() - n, n, end) == 0;
}

void look(int fd) {
    if (!rightsCalls().watchNotes) return;
    // The lookups below may change errno, which the writer's code must not notice, so it is put
    // back at the end.
    const int saved = errno;
    char path[4096];
    // readlink adds no terminator, so the string is built from the length it returns.
    const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path - 1);
    const std::string name = n > 0 ? std::string(path, std::size_t(n)) : std::string();
    auto& seen = notesSeen();
    // Keyed by path: later writes to a name already recorded add nothing, even if the file there
    // is a new one.
    if ((endsWith(name, ".shift") || endsWith(name, ".chain")) &&
        std::none_of(seen.begin(), seen.end(), [&](const NoteLook& l) { return l.name == name; })) {
        NoteLook l;
        l.name = name;
        (void)::fstat(fd, &l.st);
        l.list = listText(fd);
        seen.push_back(l);
    }
    errno = saved;
}

}  // namespace

}  // namespace bau::test::interposed

using bau::test::interposed::next;
using bau::test::interposed::rightsCalls;

extern "C" int fchown(int fd, uid_t owner, gid_t group) noexcept {
    if (bau::test::interposed::fails(rightsCalls().changeOwner)) return -1;
    static const auto real = next<int (*)(int, uid_t, gid_t)>("fchown");
    return real(fd, owner, group);
}

namespace {
// The argument as the C library's own fcntl takes it: one word, whatever the command.
int fcntlVia(int fd, int cmd, void* arg) {
    if (cmd == F_DUPFD_CLOEXEC && bau::test::interposed::fails(rightsCalls().duplicate)) return -1;
    // A C library without fcntl64 gives null here, and plain fcntl takes the call.
    static const auto real = next<int (*)(int, int, ...)>("fcntl64");
    static const auto plain = next<int (*)(int, int, ...)>("fcntl");
    return real != nullptr ? real(fd, cmd, arg) : plain(fd, cmd, arg);
}
}  // namespace

extern "C" int fcntl(int fd, int cmd, ...) {
    va_list args;
    va_start(args, cmd);
    // Read as a pointer even for commands that take an int or nothing; the word is only passed on,
    // never followed here.
    void* arg = va_arg(args, void*);
    va_end(args);
    return fcntlVia(fd, cmd, arg);
}

extern "C" int fcntl64(int fd, int cmd, ...) {
    va_list args;
    va_start(args, cmd);
    void* arg = va_arg(args, void*);
    va_end(args);
    return fcntlVia(fd, cmd, arg);
}

namespace {
// Sets errno itself when it refuses, so callers just return -1. The lengths 17 and 5 are those of
// the prefixes, so whatever follows them matches.
bool keptNotByTheShare(const char* name) {
    const bool refused = (rightsCalls().noLists && std::strncmp(name, "system.posix_acl_", 17) == 0) ||
                         (rightsCalls().noUserAttributes && std::strncmp(name, "user.", 5) == 0);
    if (refused) errno = ENOTSUP;
    return refused;
}
}  // namespace

extern "C" ssize_t fgetxattr(int fd, const char* name, void* value, size_t size) noexcept {
    if (keptNotByTheShare(name)) return -1;
    static const auto real = next<ssize_t (*)(int, const char*, void*, size_t)>("fgetxattr");
    return real(fd, name, value, size);
}

extern "C" int fsetxattr(int fd, const char* name, const void* value, size_t size, int flags) noexcept {
    if (keptNotByTheShare(name)) return -1;
    // The prefix is tested first, so setting a "system." attribute does not use up one of the
    // failures counted in setAttribute.
    if (std::strncmp(name, "system.", 7) != 0 && bau::test::interposed::fails(rightsCalls().setAttribute)) return -1;
    static const auto real = next<int (*)(int, const char*, const void*, size_t, int)>("fsetxattr");
    return real(fd, name, value, size, flags);
}

extern "C" ssize_t pwrite(int fd, const void* buf, size_t n, off_t offset) {
    bau::test::interposed::look(fd);
    static const auto real = next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    return real(fd, buf, n, offset);
}

namespace {
// The pointer leads into groupList()'s vector and holds only until that list is changed.
const bau::test::interposed::Listed* listedAs(const char* name) {
    for (const auto& l : bau::test::interposed::groupList())
        if (name != nullptr && "bau" + std::to_string(l.user) == name) return &l;
    return nullptr;
}
}  // namespace

extern "C" int getpwuid_r(uid_t uid, struct passwd* entry, char* buffer, size_t size, struct passwd** found) {
    for (const auto& l : bau::test::interposed::groupList()) {
        if (l.user != uid) continue;
        const std::string name = "bau" + std::to_string(uid);
        *found = nullptr;
        // The error is the return value, not errno, as getpwuid_r's callers expect. User 1000
        // gives "bau1000", 7 characters, so a buffer under 9 bytes is refused.
        if (size < name.size() + 2) return ERANGE;
        std::memcpy(buffer, name.c_str(), name.size() + 1);
        // Points at the name's terminator, which serves as the empty string for the four fields
        // not listed.
        char* empty = buffer + name.size();
        *entry = passwd{};
        entry->pw_name = buffer;
        entry->pw_passwd = entry->pw_gecos = entry->pw_dir = entry->pw_shell = empty;
        entry->pw_uid = uid;
        entry->pw_gid = l.group;
        *found = entry;
        return 0;
    }
    static const auto real = next<int (*)(uid_t, struct passwd*, char*, size_t, struct passwd**)>("getpwuid_r");
    return real(uid, entry, buffer, size, found);
}

extern "C" int getgrouplist(const char* user, gid_t group, gid_t* groups, int* count) {
    if (const auto* l = listedAs(user)) {
        // The primary group comes first and repeats are dropped: group 100 with the list {100, 27}
        // gives {100, 27}.
        std::vector<gid_t> all{group};
        for (const gid_t g : l->groups)
            if (std::find(all.begin(), all.end(), g) == all.end()) all.push_back(g);
        // The caller's room is read before the count is overwritten with the number needed. With
        // room 1 and two groups, the count becomes 2, the result is -1 and the array stays
        // untouched, so the caller can retry with a larger one.
        const int want = int(all.size()), room = *count;
        *count = want;
        if (room < want) return -1;
        std::copy(all.begin(), all.end(), groups);
        return want;
    }
    static const auto real = next<int (*)(const char*, gid_t, gid_t*, int*)>("getgrouplist");
    return real(user, group, groups, count);
}
