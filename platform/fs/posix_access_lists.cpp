#include "platform/fs/posix_access_lists.h"

#include "platform/fs/posix_attributes.h"
#include "platform/fs/posix_calls.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <acl/libacl.h>
#include <sys/acl.h>
#include <sys/stat.h>

namespace bau::sys {

namespace {

// One named entry: a user's or a group's id and its bits (rwx as 4, 2, 1).
struct Named {
    uint32_t id = 0;
    uint32_t bits = 0;
};

// An access list as its entries.
struct Entries {
    uint32_t owner = 0, group = 0, other = 0;
    bool masked = false;  // a list with named entries has a mask
    uint32_t mask = 7;
    std::vector<Named> users, groups;

    uint32_t through(uint32_t bits) const { return masked ? bits & mask : bits; }
    // A list made here: its mask what its entries need, so it narrows none.
    void maskWhatTheEntriesNeed() {
        masked = !users.empty() || !groups.empty();
        mask = group;
        for (const Named& n : users) mask |= n.bits;
        for (const Named& n : groups) mask |= n.bits;
    }
};

// Adds the entry of `id`, or widens the one already there.
void add(std::vector<Named>& entries, uint32_t id, uint32_t bits) {
    auto it = std::find_if(entries.begin(), entries.end(), [&](const Named& n) { return n.id == id; });
    if (it == entries.end()) entries.push_back({id, bits});
    else it->bits |= bits;
}

const Named* find(const std::vector<Named>& entries, uint32_t id) {
    auto it = std::find_if(entries.begin(), entries.end(), [&](const Named& n) { return n.id == id; });
    return it == entries.end() ? nullptr : &*it;
}

// Frees a list of libacl's when it goes.
struct ListHold {
    acl_t list = nullptr;
    ~ListHold() {
        if (list != nullptr) ::acl_free(list);
    }
};

constexpr std::pair<acl_perm_t, uint32_t> kPerms[] = {{ACL_READ, 4}, {ACL_WRITE, 2}, {ACL_EXECUTE, 1}};

uint32_t bitsOf(acl_entry_t entry) {
    acl_permset_t set = nullptr;
    uint32_t bits = 0;
    if (::acl_get_permset(entry, &set) != 0) return 0;
    for (const auto& [perm, bit] : kPerms)
        if (::acl_get_perm(set, perm) == 1) bits |= bit;
    return bits;
}

uint32_t qualifierOf(acl_entry_t entry) {
    void* q = ::acl_get_qualifier(entry);
    if (q == nullptr) return uint32_t(-1);
    const uint32_t id = *static_cast<const uint32_t*>(q);
    ::acl_free(q);
    return id;
}

Entries entriesOf(acl_t list) {
    Entries out;
    acl_entry_t entry = nullptr;
    for (int which = ACL_FIRST_ENTRY; ::acl_get_entry(list, which, &entry) == 1; which = ACL_NEXT_ENTRY) {
        acl_tag_t tag = ACL_UNDEFINED_TAG;
        if (::acl_get_tag_type(entry, &tag) != 0) continue;
        const uint32_t bits = bitsOf(entry);
        switch (tag) {
        case ACL_USER_OBJ: out.owner = bits; break;
        case ACL_GROUP_OBJ: out.group = bits; break;
        case ACL_OTHER: out.other = bits; break;
        case ACL_MASK:
            out.masked = true;
            out.mask = bits;
            break;
        case ACL_USER: add(out.users, qualifierOf(entry), bits); break;
        case ACL_GROUP: add(out.groups, qualifierOf(entry), bits); break;
        default: break;
        }
    }
    return out;
}

Entries entriesOfMode(uint32_t mode) {
    Entries out;
    out.owner = (mode >> 6) & 7;
    out.group = (mode >> 3) & 7;
    out.other = mode & 7;
    return out;
}

// What the old list gave the user `uid`, the process's user when `groups`
// are the process's: the owner's bits, a named entry's, those of the group
// entries that name one of his groups (their union), else all others'.
uint32_t accessOf(const Entries& old, uint32_t oldOwner, uint32_t oldGroup, uint32_t uid,
                  const std::vector<gid_t>& groups) {
    if (uid == oldOwner) return old.owner;
    if (const Named* n = find(old.users, uid)) return old.through(n->bits);
    bool matched = false;
    uint32_t bits = 0;
    for (const gid_t g : groups) {
        if (g == oldGroup) {
            matched = true;
            bits |= old.through(old.group);
        }
        if (const Named* n = find(old.groups, g)) {
            matched = true;
            bits |= old.through(n->bits);
        }
    }
    return matched ? bits : old.other;
}

// What every group entry of `old` gave (through its mask) and all others
// had: no more than that may a group entry give whose members are not
// known (each may be in any group the list names, or in none).
uint32_t leastOfTheGroups(const Entries& old) {
    uint32_t bits = old.other & old.through(old.group);
    for (const Named& n : old.groups) bits &= old.through(n.bits);
    return bits;
}

// Whether a file of another group than `oldGroup` can say `old` (a list
// of `oldGroup`) whole. Its group is one the old list does not name: its
// members who matched no group entry there had what all others had, and
// so its entry must give that; a member of it in a group the old list
// held to less would gain by it (a person gets what any of his matching
// group entries gives), and who is a member of which is not known here.
bool groupCanSay(const Entries& old, uint32_t oldGroup, uint32_t newGroup) {
    return newGroup == oldGroup || find(old.groups, newGroup) != nullptr || leastOfTheGroups(old) == old.other;
}

// The list of a file owned by `newOwner` and `newGroup` that lets in whom
// `old` (a list of `oldOwner` and `oldGroup`) let in, where groupCanSay.
Entries carried(const Entries& old, uint32_t oldOwner, uint32_t oldGroup, uint32_t newOwner, uint32_t newGroup) {
    Entries out;
    const std::vector<gid_t> groups = newOwner == processUser() ? processGroups() : std::vector<gid_t>{};
    out.owner = accessOf(old, oldOwner, oldGroup, newOwner, groups);
    out.other = old.other;
    if (oldOwner != newOwner) add(out.users, oldOwner, old.owner);
    for (const Named& n : old.users)
        if (n.id != newOwner && n.id != oldOwner) add(out.users, n.id, old.through(n.bits));
    if (newGroup == oldGroup) out.group = old.through(old.group);
    else if (const Named* n = find(old.groups, newGroup)) out.group = old.through(n->bits);
    else out.group = old.other;
    if (oldGroup != newGroup) add(out.groups, oldGroup, old.through(old.group));
    for (const Named& n : old.groups)
        if (n.id != newGroup) add(out.groups, n.id, old.through(n.bits));
    out.maskWhatTheEntriesNeed();
    return out;
}

// The carried list `wanted` whose own group's entry cannot say `old`: it
// gives no member more than any of them had (narrowed, for a file that
// must be made all the same).
void narrowGroup(Entries& wanted, const Entries& old) {
    wanted.group = leastOfTheGroups(old);
    wanted.maskWhatTheEntriesNeed();
}

// The mode of a file whose owner has `owner` that comes nearest to `old`
// (a list the mode said: a file system without lists), and whether it
// says `old` exactly. Who changes class is not known to be in the new
// one or not: the old owner, where the owner changes, falls into the new
// group's class or all others'; the old group's members, where the group
// changes, fall into either, as do all others. So a class gives no more
// than anybody who may now fall into it had, and the mode is exact only
// where each of them had the same (the owner kept: group and all others
// alike; the owner changed: the old owner's bits as well).
struct ModeFit {
    mode_t mode = 0;
    bool exact = false;
};
ModeFit modeFor(const Entries& old, uint32_t owner, bool ownerKept, bool groupKept) {
    uint32_t group = groupKept ? old.group : old.group & old.other;
    uint32_t other = groupKept ? old.other : old.group & old.other;
    if (!ownerKept) {
        group &= old.owner;
        other &= old.owner;
    }
    const bool said = !old.masked && old.users.empty() && old.groups.empty();
    const bool oldOwnerAlike = ownerKept || (group == old.owner && other == old.owner);
    return {mode_t(owner << 6 | group << 3 | other), said && group == old.group && other == old.other && oldOwnerAlike};
}

bool addEntry(acl_t& list, acl_tag_t tag, const uint32_t* id, uint32_t bits) {
    acl_entry_t entry = nullptr;
    acl_permset_t set = nullptr;
    if (::acl_create_entry(&list, &entry) != 0 || ::acl_set_tag_type(entry, tag) != 0) return false;
    if (id != nullptr && ::acl_set_qualifier(entry, id) != 0) return false;
    if (::acl_get_permset(entry, &set) != 0 || ::acl_clear_perms(set) != 0) return false;
    for (const auto& [perm, bit] : kPerms)
        if ((bits & bit) != 0 && ::acl_add_perm(set, perm) != 0) return false;
    return ::acl_set_permset(entry, set) == 0;
}

bool listOf(const Entries& e, ListHold& hold) {
    hold.list = ::acl_init(int(4 + e.users.size() + e.groups.size()));
    if (hold.list == nullptr) return false;
    bool ok = addEntry(hold.list, ACL_USER_OBJ, nullptr, e.owner) &&
              addEntry(hold.list, ACL_GROUP_OBJ, nullptr, e.group) && addEntry(hold.list, ACL_OTHER, nullptr, e.other);
    for (const Named& n : e.users) ok = ok && addEntry(hold.list, ACL_USER, &n.id, n.bits);
    for (const Named& n : e.groups) ok = ok && addEntry(hold.list, ACL_GROUP, &n.id, n.bits);
    if (e.masked) ok = ok && addEntry(hold.list, ACL_MASK, nullptr, e.mask);
    return ok;
}

}  // namespace

Status accessFor(const FileRights& r, uid_t user, const std::vector<gid_t>& groups, AccessFor& out) {
    out = AccessFor{};
    ListHold list;
    bool unsupported = true;
    if (r.attributes != nullptr) {
        Status s = readAccessList(r.attributes->fd, list.list, unsupported);
        if (!s.ok()) return s;
    }
    const Entries e = list.list != nullptr ? entriesOf(list.list) : entriesOfMode(r.mode);
    if (r.owner >= 0 && user == uid_t(r.owner)) {
        out.by = AccessFor::By::owner;
        out.bits = e.owner;
        return Status::Ok();
    }
    if (const Named* n = find(e.users, user)) {
        out.by = AccessFor::By::user;
        out.bits = e.through(n->bits);
        return Status::Ok();
    }
    // Every entry of his groups counts: one that gives a right gives it.
    bool matched = false;
    for (const gid_t g : groups) {
        uint32_t bits = 0;
        bool named = false;
        if (r.group >= 0 && g == gid_t(r.group)) {
            named = true;
            bits |= e.through(e.group);
        }
        if (const Named* n = find(e.groups, g)) {
            named = true;
            bits |= e.through(n->bits);
        }
        if (!named) continue;
        matched = true;
        out.bits |= bits;
        if ((bits & 2) != 0 && std::find(out.writingGroups.begin(), out.writingGroups.end(), g) == out.writingGroups.end())
            out.writingGroups.push_back(g);
    }
    if (matched) {
        out.by = AccessFor::By::group;
        return Status::Ok();
    }
    out.bits = e.other;
    return Status::Ok();
}

namespace {

// The entries of the file whose rights are `r`.
Status entriesFor(const FileRights& r, Entries& out) {
    ListHold list;
    bool unsupported = true;
    if (r.attributes != nullptr) {
        Status s = readAccessList(r.attributes->fd, list.list, unsupported);
        if (!s.ok()) return s;
    }
    out = list.list != nullptr ? entriesOf(list.list) : entriesOfMode(r.mode);
    return Status::Ok();
}

// Whether every member of `group` may write the file of `t` (of group
// `own`): a group entry of his gives write, and no user entry, which comes
// first in the check, holds back one the system's lists show a member. (Its
// owner may change its rights: he counts as one who may write it.)
bool groupWrites(const Entries& t, int64_t own, gid_t group) {
    bool named = false;
    uint32_t bits = 0;
    if (own >= 0 && group == gid_t(own)) {
        named = true;
        bits |= t.through(t.group);
    }
    if (const Named* n = find(t.groups, group)) {
        named = true;
        bits |= t.through(n->bits);
    }
    // One in no group entry: what all others have, where every group entry
    // (any of which a member may also match) gives write as well.
    if (!named) bits = (leastOfTheGroups(t) & 2) != 0 ? t.other : 0;
    if ((bits & 2) == 0) return false;
    for (const Named& n : t.users) {
        if ((t.through(n.bits) & 2) != 0) continue;
        std::vector<gid_t> groups;
        bool known = false;
        if (!groupsOfUser(uid_t(n.id), groups, known).ok() ||
            std::find(groups.begin(), groups.end(), group) != groups.end())
            return false;
    }
    return true;
}

}  // namespace

Status writersWithin(const FileRights& note, const FileRights& target, bool& within) {
    within = false;
    Entries n, t;
    Status s = entriesFor(note, n);
    if (s.ok()) s = entriesFor(target, t);
    if (!s.ok()) return s;
    // All others of the note: whatever entry of the target that the note
    // names not may name one of them must give write, and its all others.
    if ((n.other & 2) != 0) {
        const auto namedUser = [&](uint32_t id) { return int64_t(id) == note.owner || find(n.users, id) != nullptr; };
        const auto namedGroup = [&](uint32_t id) { return int64_t(id) == note.group || find(n.groups, id) != nullptr; };
        bool all = (t.other & 2) != 0 && (namedGroup(uint32_t(target.group)) || (t.through(t.group) & 2) != 0);
        for (const Named& u : t.users) all = all && (namedUser(u.id) || (t.through(u.bits) & 2) != 0);
        for (const Named& g : t.groups) all = all && (namedGroup(g.id) || (t.through(g.bits) & 2) != 0);
        if (!all) return Status::Ok();
    }
    for (const Named& u : n.users) {
        if ((n.through(u.bits) & 2) == 0) continue;
        std::vector<gid_t> groups;
        bool known = false;
        if (!groupsOfUser(uid_t(u.id), groups, known).ok()) groups.clear();
        AccessFor access;
        if (!(s = accessFor(target, uid_t(u.id), groups, access)).ok()) return s;
        if ((access.bits & 2) == 0 && access.by != AccessFor::By::owner) return Status::Ok();
    }
    if ((n.through(n.group) & 2) != 0 && (note.group < 0 || !groupWrites(t, target.group, gid_t(note.group))))
        return Status::Ok();
    for (const Named& g : n.groups)
        if ((n.through(g.bits) & 2) != 0 && !groupWrites(t, target.group, gid_t(g.id))) return Status::Ok();
    within = true;
    return Status::Ok();
}

Status giveAccessOf(const FileRights& r, int to) {
    struct stat made {};
    Status s = statFd(to, made);
    if (!s.ok()) return s;
    ListHold old;
    bool unsupported = true;
    if (r.attributes != nullptr) {
        s = readAccessList(r.attributes->fd, old.list, unsupported);
        if (!s.ok()) return s;
    }
    const Entries was = old.list != nullptr ? entriesOf(old.list) : entriesOfMode(r.mode);
    const uint32_t oldOwner = r.owner >= 0 ? uint32_t(r.owner) : uint32_t(made.st_uid);
    const uint32_t oldGroup = r.group >= 0 ? uint32_t(r.group) : uint32_t(made.st_gid);
    const uint32_t newGroup = uint32_t(made.st_gid);
    const bool kept = oldOwner == made.st_uid && oldGroup == newGroup;
    const bool exact = kept || groupCanSay(was, oldGroup, newGroup);
    if (!exact && !r.narrowed)
        return Status::Error(err::kPathFileAccess, "the group " + std::to_string(newGroup) +
                                                       " cannot be given what the list gave its members: the rights "
                                                       "cannot be kept");
    Entries wanted = kept ? was : carried(was, oldOwner, oldGroup, uint32_t(made.st_uid), newGroup);
    if (!exact) narrowGroup(wanted, was);
    ListHold list;
    if (!listOf(wanted, list)) return fromErrno(errno, Subject::io, "access list");
    s = giveAccessList(to, list.list, unsupported);
    if (!s.ok() || !unsupported) return s;
    // A file system without lists: the mode alone, where it says it all,
    // else narrowed for a note and refused for a save (it is written in
    // place).
    const ModeFit fit = modeFor(was, wanted.owner, oldOwner == made.st_uid, oldGroup == newGroup);
    if (!fit.exact && !r.narrowed)
        return Status::Error(err::kPathFileAccess, "the file system keeps no access lists and no mode says whom the "
                                                   "file let in: the rights cannot be kept");
    return changeMode(to, fit.mode);
}

}  // namespace bau::sys
