/*
 * Turns raw system calls into the steps for replacing a hive file and for noticing that it was
 * replaced, with failures given back as registry codes. A writer opens the lock file, takes
 * lockHive on it, fills a file from createTemporary through writeWhole, and calls countChange
 * while it still holds the lock. A reader compares ChangeCounter::current and a FileIdentity with
 * those it kept. The state that processes share is the lock file, whose first bytes serve both as
 * lock ranges and as the count.
 */
#include "platform/registry/hive_files.h"

#include "platform/fs/posix_calls.h"
#include "platform/fs/temporary_names.h"
#include "platform/registry/registry.h"

#include <cerrno>
#include <endian.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace bau::reg {

namespace {

// These two lock ranges lie over bytes of the count. Record locks are advisory, so they hinder
// neither pread and pwrite nor the mapping.
constexpr off_t kHiveLockByte = 0;
constexpr off_t kWaitingByte = 1;
constexpr std::size_t kCountBytes = 8;

// Clearing the struct also sets l_pid to 0, which the F_OFD commands demand. After F_OFD_GETLK
// `lock` describes a conflicting lock, or has l_type F_UNLCK when there is none. On failure errno
// is left for the caller.
int fcntlLock(int fd, int command, short type, off_t byte, struct flock& lock) {
    lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = byte;
    lock.l_len = 1;
    int rc;
    do rc = ::fcntl(fd, command, &lock);
    while (rc != 0 && errno == EINTR);
    return rc;
}

bool sameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

}  // namespace

int32_t registryErrorOf(int osError) {
    switch (osError) {
    case EACCES:
    case EPERM:
    case EROFS: return ERROR_ACCESS_DENIED;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case ENOENT:
    case ENOTDIR: return ERROR_FILE_NOT_FOUND;
    default: return ERROR_REGISTRY_IO_FAILED;
    }
}

Descriptor::Descriptor(int fd) : fd_(fd), opener_(sys::thisProcess()) {}

Descriptor::~Descriptor() { sys::releaseAndCloseQuietly(fd_, opener_); }

// The old descriptor goes first, while opener_ still belongs to it; then both fields change
// together.
void Descriptor::reset(int fd) {
    sys::releaseAndCloseQuietly(fd_, opener_);
    fd_ = fd;
    opener_ = sys::thisProcess();
}

// fd_ becomes -1 before the close, so the destructor cannot close the same number again after
// another thread got it from an open.
int Descriptor::close() { return sys::releaseAndClose(std::exchange(fd_, -1), opener_).ok() ? 0 : -1; }

int openRetry(const std::string& path, int flags, mode_t mode) {
    int fd;
    do fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// Appends from the descriptor's current position and does not clear `out`; after an error the part
// already read stays in it.
int32_t readWhole(int fd, std::string& out) {
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return registryErrorOf(errno);
        if (n == 0) return ERROR_SUCCESS;
        out.append(buffer, static_cast<std::size_t>(n));
    }
}

int32_t writeWhole(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return registryErrorOf(errno);
        // A write may take less than it was given: of 100 bytes it takes 60, and the next round
        // offers the other 40.
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return ERROR_SUCCESS;
}

bool FileIdentity::operator==(const FileIdentity& o) const {
    if (exists != o.exists) return false;
    // Two missing files are equal whatever their other fields hold. The change time also moves
    // when a program sets the modification time back after an edit.
    return !exists || (device == o.device && inode == o.inode && size == o.size && links == o.links &&
                       sameTime(modified, o.modified) && sameTime(changed, o.changed));
}

FileIdentity identityOf(const struct stat& st) {
    return FileIdentity{true, st.st_dev, st.st_ino, st.st_size, st.st_nlink, st.st_mtim, st.st_ctim};
}

int32_t identityOfPath(const std::string& path, FileIdentity& identity) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        identity = identityOf(st);
        return ERROR_SUCCESS;
    }
    identity = FileIdentity{};
    // A missing file is a valid answer, not an error; ENOTDIR or a refused search of the folder
    // still fails.
    return errno == ENOENT ? ERROR_SUCCESS : registryErrorOf(errno);
}

FileIdentity identityOfOpen(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 ? identityOf(st) : FileIdentity{};
}

