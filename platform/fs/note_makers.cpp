// Whether a note's owner could write the file it stands for, and the mark
// a maker gives his note where only a group of his lets him write it.

#include "platform/fs/note_makers.h"

#include "platform/fs/posix_access_lists.h"
#include "platform/fs/posix_calls.h"

#include <algorithm>
#include <vector>

namespace bau {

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

bool mayBeServers(const struct stat& note, File& target) {
    return S_ISREG(note.st_mode) && note.st_nlink == 1 && makerCouldWrite(note, target);
}

NoteBytes noteBytesOf(const struct stat& st, File& note, File& target) {
    if (!mayBeServers(st, target)) return NoteBytes::users;
    // Only its owner may write it: he could write the file.
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) == 0) return NoteBytes::servers;
    FileRights mine, theirs;
    bool within = false;
    if (!note.rights(mine).ok() || !target.rights(theirs).ok() || !sys::writersWithin(mine, theirs, within).ok())
        return NoteBytes::widened;
    return within ? NoteBytes::servers : NoteBytes::widened;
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
