/*
 * Wraps the Linux calls for files, folders, locks, attributes, mappings and user lists, so that
 * callers get a Status and reference results instead of return codes and errno. The common path
 * runs a call, through retry where a signal may cut it short, and hands errno to fromErrno, which
 * takes its number from platformError. Limits a caller is expected to meet, such as a lock held
 * elsewhere or a file system without access lists, come back in a flag of their own, so callers
 * must read the flag as well as the status. The one state kept between calls is the sync witness,
 * which syncFd and syncFolderOf tell of each sync that succeeded. Locks must be given back before
 * their descriptor is closed, which releaseAndClose sees to.
 */
#include "platform/fs/posix_calls.h"

#include "core/apartment.h"
#include "platform/codepage/codepage.h"
#include "platform/fs/own_holds.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <linux/capability.h>
#include <linux/fs.h>
#include <pwd.h>
#include <sys/mman.h>
#include <sys/ioctl.h>
#include <sys/random.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace bau::sys {

// The subject changes the answer for three groups only: ENOENT, EACCES with EPERM, and EEXIST.
// EACCES on a lock is kPermissionDenied, for example, while on a file it is kPathFileAccess; the
// other codes map alike for every subject.
int32_t platformError(int e, Subject subject) {
    switch (e) {
    case 0: return 0;
    case ENOENT: return subject == Subject::folder ? err::kPathNotFound : err::kFileNotFound;
    case ENOTDIR: return err::kPathNotFound;
    case EACCES:
    case EPERM: return subject == Subject::lock ? err::kPermissionDenied : err::kPathFileAccess;
    case EAGAIN:
    case EDEADLK:
    case EBUSY:
    case ETXTBSY: return err::kPermissionDenied;
    case EEXIST: return subject == Subject::folder ? err::kPathFileAccess : err::kFileExists;
    case ENOTEMPTY:
    case EISDIR:
    case EROFS:
    case ELOOP: return err::kPathFileAccess;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return err::kDiskFull;
    case EMFILE:
    case ENFILE: return err::kTooManyFiles;
    case ENAMETOOLONG:
    case EBADF: return err::kBadFileNumber;
    case EIO:
    case ESTALE:
    case ENOLCK:
    // A network drive that did not answer in time or lost its server: a
    // passing failure of the device, never a folder where nothing may be made.
    case ETIMEDOUT:
    case ENOTCONN:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENETDOWN:
    case ENETUNREACH:
    case ENETRESET:
    case ECONNRESET:
    case ECONNABORTED:
    case ECONNREFUSED:
    case EREMOTEIO:
    case ENOLINK:
    case ECOMM: return err::kDeviceIo;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM: return err::kDeviceUnavailable;
    case EXDEV: return err::kRenameAcrossDisks;
    case ENOMEM: return err::kOutOfMemory;
    case EINVAL: return err::kIllegalCall;
    // What is not known here is no refusal of the user's rights (75 would
    // send a save to write its target in place): a failure of the device.
    default: return err::kDeviceIo;
    }
}

// The errno comes in by value, so nothing the conversion of the text does to errno can change the
// number reported or its message.
Status fromErrno(int e, Subject subject, const std::string& what) {
    return Status::Error(platformError(e, subject), utf8ToCp1252(what) + ": " + std::strerror(e));
}

namespace {
// Fits only calls that fail with -1 and leave the reason in errno; getpwuid_r, which returns its
// error, and acl_get_fd, which returns a null pointer, have loops of their own. The call is made
// again whole, so it must work out its arguments from the current state each time.
template <class Call>
auto retry(Call call) {
    for (;;) {
        auto r = call();
        if (r != -1 || errno != EINTR) return r;
    }
}
}  // namespace

// After a failure `fd` is -1, a value closeFd and closeQuietly pass over, so a caller's cleanup
// needs no case of its own.
Status openFile(const std::string& osPath, int flags, int& fd, mode_t createMode) {
    fd = retry([&] { return ::open(osPath.c_str(), flags | O_CLOEXEC, createMode); });
    if (fd < 0) return fromErrno(errno, Subject::file, "open " + osPath);
    return Status::Ok();
}

