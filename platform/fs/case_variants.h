#pragma once
// The case variants of folders that the apartment found by listing their
// parent, kept so that a path given in other letters is not listed again at
// every open (a home or a share's top folder may hold thousands of entries).
//
// What is kept must lead where a fresh walk leads: in a folder, the name as
// given where it exists, else the lowest of its case variants in byte order.
// Both depend on the folder's entries alone, and every entry added, removed
// or renamed moves the folder's modification and status-change times. So a
// listing keeps, for the name looked up, every variant it found, and for
// the folder its device, inode, both times, size and link count, read
// before the entries. The name as given is taken when the listing found
// it, without a look: should it be gone since, the path leads nowhere and
// is walked again. Another variant is taken only while a `stat` of the
// folder shows the same; else every name kept for the folder is dropped
// and the folder is listed again. So the exact name or a lower variant made
// beside a kept folder by another program is seen at the next resolution,
// a higher variant changes nothing, and a kept folder removed and made
// again in other letters is found as before.
//
// Folder times come from a coarse clock (the kernel's tick; a file server's
// clock; two seconds on FAT), so an entry made within the tick of the
// change before it leaves the times as they were: names are taken only
// from a listing that is settled (platform/fs/folder_stamps.h says when).
// The names of an unsettled listing serve the resolution, or the call, that
// listed them, and the next one lists the folder again.
//
// A folder is looked at once per resolution, or once per call while a
// `OneFolderLookPerCall` is alive in the thread: the project open resolves
// some twenty names through the same folders, and takes them all from the
// folders as they were at its start.
//
// Files are not kept: their names come and go with every save. At most
// 4,096 names (or folders) are kept; beyond that all are dropped.

#include <cstdint>
#include <string>

namespace bau {

struct CaseMatch {
    std::string name;  // as on disk
    bool isFolder = false;
};

// A resolution starts: a folder it looks at is looked at again, unless a
// call's look is open.
void beginCaseLook();

// The name to take for `given` (UTF-8; `serverName` is the server's text)
// in the folder `dirOs` ("" is the root) by what the apartment kept: `given`
// when the folder's listing found it, else the lowest variant while the
// folder is as listed. Empty when nothing kept applies; a folder found
// changed loses what was kept for it, and `changed` is set.
std::string keptCaseVariant(const std::string& dirOs, const std::string& serverName, const std::string& given,
                            bool& changed);

// Lists `dirOs` for the entries equal to `serverName` but for letter case
// (names the code page cannot hold are passed over) and gives the lowest.
// They are kept when it is a folder or when `more` (a name follows it on
// the path, so it can only be a folder).
bool listCaseVariant(const std::string& dirOs, const std::string& serverName, bool more, CaseMatch& match);

// A path through kept names led nowhere: the folder is looked at again
// before its names are taken once more (something changed, perhaps within
// the look), or the name kept for one name in it goes.
void lookAgainAt(const std::string& dirOs);
void dropCaseVariant(const std::string& dirOs, const std::string& serverName);

// How many folders the apartment has listed to find case variants.
uint64_t caseListings();

// One public call that opens many files through the same folders (the
// project open): while one of these is alive in the thread, each folder
// holding kept variants is looked at (one `stat`) at most once.
class OneFolderLookPerCall {
public:
    OneFolderLookPerCall();
    ~OneFolderLookPerCall();
    OneFolderLookPerCall(const OneFolderLookPerCall&) = delete;
    OneFolderLookPerCall& operator=(const OneFolderLookPerCall&) = delete;
};

}  // namespace bau