// The lock is tried without blocking, so a writer that hangs while holding
// it stops others only for `wait`; and a change that finds others waiting
// joins them instead of taking the lock first, so a writer that changes
// values one after another cannot keep a waiting one out until its time is
// up.
int32_t lockHive(int fd, std::chrono::milliseconds wait) {
    // The steady clock keeps the wait the same length when the system time is set.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    struct flock lock {};
    // Waiters mark the byte with shared locks, so many can stand there at once; asking about an
    // exclusive lock finds any of them.
    if (fcntlLock(fd, F_OFD_GETLK, F_WRLCK, kWaitingByte, lock) != 0) return registryErrorOf(errno);
    bool othersWait = lock.l_type != F_UNLCK;
    if (!othersWait && fcntlLock(fd, F_OFD_SETLK, F_WRLCK, kHiveLockByte, lock) == 0) return ERROR_SUCCESS;
    // errno belongs to the attempt above only when that attempt was made. With others waiting it
    // was skipped, and errno says nothing.
    if (!othersWait && errno != EAGAIN && errno != EACCES) return registryErrorOf(errno);
    // In line with the others; letting the descriptor go gives the mark back.
    if (fcntlLock(fd, F_OFD_SETLK, F_RDLCK, kWaitingByte, lock) != 0) return registryErrorOf(errno);
    for (;;) {
        // Checked before each try: with a `wait` of 0 a caller that found others waiting fails
        // without having tried the lock.
        if (std::chrono::steady_clock::now() >= deadline) return ERROR_REGISTRY_IO_FAILED;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Waiters poll, so whichever tries first after a release gets the lock; there is no order
        // among them.
        if (fcntlLock(fd, F_OFD_SETLK, F_WRLCK, kHiveLockByte, lock) == 0) {
            (void)fcntlLock(fd, F_OFD_SETLK, F_UNLCK, kWaitingByte, lock);
            return ERROR_SUCCESS;
        }
        if (errno != EAGAIN && errno != EACCES) return registryErrorOf(errno);
    }
}

ChangeCounter::~ChangeCounter() {
    if (mapped_) ::munmap(const_cast<unsigned char*>(mapped_), kCountBytes);
    if (fd_ >= 0) ::close(fd_);
}

uint64_t ChangeCounter::current() {
    if (!mapped_) {
        // Mapped only once the count is there: the bytes of a mapping past
        // the end of a file cannot be read.
        if (fd_ < 0) fd_ = openRetry(lockPath_, O_RDONLY | O_NOFOLLOW);
        struct stat st {};
        // 0 is no final answer: the next call tries again, and a descriptor kept from a file still
        // too short sees it once it has grown.
        if (fd_ < 0 || ::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < off_t(kCountBytes)) return 0;
        void* map = ::mmap(nullptr, kCountBytes, PROT_READ, MAP_SHARED, fd_, 0);
        if (map == MAP_FAILED) return 0;
        mapped_ = static_cast<const unsigned char*>(map);
    }
    return le64toh(__atomic_load_n(reinterpret_cast<const uint64_t*>(mapped_), __ATOMIC_ACQUIRE));
}

int32_t countChange(int fd, uint64_t& now) {
    unsigned char bytes[kCountBytes] = {};
    ssize_t got;
    do got = ::pread(fd, bytes, kCountBytes, 0);
    while (got < 0 && errno == EINTR);
    if (got < 0) return registryErrorOf(errno);
    uint64_t count = 0;
    // A file shorter than 8 bytes counts as 0, so the first change makes it 1.
    if (got == ssize_t(kCountBytes))
        for (int i = 7; i >= 0; --i) count = (count << 8) | bytes[i];
    now = count + 1;
    // Lowest byte first: after 255 the count is 256, stored as 00 01 and six zero bytes.
    for (std::size_t i = 0; i < kCountBytes; ++i) bytes[i] = static_cast<unsigned char>(now >> (8 * i));
    ssize_t put;
    do put = ::pwrite(fd, bytes, kCountBytes, 0);
    while (put < 0 && errno == EINTR);
    if (put != ssize_t(kCountBytes)) return put < 0 ? registryErrorOf(errno) : ERROR_REGISTRY_IO_FAILED;
    return ERROR_SUCCESS;
}

int32_t createTemporary(const std::string& path, std::string& tempPath, Descriptor& fd) {
    for (int attempt = 0;; ++attempt) {
        tempPath = path + ".tmp" + unpredictableTag();
        int opened = openRetry(tempPath, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW);
        if (opened >= 0) {
            fd.reset(opened);
            return ERROR_SUCCESS;
        }
        // Only a name already taken is worth another tag, for at most 11 tries; other errors would
        // come back the same.
        if (errno != EEXIST || attempt >= 10) return registryErrorOf(errno);
    }
}

}  // namespace bau::reg
