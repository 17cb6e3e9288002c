#pragma once
// System calls of the file layer taken over for the tests of this program:
// a file system without renameat2's RENAME_NOREPLACE, one without links as
// well, a maker killed between its link and its unlink, and a count of the
// folders opened for a listing. Each program's own definitions come before
// the C library's, so the server's calls reach these, which hand on to the
// C library's unless a test asked otherwise. Forked children inherit what
// the test set.

namespace bau::test::interposed {

struct Calls {
    bool noNoReplace = false;  // renameat2 with RENAME_NOREPLACE: EINVAL
    bool noLinks = false;      // link: EPERM, as on FAT
    bool dieAfterLink = false; // SIGKILL right after a link that worked
};

// What the calls do now; reset by each test that changes it.
Calls& calls();
// The folders opened for a listing (opendir, fdopendir) in all threads.
long folderListings();

}  // namespace bau::test::interposed
