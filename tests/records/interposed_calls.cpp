/*
 * Defines four C library functions inside the test program, so calls that resolve to them either
 * fail as the shared switches ask or go on to the real function. The two directory openers also
 * add to one counter.
 */
#include "tests/records/interposed_calls.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace bau::test::interposed {

Calls& calls() {
    static Calls now;
    return now;
}

namespace {

// Atomic because threads may open folders at the same time.
std::atomic<long> listings{0};

template <class Function>
Function next(const char* name) {
    // RTLD_NEXT searches past this program's own definition; finding that one again would recurse
    // without end.
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

long folderListings() { return listings.load(); }

}  // namespace bau::test::interposed

using bau::test::interposed::calls;
using bau::test::interposed::listings;
using bau::test::interposed::next;

extern "C" int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags) noexcept {
    // Renames without the flag still go through.
    if (calls().noNoReplace && (flags & RENAME_NOREPLACE) != 0) {
        errno = EINVAL;
        return -1;
    }
    static const auto real = next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    return real(fromDir, from, toDir, to, flags);
}

extern "C" int link(const char* from, const char* to) noexcept {
    if (calls().noLinks) {
        errno = EPERM;
        return -1;
    }
    static const auto real = next<int (*)(const char*, const char*)>("link");
    const int made = real(from, to);
    // SIGKILL cannot be caught, so no cleanup runs and both names stay on disk.
    if (made == 0 && calls().dieAfterLink) ::raise(SIGKILL);
    return made;
}

extern "C" DIR* opendir(const char* name) {
    // Counted before the call, so a failed open counts too.
    ++listings;
    static const auto real = next<DIR* (*)(const char*)>("opendir");
    return real(name);
}

extern "C" DIR* fdopendir(int fd) {
    ++listings;
    static const auto real = next<DIR* (*)(int)>("fdopendir");
    return real(fd);
}