Status closeFd(int fd) {
    // Never retried: on Linux the descriptor is gone even when close reports
    // EINTR. A late write error of a network mount shows here.
    if (fd < 0 || ::close(fd) == 0 || errno == EINTR) return Status::Ok();
    return fromErrno(errno, Subject::io, "close");
}

void closeQuietly(int fd) noexcept {
    if (fd >= 0) ::close(fd);
}

pid_t thisProcess() { return ::getpid(); }

namespace {
// The whole range of the description, share markers past the lockable
// range included (a length of 0 reaches to the end of every offset).
void releaseAll(int fd, pid_t opener) noexcept {
    if (fd < 0 || opener != ::getpid()) return;
    unlockQuietly(fd, 0, 0);
    own_holds::forget(fd);
}
}  // namespace

Status releaseAndClose(int fd, pid_t opener) {
    // The release has to come first: once the descriptor is closed, its number may at once belong
    // to another open, and both the unlock and the forgetting would then hit that one.
    releaseAll(fd, opener);
    return closeFd(fd);
}

void releaseAndCloseQuietly(int fd, pid_t opener) noexcept {
    releaseAll(fd, opener);
    closeQuietly(fd);
}

// Ok with `got` below `n` means the file ended. Asked for 100 bytes at offset 50 of a 120-byte
// file, the first pread gives 70, the second 0, and `got` is 70. After a failure `got` still
// counts the bytes read before it.
Status readAt(int fd, int64_t offset, char* buf, std::size_t n, std::size_t& got) {
    got = 0;
    while (got < n) {
        ssize_t r = retry([&] { return ::pread(fd, buf + got, n - got, offset + int64_t(got)); });
        if (r < 0) return fromErrno(errno, Subject::io, "read");
        if (r == 0) break;  // end of file
        got += std::size_t(r);
    }
    return Status::Ok();
}

Status writeAt(int fd, int64_t offset, const char* buf, std::size_t n, std::size_t& written) {
    // A write cut short (a full disk, a size limit) is carried on from where
    // it stopped; when the rest is refused, `written` tells how far it came.
    written = 0;
    while (written < n) {
        ssize_t r = retry([&] { return ::pwrite(fd, buf + written, n - written, offset + int64_t(written)); });
        if (r < 0) return fromErrno(errno, Subject::io, "write");
        // Bytes were still left to write, so going round again after a zero could loop without
        // end; it is reported as a full disk instead.
        if (r == 0) return Status::Error(err::kDiskFull, "write: nothing written");
        written += std::size_t(r);
    }
    return Status::Ok();
}

Status writeAt(int fd, int64_t offset, const char* buf, std::size_t n) {
    std::size_t written = 0;
    return writeAt(fd, offset, buf, n, written);
}

Status statFd(int fd, struct stat& st) {
    if (::fstat(fd, &st) != 0) return fromErrno(errno, Subject::io, "fstat");
    return Status::Ok();
}

Status statPath(const std::string& osPath, struct stat& st, Subject subject) {
    if (::stat(osPath.c_str(), &st) != 0) return fromErrno(errno, subject, "stat " + osPath);
    return Status::Ok();
}

Status linkStatPath(const std::string& osPath, struct stat& st) {
    if (::lstat(osPath.c_str(), &st) != 0) return fromErrno(errno, Subject::file, "lstat " + osPath);
    return Status::Ok();
}

