#pragma once
// Who may read and write a file that takes another's place (a save's new
// file, a copy, a writer's note beside its data file): exactly whom the
// other lets in, whoever makes it.
//
// - The file's access list is set whole, always: a list it inherited from
//   its folder's default entries never stays on it (a list the mode can say
//   removes the file's own and sets the mode).
// - Where the file has the other's owner and group, it gets the other's
//   list as it is. Where its maker could not give it them (a user may not
//   give a file away, nor give it a group of which he is no member), their
//   rights go along as named entries: the old owner a user entry with the
//   owner's bits, the old group a group entry with its bits, the new owner
//   what the list gave him, the new group what it gave its members (a named
//   entry of theirs, else what all others had). Every entry keeps what the
//   old mask let through and the mask becomes what the entries need, so
//   only the owner's name changes.
// - A new group the old list does not name lets its members in by what all
//   others had: exact only where every old group entry (through the old
//   mask) gave at least that. Where one gave less (a group shut out, a
//   mask that narrows the groups), a member of both would gain and no list
//   of this owner and group can say the old one: the rights cannot be had
//   (75), and the save writes its target in place instead.
// - A list is read as the system's check reads it: where its mask (the
//   mode's group bits) is empty, the system does not ask it, and the mode
//   alone decides: the owner by his bits, the owning group's members by
//   none, everybody else, named or not, by all others'. So its named
//   entries name nobody, and what a file of another owner or group carries
//   of it is what the mode gave. A list made here never has named entries
//   and an empty mask (its entries would then hold back nobody): where the
//   entries give nothing, the mask is execute alone.
// - Where the file system keeps no lists, the mode alone must say it.
//   Whoever changes class may or may not be in the new one: where the
//   owner changes, the old owner falls into the group's class or all
//   others'; where the group changes, the old group's members and all
//   others fall into either. So a mode is exact where the owner and group
//   are kept; where only the group changes, where the old group had what
//   all others had (0600, 0644, 0666 saved by their owner from outside
//   the group); where the owner changes, where the old owner had that as
//   well (0666 saved by anybody). There the new file takes the target's
//   mode, with its maker's own bits as owner; elsewhere 75, and the save
//   writes its target in place. The same reckoning narrows a note's mode
//   (`modeFor`): one routine says both.
// - A writer's note cannot be written in place, and refusing it would
//   refuse a change the writer may make (on a share without lists, every
//   change by anyone but the owner). Its rights are narrowed instead
//   (`FileRights::narrowed`): the new group's entry gives what every group
//   entry and all others had at least; without lists, a class the old
//   owner (where he is no longer the owner) or the old group's members
//   (where it is no longer the group) may now fall into gives no more
//   than they had. Nobody gets in further than to the data file; a
//   member of the writer's group in no group the list names may read or
//   write the note less, while it lives.

#include "core/status.h"
#include "platform/fs/file_system.h"

#include <cstdint>
#include <vector>

#include <sys/types.h>

namespace bau::sys {

// How the file whose rights `r` are (its list read through
// `r.attributes`, else its mode) lets in the user `user` acting for
// `groups`, as the system's access check goes (a list with an empty mask
// not asked), the superuser aside: the class that decides, the bits it
// gives (rwx as 4, 2, 1, through the mask) and, where his groups decide,
// which of them give write.
struct AccessFor {
    enum class By { owner, user, group, others };
    By by = By::others;
    uint32_t bits = 0;
    std::vector<gid_t> writingGroups;
};
Status accessFor(const FileRights& r, uid_t user, const std::vector<gid_t>& groups, AccessFor& out);

// Whether everyone the file whose rights are `note` lets write (its owner
// aside: the caller asks for him) may write the file whose rights are
// `target`, each user judged in the system's order of the check (owner,
// named user, groups, all others, through the mask) in both, whatever
// groups he is in: the system's lists are not asked, for a process may be
// in groups they do not show. A user held back by a named entry of the
// target is one who may not, unless the note holds him back as well; the
// target's owner counts as one who may (he may change its rights). A list
// with an empty mask is judged as the system judges it: by the mode alone.
Status writersWithin(const FileRights& note, const FileRights& target, bool& within);

// Gives the file open as `to`, whose owner and group are what they will
// stay, the access of the file whose rights `r` are (its list read through
// `r.attributes`, else its mode). 75 where that cannot be had.
Status giveAccessOf(const FileRights& r, int to);

}  // namespace bau::sys
