#pragma once
// The looks of the file layer counted for the tests of this program: the
// questions put to a descriptor (fstat) and the texts of failures built
// (strerror, which every failure's detail takes). This program's own
// definitions come before the C library's, so the server's calls reach
// these, which count and hand on.

namespace bau::test::interposed {

struct Looks {
    long descriptorLooks = 0;  // fstat
    long failureTexts = 0;     // strerror
};

// What this thread's calls made since the last reset.
Looks& looks();

}  // namespace bau::test::interposed