namespace {
// Serves names and descriptors alike: a name is looked up from AT_FDCWD, while an empty path with
// AT_EMPTY_PATH makes statx ask about the descriptor `at` itself.
Status timesAt(int at, const std::string& osPath, int flags, FileTimes& times) {
    times = FileTimes{};
    struct statx stx {};
    if (::statx(at, osPath.c_str(), flags, STATX_BTIME | STATX_CTIME | STATX_INO, &stx) != 0)
        return fromErrno(errno, Subject::file, "statx " + osPath);
    // The mask tells what the file system really filled in. `born` is copied below in either case,
    // so it means something only where `bornKnown` is true.
    times.bornKnown = (stx.stx_mask & STATX_BTIME) != 0;
    times.born = {time_t(stx.stx_btime.tv_sec), long(stx.stx_btime.tv_nsec)};
    times.changed = {time_t(stx.stx_ctime.tv_sec), long(stx.stx_ctime.tv_nsec)};
    // Put together from its two halves, so that it compares directly with the `st_dev` a stat
    // gives.
    times.device = uint64_t(makedev(stx.stx_dev_major, stx.stx_dev_minor));
    times.inode = uint64_t(stx.stx_ino);
    return Status::Ok();
}
}  // namespace

Status timesOfPath(const std::string& osPath, FileTimes& times) {
    return timesAt(AT_FDCWD, osPath, AT_SYMLINK_NOFOLLOW, times);
}

Status timesOfFd(int fd, FileTimes& times) { return timesAt(fd, "", AT_EMPTY_PATH, times); }

// Three outcomes: ok with `known` true, ok with `known` false where the file system keeps no
// generation, and an error. A zero in `generation` alone proves nothing, since it is also the
// starting value.
Status generationOfFd(int fd, uint32_t& generation, bool& known) {
    generation = 0;
    known = false;
    // The kernel writes an int through the pointer the request names a long.
    long value = 0;
    if (::ioctl(fd, FS_IOC_GETVERSION, &value) == 0) {
        generation = uint32_t(value);
        known = true;
        return Status::Ok();
    }
    // A file system that keeps none answers so; anything else is a failure.
    if (errno == ENOTTY || errno == ENOTSUP || errno == EOPNOTSUPP || errno == ENOSYS || errno == EINVAL)
        return Status::Ok();
    return fromErrno(errno, Subject::file, "generation");
}

Status userAttribute(int fd, const char* name, std::string& value, bool& missing) {
    value.clear();
    missing = false;
    char text[256];
    // A value longer than the 256 bytes is never cut: fgetxattr fails with ERANGE, which
    // platformError turns into kDeviceIo by its default, and `value` stays empty. The length comes
    // from `got`, as attribute values carry no terminator of their own.
    const ssize_t got = ::fgetxattr(fd, name, text, sizeof text);
    if (got >= 0) {
        value.assign(text, std::size_t(got));
        return Status::Ok();
    }
    // None of the name is the usual answer: no text of a failure built.
    missing = errno == ENODATA;
    if (missing) return Status::Error(err::kFileNotFound);
    return fromErrno(errno, Subject::file, std::string("attribute ") + name);
}

Status setUserAttribute(int fd, const char* name, const std::string& value) {
    // Flags of 0 make the attribute where it is missing and replace it where it exists.
    if (::fsetxattr(fd, name, value.data(), value.size(), 0) != 0)
        return fromErrno(errno, Subject::file, std::string("attribute ") + name);
    return Status::Ok();
}
bool linkStatQuiet(const std::string& osPath, struct stat& st) { return ::lstat(osPath.c_str(), &st) == 0; }

// Links are followed, so a link whose target is gone counts as nothing there, whereas
// linkStatQuiet would find the link. `isFolder` is left untouched when the answer is false.
bool pathExists(const std::string& osPath, bool* isFolder) {
    struct stat st {};
    if (::stat(osPath.c_str(), &st) != 0) return false;
    if (isFolder) *isFolder = S_ISDIR(st.st_mode);
    return true;
}

Status mayWritePath(const std::string& osPath, bool& may) {
    may = true;
    // AT_EACCESS asks by the effective ids; without it the real ids would be checked, which differ
    // in a process that acts as another user. A missing name is an error here, and `may` is then
    // still true, so the status must be read first.
    if (::faccessat(AT_FDCWD, osPath.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) == 0) return Status::Ok();
    if (errno != EACCES && errno != EPERM) return fromErrno(errno, Subject::file, "faccessat " + osPath);
    may = false;
    return Status::Ok();
}

