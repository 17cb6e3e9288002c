#pragma once
// System calls of the file layer taken over for the tests of this program:
// a change of owner and an attribute's set that fail as a network drive
// fails them (or are cut by a signal once), a second descriptor refused (a
// process at its limit of open files), a file system without access
// lists, the system's user and group lists as a test sets them, and a
// look at each writer's
// note (".shift", ".chain") at the first write into it. This program's own
// definitions come before the C library's, so the server's calls (and
// libattr's and libacl's) reach these, which hand on to the C library's
// unless a test asked otherwise. Forked children inherit what the test set.

#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>

namespace bau::test::interposed {

// The next `times` calls (-1: every call) fail with `error`.
struct Failing {
    int error = 0;
    int times = 0;
};

struct RightsCalls {
    Failing changeOwner;   // fchown
    Failing setAttribute;  // fsetxattr of anything but an access list
    Failing duplicate;     // fcntl's F_DUPFD_CLOEXEC: a second descriptor of an open file
    bool noLists = false;  // an access list's get and set: ENOTSUP, as on a share that keeps none
    bool noUserAttributes = false;  // a user attribute's get and set: ENOTSUP, as on such a share
    bool watchNotes = false;
};

// What the calls do now; reset by each test that changes it.
RightsCalls& rightsCalls();

// A note as its first write found it: its status and its access list in
// the system's text form (numeric ids).
struct NoteLook {
    std::string name;
    struct stat st {};
    std::string list;
};
// The notes seen since watching began, each once, in order.
std::vector<NoteLook>& notesSeen();

// The system's user and group lists as a test shows them: the users it
// lists ("bau" and the id), each with his primary group and the groups the
// list shows him in (his processes may be in others). Users it lists not
// are looked up as ever.
struct Listed {
    uid_t user;
    gid_t group;
    std::vector<gid_t> groups;
};
std::vector<Listed>& groupList();

// The access list of the file open as `fd`, in the same text form.
std::string listText(int fd);

}  // namespace bau::test::interposed
