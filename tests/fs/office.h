#pragma once
// The office whose folder is shared through access lists, as many are set
// up: everybody but the owner A has one primary group U. A owns the files
// (group G); B is another member of G; C is named in the files' lists (and
// in the folder's) but in no group they name; D is in a group H, E in a
// group K the lists name; F is named only in the folder's default entries;
// O is in no group any list names. Numeric ids that no user of the system
// has; the tests take them in forked children.

#include "tests/support/forked.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sys/acl.h>
#include <unistd.h>

namespace bau::test::office {

namespace stdfs = std::filesystem;

constexpr gid_t kG = 5201, kH = 5204, kK = 5205, kU = 5210;
struct Person {
    const char* name;
    uid_t uid;
    gid_t gid;
    std::vector<gid_t> groups;
};
inline const Person kRoot{"root", 0, 0, {0}};
inline const Person kA{"A", 5101, kG, {kG}};
inline const Person kB{"B", 5102, kU, {kU, kG}};
inline const Person kC{"C", 5103, kU, {kU}};
inline const Person kD{"D", 5104, kU, {kU, kH}};
inline const Person kE{"E", 5105, kU, {kU, kK}};
inline const Person kF{"F", 5106, kU, {kU}};
inline const Person kO{"O", 5107, kU, {kU}};
inline const Person* const kEveryone[] = {&kA, &kB, &kC, &kD, &kE, &kF, &kO};

// In a child process: takes the person's ids; false when refused.
inline bool become(const Person& p) {
    if (p.uid == 0) return true;
    return ::setgroups(p.groups.size(), p.groups.data()) == 0 && ::setgid(p.gid) == 0 && ::setuid(p.uid) == 0;
}

// Sets the file's access list from the system's text form; false where
// its file system keeps none.
inline bool setList(const stdfs::path& file, const char* text, acl_type_t type = ACL_TYPE_ACCESS) {
    acl_t list = ::acl_from_text(text);
    if (list == nullptr) return false;
    const bool set = ::acl_set_file(file.c_str(), type, list) == 0;
    ::acl_free(list);
    return set;
}

// Why the office cannot be had in the test's folder `dir`, empty where it
// can: its people's ids are taken as the superuser, on a file system that
// keeps access lists. `dir` is opened to all for reading.
inline std::string unavailable(const stdfs::path& dir) {
    if (::geteuid() != 0) return "needs the superuser to take the office's ids";
    const stdfs::path probe = dir / "probe";
    std::ofstream{probe};
    if (!setList(probe, "u::rw-,u:5103:rw-,g::r--,m::rw-,o::---"))
        return std::string("the test folder's file system keeps no access lists: ") + std::strerror(errno);
    return ::chmod(dir.c_str(), 0755) == 0 ? std::string() : "the test folder cannot be opened to all";
}

// Each person's reads and writes of each file, one child each, as the
// system grants them: " A rw B r- ..." per file.
inline std::vector<std::string> accessOf(const std::vector<stdfs::path>& files) {
    std::vector<std::string> out(files.size());
    for (const Person* p : kEveryone) {
        int pipeEnds[2];
        if (::pipe(pipeEnds) != 0) return {};
        const int result = runForked([&] {
            if (!become(*p)) return 100;
            std::string seen;
            for (const stdfs::path& file : files)
                for (const int flags : {O_RDONLY, O_WRONLY}) {
                    const int fd = ::open(file.c_str(), flags | O_NONBLOCK);
                    seen += fd < 0 ? '-' : flags == O_RDONLY ? 'r' : 'w';
                    if (fd >= 0) ::close(fd);
                }
            return ::write(pipeEnds[1], seen.data(), seen.size()) == ssize_t(seen.size()) ? 0 : 101;
        });
        ::close(pipeEnds[1]);
        char seen[64] = {};
        const ssize_t got = ::read(pipeEnds[0], seen, sizeof seen);
        ::close(pipeEnds[0]);
        EXPECT_EQ(result, 0) << p->name;
        for (std::size_t i = 0; i < files.size(); ++i)
            out[i] += std::string(" ") + p->name + " " +
                      (got >= ssize_t(2 * i + 2) ? std::string(seen + 2 * i, 2) : std::string("??"));
    }
    return out;
}

// The targets' rights: each an access list for A's files of group G, and
// who may write such a file, among them a named user (C) and, where all
// others may write, one of them (O). `groupsGiveOthers`: every group entry
// gives at least what all others have (else a file of C's or O's group U,
// all of whose members are held back by no entry, cannot say the list).
struct Kind {
    const char* name;
    const char* list;
    std::vector<const Person*> savers;
    bool groupsGiveOthers;
};
inline const Kind kKinds[] = {
    {"0660 without a list of its own", "u::rw-,g::rw-,o::---", {&kRoot, &kA, &kB}, true},
    {"0660 with C rw and H r", "u::rw-,u:5103:rw-,g::rw-,g:5204:r--,m::rw-,o::---", {&kRoot, &kA, &kB, &kC}, true},
    {"0664 with C rw and E nothing", "u::rw-,u:5103:rw-,u:5105:---,g::rw-,m::rw-,o::r--", {&kRoot, &kA, &kB, &kC},
     true},
    {"C rw, H r, K nothing, others rw", "u::rw-,u:5103:rw-,g::rw-,g:5204:r--,g:5205:---,m::rw-,o::rw-",
     {&kRoot, &kA, &kB, &kC, &kO}, false},
    {"C rw, H r, K nothing, others r", "u::rw-,u:5103:rw-,g::rw-,g:5204:r--,g:5205:---,m::rw-,o::r--",
     {&kRoot, &kA, &kB, &kC}, false},
    {"a mask that narrows the groups to r, others rw", "u::rw-,u:5103:rw-,g::rw-,g:5204:rw-,m::r--,o::rw-",
     {&kRoot, &kA, &kO}, false},
    {"the owning group shut out, C rw, others r", "u::rw-,u:5103:rw-,g::---,m::rw-,o::r--", {&kRoot, &kA, &kC},
     false},
};

// The office's folder: A's, group G, C and O rwx in its list, F rw in its
// default entries.
inline bool makeFolder(const stdfs::path& folder) {
    stdfs::create_directories(folder);
    return ::chown(folder.c_str(), kA.uid, kG) == 0 &&
           setList(folder, "u::rwx,u:5103:rwx,u:5107:rwx,g::rwx,m::rwx,o::r-x") &&
           setList(folder, "u::rwx,u:5106:rw-,g::rwx,m::rwx,o::r-x", ACL_TYPE_DEFAULT);
}

}  // namespace bau::test::office