namespace {

// Whether the process may act on files it does not own as their owner
// (CAP_FOWNER in its effective set); where the set cannot be read, whether
// it acts as the superuser.
bool actsAsAnyOwner() {
    // Version 3 of the interface hands back the capabilities in two 32-bit words, hence the array;
    // a pid of 0 asks about the caller itself. CAP_FOWNER is number 3, so the macros below pick
    // word 0 and the bit of value 8.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, data) != 0) return ::geteuid() == 0;
    return (data[CAP_TO_INDEX(CAP_FOWNER)].effective & CAP_TO_MASK(CAP_FOWNER)) != 0;
}

}  // namespace

Status mayReplaceName(const std::string& osPath, bool& may, bool* missing) {
    may = true;
    if (missing != nullptr) *missing = false;
    struct stat named {}, folder {};
    // The folder first: without the bit (most folders) the name is not asked.
    const std::size_t slash = osPath.rfind('/');
    // The folder part of the name: "/a/b" gives "/a", "/b" gives "/", and a bare "b" gives the
    // current folder ".".
    Status s = statPath(slash == std::string::npos ? "." : slash == 0 ? "/" : osPath.substr(0, slash), folder,
                        Subject::folder);
    // Two ways out share this line: a failed stat returns its error, and a folder without the
    // sticky bit returns ok with `may` still true.
    if (!s.ok() || (folder.st_mode & S_ISVTX) == 0) return s;
    // Called directly rather than through linkStatPath, because a missing name must be told from
    // other failures by errno before it becomes a status.
    if (::lstat(osPath.c_str(), &named) != 0) {
        if (errno != ENOENT) return fromErrno(errno, Subject::file, "lstat " + osPath);
        if (missing != nullptr) *missing = true;
        return Status::Ok();
    }
    const uid_t user = processUser();
    // Any one of the three is enough. The capability comes last, so the system is asked for it
    // only when neither ownership settles the matter.
    may = named.st_uid == user || folder.st_uid == user || actsAsAnyOwner();
    return Status::Ok();
}

Status truncateFd(int fd, int64_t bytes) {
    if (retry([&] { return ::ftruncate(fd, bytes); }) != 0) return fromErrno(errno, Subject::io, "truncate");
    return Status::Ok();
}

Status claimSpace(int fd, int64_t length, bool& claimed) {
    claimed = false;
    // fallocate refuses a length of zero or less with EINVAL; there is nothing to claim, so this
    // is ok with `claimed` false.
    if (length <= 0) return Status::Ok();
    if (retry([&] { return ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, length); }) == 0) {
        claimed = true;
        return Status::Ok();
    }
    if (errno == EOPNOTSUPP || errno == ENOSYS) return Status::Ok();
    return fromErrno(errno, Subject::io, "fallocate");
}

Status changeOwner(int fd, uid_t owner, gid_t group, bool& refused) {
    refused = false;
    if (retry([&] { return ::fchown(fd, owner, group); }) == 0) return Status::Ok();
    if (errno == EPERM || errno == EINVAL || errno == ENOTSUP || errno == EOPNOTSUPP) {
        refused = true;
        return Status::Ok();
    }
    return fromErrno(errno, Subject::io, "fchown");
}

Status changeMode(int fd, mode_t mode) {
    if (retry([&] { return ::fchmod(fd, mode); }) != 0) return fromErrno(errno, Subject::io, "fchmod");
    return Status::Ok();
}

uid_t processUser() { return ::geteuid(); }

