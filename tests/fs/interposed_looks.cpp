/*
 * Counts each fstat and strerror call in a counter of the calling thread, then hands it to the
 * next definition in the loader's search order, which dlsym finds on the first call and a
 * function-local static keeps.
 */
#include "tests/fs/interposed_looks.h"

#include <dlfcn.h>
#include <sys/stat.h>

namespace bau::test::interposed {

Looks& looks() {
    thread_local Looks now;
    return now;
}

namespace {
template <class Function>
Function next(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}
}  // namespace

}  // namespace bau::test::interposed

using bau::test::interposed::looks;
using bau::test::interposed::next;

extern "C" int fstat(int fd, struct stat* st) noexcept {
    ++looks().descriptorLooks;
    static const auto real = next<int (*)(int, struct stat*)>("fstat");
    return real(fd, st);
}

extern "C" char* strerror(int error) noexcept {
    ++looks().failureTexts;
    static const auto real = next<char* (*)(int)>("strerror");
    return real(error);
}
