// Whether a note's owner could write the file it stands for, and the mark
// a maker gives his note where only a group of his lets him write it.

#include "platform/fs/note_makers.h"

#include "platform/fs/posix_access_lists.h"
#include "platform/fs/posix_attributes.h"
#include "platform/fs/posix_calls.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>

namespace bau {

namespace {

// The attribute a writer gives the file he makes a note for, before the
// note holds anything (sys::kNoteMark): which note he made (its device,
// number and what tells it from a later file given the same number) and
// for which file (its number: the attribute copied onto another file names
// no note of that one). Only one who may write the file may set it.
using sys::kNoteMark;

// Who the note open as `fd` is: its device, number and what no later file
// given that number shares: its birth where the file system keeps one,
// else the generation it drew for the number ("g" and it). False where it
// keeps neither (a number given again could not be told from the note):
// such a note is named by no mark, and no mark can be compared with it.
bool identityOf(int fd, uint64_t& device, uint64_t& inode, std::string& born) {
    sys::FileTimes times;
    if (!sys::timesOfFd(fd, times).ok()) return false;
    device = times.device;
    inode = times.inode;
    if (times.bornKnown) {
        born = std::to_string(times.born.tv_sec) + "." + std::to_string(times.born.tv_nsec);
        return true;
    }
    uint32_t generation = 0;
    bool known = false;
    if (!sys::generationOfFd(fd, generation, known).ok() || !known) return false;
    born = "g" + std::to_string(generation);
    return true;
}

// What the target's mark says of a note: that it names it, that it names
// another (or none was given: no writer made a note for the file since it
// was made), or nothing (the file system keeps no such attribute).
enum class Mark { names, another, unknown };

// `born` empty: the note's device and number alone are compared (a look
// before the note is opened).
Mark markOf(int target, uint64_t device, uint64_t inode, const std::string& born) {
    struct stat st {};
    std::string value;
    bool missing = false;
    if (!sys::statFd(target, st).ok()) return Mark::unknown;
    if (!sys::userAttribute(target, kNoteMark, value, missing).ok()) return missing ? Mark::another : Mark::unknown;
    unsigned long long file = 0, dev = 0, ino = 0;
    char birth[48] = {};
    if (std::sscanf(value.c_str(), "%llu %llu %llu %47s", &file, &dev, &ino, birth) != 4) return Mark::another;
    // An earlier build's mark of a note it knew by its number alone: a
    // later file given that number would pass for it.
    if (std::string_view(birth) == "-") return Mark::unknown;
    return file == st.st_ino && dev == device && ino == inode && (born.empty() || born == birth) ? Mark::names
                                                                                                  : Mark::another;
}

// The descriptor a file's rights hold its attributes by; -1 where none.
int attributesFd(const FileRights& r) { return r.attributes != nullptr ? r.attributes->fd : -1; }

}  // namespace

void markFileFor(File& note, File& target) {
    FileRights mine, theirs;
    uint64_t device = 0, inode = 0;
    std::string born;
    if (!note.rights(mine).ok() || !target.rights(theirs).ok() || attributesFd(mine) < 0 ||
        attributesFd(theirs) < 0 || !identityOf(attributesFd(mine), device, inode, born))
        return;
    struct stat st {};
    if (!sys::statFd(attributesFd(theirs), st).ok()) return;
    const std::string value =
        std::to_string(st.st_ino) + " " + std::to_string(device) + " " + std::to_string(inode) + " " + born;
    // Where it cannot be given (a file system that keeps no such
    // attribute, or neither birth nor generation), a note whose owner loses
    // his rights counts as his alone.
    (void)sys::setUserAttribute(attributesFd(theirs), kNoteMark, value);
}

bool laterNoteOutdates(File& note, File& target) {
    FileRights mine, theirs;
    uint64_t device = 0, inode = 0;
    std::string born, value;
    bool missing = false;
    return note.rights(mine).ok() && target.rights(theirs).ok() && attributesFd(mine) >= 0 &&
           attributesFd(theirs) >= 0 && identityOf(attributesFd(mine), device, inode, born) &&
           (sys::userAttribute(attributesFd(theirs), kNoteMark, value, missing).ok() || missing);
}

bool makerCouldWrite(const struct stat& note, File& target) {
    if (note.st_uid == 0) return true;
    FileRights r;
    if (!target.rights(r).ok()) return false;
    // His groups as the system's lists know them (none where they know him
    // not: a failed look counts as that), and the note's own group where
    // the note shows him a member of it.
    std::vector<gid_t> groups;
    bool known = false;
    if (!sys::groupsOfUser(note.st_uid, groups, known).ok()) groups.clear();
    if ((note.st_mode & S_ISGID) != 0) groups.push_back(note.st_gid);
    sys::AccessFor access;
    return sys::accessFor(r, note.st_uid, groups, access).ok() && (access.bits & 2) != 0;
}

bool mayBeServers(const struct stat& note, File& target, bool asked) {
    if (!S_ISREG(note.st_mode) || note.st_nlink != 1) return false;
    if (asked || makerCouldWrite(note, target)) return true;
    // Its owner may have lost his rights since a writer made it.
    FileRights r;
    return target.rights(r).ok() && attributesFd(r) >= 0 &&
           markOf(attributesFd(r), uint64_t(note.st_dev), uint64_t(note.st_ino), {}) == Mark::names;
}

NoteBytes noteBytesOf(const struct stat& st, File& note, File& target, bool asked) {
    if (!S_ISREG(st.st_mode) || st.st_nlink != 1) return NoteBytes::users;
    const bool couldWrite = makerCouldWrite(st, target);
    // Only its owner may write it, and he could write the file: settled
    // from its look alone.
    if (couldWrite && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0) return NoteBytes::servers;
    FileRights mine, theirs;
    const bool rights = note.rights(mine).ok() && target.rights(theirs).ok();
    uint64_t device = 0, inode = 0;
    std::string born;
    // The file's own word asking for a note here names it as a mark would.
    const Mark mark = asked ? Mark::names
                      : rights && attributesFd(mine) >= 0 && attributesFd(theirs) >= 0 &&
                              identityOf(attributesFd(mine), device, inode, born)
                          ? markOf(attributesFd(theirs), device, inode, born)
                          : Mark::unknown;
    // Its owner may no longer write the file: the last note a writer made
    // for it is one he may have written into since; anything else is his.
    if (!couldWrite) return mark == Mark::names ? NoteBytes::lapsed : NoteBytes::users;
    bool within = false;
    if (rights && sys::writersWithin(mine, theirs, within).ok() && within) return NoteBytes::servers;
    // Others may write it: where a writer has made a note for the file
    // since (a save of his), whatever they wrote stands for nothing.
    return mark == Mark::another ? NoteBytes::users : NoteBytes::widened;
}


Status markMaker(File& note, File& target) {
    // The superuser's note shows itself.
    const uid_t me = sys::processUser();
    if (me == 0) return Status::Ok();
    struct stat st {};
    Status s = note.status(st);
    if (s.code == err::kIllegalCall) return Status::Ok();
    if (!s.ok()) return s;
    // Its owner and the system's lists show it already.
    if (makerCouldWrite(st, target)) return Status::Ok();
    FileRights r;
    s = target.rights(r);
    if (s.code == err::kIllegalCall) return Status::Ok();
    if (!s.ok()) return s;
    sys::AccessFor access;
    if (!(s = sys::accessFor(r, me, sys::processGroups(), access)).ok()) return s;
    // Only a group of his lets him write it: the note takes that group (its
    // own where it is one) and the bit that shows him a member.
    if (access.by != sys::AccessFor::By::group || access.writingGroups.empty()) return Status::Ok();
    const std::vector<gid_t>& writing = access.writingGroups;
    const gid_t group = std::find(writing.begin(), writing.end(), st.st_gid) != writing.end() ? st.st_gid : writing[0];
    s = note.giveMakersGroup(int64_t(group), r);
    return s.code == err::kIllegalCall ? Status::Ok() : s;
}

}  // namespace bau