std::string userName(uid_t user) {
    struct passwd entry {};
    struct passwd* found = nullptr;
    std::vector<char> buffer(4096);
    // getpwuid_r returns ERANGE when the entry does not fit. The buffer doubles from 4096 bytes to
    // at most 1 MiB, eight times over, and the last size is tried too. Any other failure leaves
    // `found` null and the user's number is given instead of a name.
    while (::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) == ERANGE && buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    return found != nullptr && found->pw_name != nullptr ? utf8ToCp1252(found->pw_name) : std::to_string(user);
}

std::vector<gid_t> processGroups() {
    // One slot more than the system counts: slot 0 is for the effective group and the others are
    // read in behind it. With three further groups the vector has four entries. The effective
    // group may appear twice, since getgroups may list it as well.
    std::vector<gid_t> groups(std::size_t(std::max(::getgroups(0, nullptr), 0)) + 1);
    const int n = ::getgroups(int(groups.size()) - 1, groups.data() + 1);
    // If the second call fails, `n` is -1 and only the effective group is left.
    groups.resize(std::size_t(std::max(n, 0)) + 1);
    groups[0] = ::getegid();
    return groups;
}

Status groupsOfUser(uid_t user, std::vector<gid_t>& groups, bool& known) {
    groups.clear();
    known = false;
    struct passwd entry {};
    struct passwd* found = nullptr;
    std::vector<char> buffer(4096);
    int e = 0;
    // The error is the return value, not errno, and is kept in `e`: after the loop it tells a user
    // without an entry, which is ok with `known` false, from a list that could not be read.
    while ((e = ::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
           buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    // No entry (or none the lists can give): nothing known of him.
    if (found == nullptr || found->pw_name == nullptr)
        return e == 0 || e == ENOENT || e == ESRCH || e == EBADF || e == EPERM
                   ? Status::Ok()
                   : fromErrno(e, Subject::io, "getpwuid_r");
    int count = 32;
    for (int attempt = 0; attempt < 8; ++attempt) {
        groups.assign(std::size_t(count), 0);
        // getgrouplist overwrites `count`, so the size offered is kept here to compare with
        // afterwards.
        const int want = count;
        if (::getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) >= 0) {
            // Cuts the vector to the groups really given, for example 5 of the 32 slots.
            groups.resize(std::size_t(count));
            known = true;
            return Status::Ok();
        }
        // A list that did not fit normally leaves the number needed in `count`: 32 offered and 50
        // needed makes the next try 50. Where the number did not grow, the offer is doubled to 64,
        // so each try is larger than the one before.
        if (count <= want) count = want * 2;
    }
    groups.clear();
    return Status::Error(err::kOutOfMemory, "getgrouplist");
}

namespace {
bool noLists(int e) { return e == ENOTSUP || e == EOPNOTSUPP || e == ENOSYS; }
}  // namespace

// The list is null whenever the status is an error or `unsupported` is set, so there is something
// to free only after an ok with the flag false.
Status readAccessList(int fd, acl_t& list, bool& unsupported) {
    unsupported = false;
    for (;;) {
        list = ::acl_get_fd(fd);
        if (list != nullptr) return Status::Ok();
        if (errno != EINTR) break;
    }
    if (noLists(errno)) {
        unsupported = true;
        return Status::Ok();
    }
    return fromErrno(errno, Subject::io, "acl_get_fd");
}

Status giveAccessList(int fd, acl_t list, bool& unsupported) {
    unsupported = false;
    if (retry([&] { return ::acl_set_fd(fd, list); }) == 0) return Status::Ok();
    if (noLists(errno)) {
        unsupported = true;
        return Status::Ok();
    }
    return fromErrno(errno, Subject::io, "acl_set_fd");
}

Status mapShared(int fd, int64_t offset, std::size_t length, char*& at) {
    void* p = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, offset);
    if (p == MAP_FAILED) {
        // Null on failure, which unmapQuietly passes over.
        at = nullptr;
        return fromErrno(errno, Subject::io, "mmap");
    }
    at = static_cast<char*>(p);
    return Status::Ok();
}

void unmapQuietly(char* at, std::size_t length) noexcept {
    if (at != nullptr) (void)::munmap(at, length);
}

