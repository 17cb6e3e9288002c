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
    // Where they need nothing, an empty mask would have the system pass
    // the list over, and let everyone it names in by all others' bits: the
    // mask is then execute alone, which none of them has.
    void maskWhatTheEntriesNeed() {
        masked = !users.empty() || !groups.empty();
        mask = group;
        for (const Named& n : users) mask |= n.bits;
        for (const Named& n : groups) mask |= n.bits;
        if (masked && mask == 0) mask = 1;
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

// The list as the system's check reads it. Its mask is the mode's group
// bits, and where they are empty the list is not asked at all: the owner
// has his bits, the owning group's members nothing, and everybody else
// all others' bits, whoever its named entries name.
Entries asChecked(const Entries& e) {
    return e.masked && e.mask == 0 ? entriesOfMode(e.owner << 6 | e.other) : e;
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
    // The new group's members: what the old group entry gave them where
    // the group is kept, else all others' bits where the old list names
    // it not, and what a named entry of it gave (a list may name its own
    // group: its members matched both).
    if (newGroup == oldGroup) out.group = old.through(old.group);
    else if (find(old.groups, newGroup) == nullptr) out.group = old.other;
    if (const Named* n = find(old.groups, newGroup)) out.group |= old.through(n->bits);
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
    const Entries e = list.list != nullptr ? asChecked(entriesOf(list.list)) : entriesOfMode(r.mode);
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
    out = list.list != nullptr ? asChecked(entriesOf(list.list)) : entriesOfMode(r.mode);
    return Status::Ok();
}

// Whether the user `user` (one no entry names where `anybody`), in
// exactly the groups of `groups` that `among` lists, may write the file
// whose entries are `e` and whose owner and group are `owner` and `group`,
// in the system's order of the check: owner, named user, the groups (any
// entry that matches and gives write grants it), all others; each entry
// but the owner's and all others' through the mask.
bool writes(const Entries& e, int64_t owner, int64_t group, uint32_t user, bool anybody,
            const std::vector<gid_t>& among, uint32_t groups) {
    if (!anybody && owner >= 0 && user == uint32_t(owner)) return (e.owner & 2) != 0;
    if (const Named* n = anybody ? nullptr : find(e.users, user)) return (e.through(n->bits) & 2) != 0;
    bool matched = false;
    uint32_t bits = 0;
    for (std::size_t i = 0; i < among.size(); ++i) {
        if ((groups >> i & 1) == 0) continue;
        if (group >= 0 && among[i] == gid_t(group)) {
            matched = true;
            bits |= e.through(e.group);
        }
        if (const Named* n = find(e.groups, among[i])) {
            matched = true;
            bits |= e.through(n->bits);
        }
    }
    return ((matched ? bits : e.other) & 2) != 0;
}

// More groups than this, the check is not made through (each combination
// of them is tried): a note of such a list counts as one others may write.
constexpr std::size_t kMostGroups = 12;

}  // namespace

Status writersWithin(const FileRights& note, const FileRights& target, bool& within) {
    within = false;
    Entries n, t;
    Status s = entriesFor(note, n);
    if (s.ok()) s = entriesFor(target, t);
    if (!s.ok()) return s;
    // Who is in which group the system's lists need not know (a process
    // may have groups they show him in no longer, or never did): every
    // combination of the groups either file names is tried, for every user
    // an entry names and for anybody they name not.
    std::vector<gid_t> among;
    const auto addGroup = [&](int64_t g) {
        if (g >= 0 && std::find(among.begin(), among.end(), gid_t(g)) == among.end()) among.push_back(gid_t(g));
    };
    addGroup(note.group);
    addGroup(target.group);
    for (const Named& g : n.groups) addGroup(g.id);
    for (const Named& g : t.groups) addGroup(g.id);
    if (among.size() > kMostGroups) return Status::Ok();
    std::vector<uint32_t> users;
    const auto addUser = [&](int64_t u) {
        if (u >= 0 && u != note.owner && std::find(users.begin(), users.end(), uint32_t(u)) == users.end())
            users.push_back(uint32_t(u));
    };
    addUser(target.owner);
    for (const Named& u : n.users) addUser(u.id);
    for (const Named& u : t.users) addUser(u.id);
    // The note's owner aside: the caller asks for him. The file's owner may
    // change its rights: he counts as one who may write it.
    const uint32_t combinations = uint32_t(1) << among.size();
    for (std::size_t i = 0; i <= users.size(); ++i) {
        const bool anybody = i == users.size();
        const uint32_t user = anybody ? 0 : users[i];
        if (!anybody && target.owner >= 0 && user == uint32_t(target.owner)) continue;
        for (uint32_t groups = 0; groups < combinations; ++groups)
            if (writes(n, note.owner, note.group, user, anybody, among, groups) &&
                !writes(t, target.owner, target.group, user, anybody, among, groups))
                return Status::Ok();
    }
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
    // A list kept whole goes as it is; one carried says what the system
    // grants by it (named entries that an empty mask leaves unasked name
    // nobody).
    const Entries listed = old.list != nullptr ? entriesOf(old.list) : entriesOfMode(r.mode);
    const Entries was = asChecked(listed);
    const uint32_t oldOwner = r.owner >= 0 ? uint32_t(r.owner) : uint32_t(made.st_uid);
    const uint32_t oldGroup = r.group >= 0 ? uint32_t(r.group) : uint32_t(made.st_gid);
    const uint32_t newGroup = uint32_t(made.st_gid);
    const bool kept = oldOwner == made.st_uid && oldGroup == newGroup;
    const bool exact = kept || groupCanSay(was, oldGroup, newGroup);
    if (!exact && !r.narrowed)
        return Status::Error(err::kPathFileAccess, "the group " + std::to_string(newGroup) +
                                                       " cannot be given what the list gave its members: the rights "
                                                       "cannot be kept");
    Entries wanted = kept ? listed : carried(was, oldOwner, oldGroup, uint32_t(made.st_uid), newGroup);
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
