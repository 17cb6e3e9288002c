#pragma once
// Every system call of the file layer goes through here: retried on EINTR,
// descriptors opened close-on-exec, and errno turned into the platform's
// error numbers by one function.

#include "core/status.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/acl.h>
#include <sys/stat.h>
#include <sys/types.h>

namespace bau::sys {

// What the failing call was about; decides e.g. 53 (file) against 76 (folder).
enum class Subject { file, folder, lock, io };

int32_t platformError(int errnoValue, Subject subject);
// A status for errno with the call and the (Windows-1252) path as detail.
Status fromErrno(int errnoValue, Subject subject, const std::string& what);

// A file made by the open (O_CREAT) gets `createMode` less the umask.
Status openFile(const std::string& osPath, int flags, int& fd, mode_t createMode = 0666);
// A descriptor of -1 is passed over. The descriptor is gone even on failure.
// For a descriptor that holds no lock or share marker (else releaseAndClose).
Status closeFd(int fd);
// For destructors and failure paths: never throws, reports nothing.
void closeQuietly(int fd) noexcept;

// The process this runs in; a holder of a descriptor notes it at the open.
pid_t thisProcess();
// Gives back every lock and share marker of the open-file description
// `fd` belongs to, then closes `fd` (as closeFd). A close alone lets them
// go only once no descriptor of the description is left anywhere, and a
// child made by fork, vfork or posix_spawn holds copies of every one (a
// forked child for its whole life, a started program until its exec): so
// what this process gives back would stay held for others. The release
// is made only by the process that opened the descriptor (`opener`): a
// forked child closing its copies leaves the parent's holds alone. Every
// other descriptor of the description in this process loses them as well.
Status releaseAndClose(int fd, pid_t opener);
// The same for destructors and failure paths: never throws, reports nothing.
void releaseAndCloseQuietly(int fd, pid_t opener) noexcept;
Status readAt(int fd, int64_t offset, char* buf, std::size_t n, std::size_t& got);
Status writeAt(int fd, int64_t offset, const char* buf, std::size_t n);
// The same telling how many bytes reached the file, from the first on, also
// when the write fails part-way.
Status writeAt(int fd, int64_t offset, const char* buf, std::size_t n, std::size_t& written);

// One write of a sequence that must reach the file in order.
struct OrderedWrite {
    int64_t offset = 0;
    const char* data = nullptr;
    std::size_t length = 0;
};
// Writes each piece whole, one after the other: a piece starts only when
// the one before it is done, so a process killed in between leaves the
// pieces before written and the ones after not. Handed to the kernel as
// linked requests in few calls where the system offers them, else one
// write each. `written` counts the pieces done, also on failure, and `cut`
// the bytes of the next piece that reached the file before it failed.
Status writeInOrder(int fd, const std::vector<OrderedWrite>& pieces, std::size_t& written, std::size_t& cut);
Status statFd(int fd, struct stat& st);
// Follows links; ENOENT → 53 or 76 by subject.
Status statPath(const std::string& osPath, struct stat& st, Subject subject);
// The name itself: a link is not followed.
Status linkStatPath(const std::string& osPath, struct stat& st);
// When the file at the name (a link not followed) was made and last
// changed, where its file system keeps a birth time (`bornKnown`), with
// its device and file number, so that a caller holding the file can tell
// it is the one he holds.
struct FileTimes {
    bool bornKnown = false;
    struct timespec born {}, changed {};
    uint64_t device = 0, inode = 0;
};
Status timesOfPath(const std::string& osPath, FileTimes& times);
// The same of an open file.
Status timesOfFd(int fd, FileTimes& times);
// The generation the file system drew for the open file's number when the
// file was made (ext2/3/4 keep one in every inode, and a number given
// again gets a new one): `known` false where it keeps none. The descriptor
// must be one of a real open (an O_PATH one refuses the question).
Status generationOfFd(int fd, uint32_t& generation, bool& known);
// A user attribute of an open file: `value` its text, `missing` where the
// file has none of the name (an error of its own: 57 or 75 where its file
// system keeps no such attribute).
Status userAttribute(int fd, const char* name, std::string& value, bool& missing);
// Sets it; only a user who may write the file may.
Status setUserAttribute(int fd, const char* name, const std::string& value);
// The same for a look that is no failure where nothing is there (a note's
// name, mostly free): whether something has the name, without a word
// about why not (errno tells). Every read and open looks so.
bool linkStatQuiet(const std::string& osPath, struct stat& st);
bool pathExists(const std::string& osPath, bool* isFolder = nullptr);
// Whether the user the process acts as may write the name itself (a link
// not followed), by the rights the system grants his effective ids, access
// lists included, without opening it: `may` false where that is refused.
Status mayWritePath(const std::string& osPath, bool& may);
// Whether the folder of the name lets the user the process acts as put
// another file in its place or take the name away, as far as its sticky
// bit says (his right to write the folder is not asked): in a folder with
// it only the name's owner, the folder's owner and a process that may act
// on others' files (CAP_FOWNER, as the superuser's) may. Asked of the name
// itself, a link not followed; `may` true for a missing name, and
// `missing` set where the folder has the bit and the name is missing.
Status mayReplaceName(const std::string& osPath, bool& may, bool* missing = nullptr);
Status truncateFd(int fd, int64_t bytes);
// Claims the disk space for [0, length) without changing the file's length
// (fallocate, keeping the size), so the writes into it cannot run out of
// space; 61 when the disk lacks it. `claimed` is false, and the status ok,
// on a file system that offers no claim.
Status claimSpace(int fd, int64_t length, bool& claimed);
// fchown on the descriptor. A change this user or this file system may
// not make (EPERM, EINVAL for an id the system cannot map, ENOTSUP) sets
// `refused` and is no error; any other failure is.
Status changeOwner(int fd, uid_t owner, gid_t group, bool& refused);
// fchmod on the descriptor.
Status changeMode(int fd, mode_t mode);
// The user the process acts as, and the groups it acts for: its effective
// group and the others.
uid_t processUser();
// The user's name as the system's user list knows it, else his number.
std::string userName(uid_t user);
std::vector<gid_t> processGroups();
// The groups the system's user and group lists give the user `user`
// (getpwuid_r, getgrouplist): his primary group and the others; `known`
// false, and none, where he has no entry in the user list.
Status groupsOfUser(uid_t user, std::vector<gid_t>& groups, bool& known);
// The access list of the file open as `fd` (acl_get_fd: one made from the
// mode where the file has none); null with `unsupported` set where its
// file system keeps no lists. The caller frees it (acl_free).
Status readAccessList(int fd, acl_t& list, bool& unsupported);
// Gives the file open as `fd` the list (acl_set_fd: a list the mode can
// say removes the file's own and sets the mode); `unsupported` set, and no
// error, where its file system keeps no lists.
Status giveAccessList(int fd, acl_t list, bool& unsupported);
// A shared read-write mapping of [offset, offset + length) (offset a
// multiple of the page size), and its release.
Status mapShared(int fd, int64_t offset, std::size_t length, char*& at);
void unmapQuietly(char* at, std::size_t length) noexcept;
// Makes a mapping from mapShared `length` bytes long, perhaps at another
// address (its pages and their page-table entries go along).
Status remapShared(char*& at, std::size_t oldLength, std::size_t length);
// Has the system fault in every page of [at, at + length) (at a page
// boundary) writable at once, instead of one fault per page touched. Fails
// where a store would raise SIGBUS (a page past the end of the file, a full
// disk) and on a system without the request.
Status populateWritable(char* at, std::size_t length);
// fsync: the file's bytes (or, on a folder's descriptor, its names) are on
// the disk when it returns.
Status syncFd(int fd);
// Who is told, in this apartment, of every sync that reached the disk: the
// descriptor just synced (a file's, or the folder's of syncFolderOf), still
// open. For a test's twin of a power cut, which keeps what the disk holds
// (platform/fs/faulty_file_system.h); nullptr tells nobody.
using SyncWitness = std::function<void(int fd)>;
void setSyncWitness(SyncWitness witness);

// F_OFD_SETLK with type F_RDLCK, F_WRLCK or F_UNLCK; a conflict sets
// `acquired` false and is no error.
Status setLock(int fd, short type, int64_t offset, int64_t length, bool& acquired);
// Releases a range; for destructors, never throws.
void unlockQuietly(int fd, int64_t offset, int64_t length) noexcept;
// F_OFD_GETLK: whether a lock of `type` could be taken (no other opener's lock in the way).
Status lockIsFree(int fd, short type, int64_t offset, int64_t length, bool& free);

Status removeFile(const std::string& osPath);
Status removeDir(const std::string& osPath);
Status makeDir(const std::string& osPath);
// Fails with 58 when `to` exists.
Status renameNoReplace(const std::string& from, const std::string& to);
Status renameReplace(const std::string& from, const std::string& to);
// Gives the file `from` the name `to` in one step, only while `to` is
// free (58 else, and nothing changes): renameat2 without replace, or, on a
// file system without it, a link(2), which refuses an existing name just
// as atomically, and the removal of `from` (a process killed between the
// two leaves the file with both names: `from` is litter). Never for a
// folder. Where the file system refuses links as well (FAT, some shares)
// nothing changes and `unsupported` is set.
Status publishNoReplace(const std::string& from, const std::string& to, bool& unsupported);
// Syncs the folder of `osPath`, so that a name made or removed in it is on
// the disk, as a file's sync puts its bytes there. Ok without a sync where
// the user may not read the folder or its file system syncs no folder.
Status syncFolderOf(const std::string& osPath);

struct RawEntry {
    std::string name;  // as the system stores it (UTF-8 as a rule)
    bool isFolder = false;
    int64_t size = 0;
};
// What a listing saw of the folder itself: its `stat`, taken after the
// folder was opened and before its entries were read (a change meanwhile
// shows as a later time), the moment just before the open, and the kind of
// its file system (the `statfs` magic).
struct FolderLook {
    struct stat folder {};
    struct timespec before {};
    int64_t fileSystem = 0;
};
// Without `details` only the names are filled in (no stat per entry).
Status readDir(const std::string& osPath, std::vector<RawEntry>& entries, bool details, FolderLook* look = nullptr);
// One pass over the names of `osPath` ("." and ".." left out), each handed
// to `each` as the system keeps it (no copy, valid during the call) with
// whether the listing marks it a folder; nothing is kept or looked at.
Status scanDir(const std::string& osPath, const std::function<void(std::string_view name, bool isFolder)>& each,
               FolderLook* look = nullptr);
// The same, each name with the file number its entry gives (a hint: some
// file systems number entries otherwise than the files a stat shows).
Status scanDirNumbered(const std::string& osPath,
                       const std::function<void(std::string_view name, bool isFolder, uint64_t number)>& each,
                       FolderLook* look = nullptr);
// The process's current folder. Where it cannot be found, the error, with
// `osPath` the name a removed one had as the system still tells it ("" where
// it tells none).
Status processCwd(std::string& osPath);
// "<process>-<thread>": tells apart temporary names of concurrent users.
std::string processTag();
// Bytes from the system's random source.
Status randomBytes(char* buf, std::size_t n);
// Removes the name when it is a regular file; a link, a folder or anything
// else stays (unlink never follows a link, so a swap meanwhile harms no
// target). False when nothing was removed.
bool removeIfRegularFile(const std::string& osPath);

}  // namespace bau::sys