// On failure `at` and the old mapping stay as they were, still `oldLength` bytes long. On success
// the mapping may have moved, so pointers into it taken earlier must be worked out anew from `at`.
Status remapShared(char*& at, std::size_t oldLength, std::size_t length) {
    void* p = ::mremap(at, oldLength, length, MREMAP_MAYMOVE);
    if (p == MAP_FAILED) return fromErrno(errno, Subject::io, "mremap");
    at = static_cast<char*>(p);
    return Status::Ok();
}

Status populateWritable(char* at, std::size_t length) {
    if (retry([&] { return ::madvise(at, length, MADV_POPULATE_WRITE); }) != 0)
        return fromErrno(errno, Subject::io, "madvise");
    return Status::Ok();
}

namespace {
struct Witness {
    SyncWitness told;
};
PerApartment<Witness> gWitness;

// Call it only after an fsync that succeeded and while the descriptor is still open, since the
// witness is handed the descriptor itself. Without a witness it does nothing.
void witnessed(int fd) {
    if (gWitness->told) gWitness->told(fd);
}
}  // namespace

void setSyncWitness(SyncWitness witness) { gWitness->told = std::move(witness); }

Status syncFd(int fd) {
    if (retry([&] { return ::fsync(fd); }) != 0) return fromErrno(errno, Subject::io, "fsync");
    witnessed(fd);
    return Status::Ok();
}

namespace {
// Offsets count from the start of the file, whatever the descriptor's position, and a length of 0
// reaches to the end of every offset.
struct flock makeLock(short type, int64_t offset, int64_t length) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = offset;
    fl.l_len = length;
    fl.l_pid = 0;  // required for open-file-description locks
    return fl;
}
}  // namespace

// These locks belong to the open-file description, not to the process: two opens of one file
// conflict even inside one process, while duplicates of a descriptor share their locks. The
// request never waits. An ok status alone does not mean the lock is held; `acquired` must be read
// too.
Status setLock(int fd, short type, int64_t offset, int64_t length, bool& acquired) {
    struct flock fl = makeLock(type, offset, length);
    acquired = retry([&] { return ::fcntl(fd, F_OFD_SETLK, &fl); }) == 0;
    if (acquired) return Status::Ok();
    if (errno == EAGAIN || errno == EACCES) return Status::Ok();
    return fromErrno(errno, Subject::lock, "lock");
}

void unlockQuietly(int fd, int64_t offset, int64_t length) noexcept {
    struct flock fl = makeLock(F_UNLCK, offset, length);
    if (fd >= 0) retry([&] { return ::fcntl(fd, F_OFD_SETLK, &fl); });
}

Status lockIsFree(int fd, short type, int64_t offset, int64_t length, bool& free) {
    struct flock fl = makeLock(type, offset, length);
    if (retry([&] { return ::fcntl(fd, F_OFD_GETLK, &fl); }) != 0) {
        free = false;
        return fromErrno(errno, Subject::lock, "test lock");
    }
    // The system writes the lock that stands in the way over `fl`, or sets just its type to
    // F_UNLCK where there is none. The answer holds for that moment only; setLock is what takes
    // the lock.
    free = fl.l_type == F_UNLCK;
    return Status::Ok();
}

Status removeFile(const std::string& osPath) {
    if (::unlink(osPath.c_str()) != 0) return fromErrno(errno, Subject::file, "remove " + osPath);
    return Status::Ok();
}

Status removeDir(const std::string& osPath) {
    if (::rmdir(osPath.c_str()) != 0) return fromErrno(errno, Subject::folder, "remove folder " + osPath);
    return Status::Ok();
}

// A name already taken comes back as kPathFileAccess, not kFileExists, because the subject is a
// folder. The mode is lessened by the umask.
Status makeDir(const std::string& osPath) {
    if (::mkdir(osPath.c_str(), 0777) != 0) return fromErrno(errno, Subject::folder, "create folder " + osPath);
    return Status::Ok();
}

Status renameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return Status::Ok();
    // EINVAL and ENOSYS are the answers where the flag is not offered, and only these go on to the
    // fallback. A taken name gives EEXIST and leaves here as kFileExists.
    if (errno != EINVAL && errno != ENOSYS) return fromErrno(errno, Subject::file, "rename " + from);
    // A file system without the flag: check, then rename (the window is accepted there).
    if (pathExists(to)) return fromErrno(EEXIST, Subject::file, "rename to " + to);
    return renameReplace(from, to);
}

Status publishNoReplace(const std::string& from, const std::string& to, bool& unsupported) {
    unsupported = false;
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return Status::Ok();
    if (errno != EINVAL && errno != ENOSYS) return fromErrno(errno, Subject::file, "rename " + from);
    if (::link(from.c_str(), to.c_str()) != 0) {
        // What a file system without links answers (FAT: EPERM).
        const int e = errno;
        // Unlike in readAccessList and giveAccessList, the status is an error even when
        // `unsupported` is set; the flag tells the caller that another way of publishing is
        // needed.
        unsupported = e == EPERM || e == EOPNOTSUPP || e == ENOSYS || e == EINVAL;
        return fromErrno(e, Subject::file, "link to " + to);
    }
    // The file has its new name; a second name left by a failed removal is
    // a temporary's, which its maker's successors clear away.
    (void)::unlink(from.c_str());
    return Status::Ok();
}

Status syncFolderOf(const std::string& osPath) {
    const std::size_t slash = osPath.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : osPath.substr(0, slash);
    // A folder its user may not read, and a file system that syncs no
    // folder, keep their names as the system keeps them: nothing more can
    // be done there, and a save must not fail for it.
    const auto noFolderSync = [](int e) {
        return e == EACCES || e == EINVAL || e == EBADF || e == ENOTSUP || e == ENOSYS;
    };
    const int dir = retry([&] { return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (dir < 0) return noFolderSync(errno) ? Status::Ok() : fromErrno(errno, Subject::folder, "open " + folder);
    const int synced = retry([&] { return ::fsync(dir); });
    // Kept before the witness and the close run, as either may change errno. It is looked at only
    // when the sync failed.
    const int e = errno;
    if (synced == 0) witnessed(dir);
    ::close(dir);
    return synced == 0 || noFolderSync(e) ? Status::Ok() : fromErrno(e, Subject::io, "fsync " + folder);
}

Status renameReplace(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) return fromErrno(errno, Subject::file, "rename " + from);
    return Status::Ok();
}

namespace {

// The folder opened for a listing, and what the listing saw of it.
Status openListing(const std::string& osPath, FolderLook* look, DIR*& dir, int& dfd) {
    if (look) ::clock_gettime(CLOCK_REALTIME, &look->before);
    dfd = retry([&] { return ::open(osPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (dfd < 0) return fromErrno(errno, Subject::folder, "list " + osPath);
    struct statfs kind {};
    if (look && (::fstat(dfd, &look->folder) != 0 || ::fstatfs(dfd, &kind) != 0)) {
        // Saved first, because the close may overwrite it.
        int e = errno;
        closeQuietly(dfd);
        return fromErrno(e, Subject::folder, "list " + osPath);
    }
    if (look) look->fileSystem = int64_t(kind.f_type);
    // From here a success hands the descriptor to `dir`: closedir closes both, and callers must
    // not close `dfd` themselves. On failure it still belongs to this function, which closes it.
    dir = ::fdopendir(dfd);
    if (!dir) {
        int e = errno;
        closeQuietly(dfd);
        return fromErrno(e, Subject::folder, "list " + osPath);
    }
    return Status::Ok();
}

// True for "." and ".." alone; names such as "..." or ".a" are ordinary entries and are listed.
bool dots(const char* name) { return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')); }

}  // namespace

Status scanDir(const std::string& osPath, const std::function<void(std::string_view name, bool isFolder)>& each,
               FolderLook* look) {
    DIR* dir = nullptr;
    int dfd = -1;
    if (Status s = openListing(osPath, look, dir, dfd); !s.ok()) return s;
    // The folder mark comes from the entry's type alone. A link to a folder is therefore not
    // marked, nor is a folder on a file system that leaves the type unknown.
    while (struct dirent* d = ::readdir(dir))
        if (!dots(d->d_name)) each(d->d_name, d->d_type == DT_DIR);
    ::closedir(dir);
    return Status::Ok();
}

Status scanDirNumbered(const std::string& osPath,
                       const std::function<void(std::string_view name, bool isFolder, uint64_t number)>& each,
                       FolderLook* look) {
    DIR* dir = nullptr;
    int dfd = -1;
    if (Status s = openListing(osPath, look, dir, dfd); !s.ok()) return s;
    while (struct dirent* d = ::readdir(dir))
        if (!dots(d->d_name)) each(d->d_name, d->d_type == DT_DIR, uint64_t(d->d_ino));
    ::closedir(dir);
    return Status::Ok();
}

Status readDir(const std::string& osPath, std::vector<RawEntry>& entries, bool details, FolderLook* look) {
    entries.clear();
    DIR* dir = nullptr;
    int dfd = -1;
    if (Status s = openListing(osPath, look, dir, dfd); !s.ok()) return s;
    while (struct dirent* d = ::readdir(dir)) {
        if (dots(d->d_name)) continue;
        RawEntry entry{d->d_name, d->d_type == DT_DIR, 0};
        if (details) {
            struct stat st {};
            // Looked up from the open folder, so a rename of the folder meanwhile does not matter.
            // Links are followed: with `details` a link to a folder counts as a folder, without
            // them it does not.
            if (::fstatat(dfd, d->d_name, &st, 0) != 0) continue;  // vanished or a dangling link
            entry.isFolder = S_ISDIR(st.st_mode);
            entry.size = st.st_size;
        }
        entries.push_back(std::move(entry));
    }
    ::closedir(dir);
    return Status::Ok();
}

Status processCwd(std::string& osPath) {
    char buf[4096];
    osPath.clear();
    if (::getcwd(buf, sizeof buf)) {
        osPath = buf;
        return Status::Ok();
    }
    const int e = errno;
    // A folder removed while the process was in it: the system still tells
    // the name it had, marked " (deleted)".
    constexpr std::string_view kRemoved = " (deleted)";
    // Asked only after ENOENT, the answer for a removed folder. readlink writes no terminator, so
    // the text is measured by `n`.
    const ssize_t n = e == ENOENT ? ::readlink("/proc/self/cwd", buf, sizeof buf) : -1;
    const std::string_view told(buf, n > 0 ? std::size_t(n) : 0);
    // "/srv/a (deleted)" gives "/srv/a". The name is only a hint to the caller: the status
    // returned is still the error of getcwd.
    if (told.size() > kRemoved.size() && told.front() == '/' && told.ends_with(kRemoved))
        osPath = told.substr(0, told.size() - kRemoved.size());
    return fromErrno(e, Subject::folder, "getcwd");
}

// In the first thread of a process both numbers are the same, as in "412-412".
std::string processTag() { return std::to_string(::getpid()) + "-" + std::to_string(::gettid()); }

Status randomBytes(char* buf, std::size_t n) {
    while (n > 0) {
        // The system may give fewer bytes than asked, so the loop moves on by what came until `n`
        // is used up. After a failure the buffer may be partly filled and must not be used as a
        // whole.
        ssize_t got = ::getrandom(buf, n, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return fromErrno(errno, Subject::io, "getrandom");
        buf += got;
        n -= static_cast<std::size_t>(got);
    }
    return Status::Ok();
}

bool removeIfRegularFile(const std::string& osPath) {
    struct stat st {};
    if (::lstat(osPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    return ::unlink(osPath.c_str()) == 0;
}

}  // namespace bau::sys
