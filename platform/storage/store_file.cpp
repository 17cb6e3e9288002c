#include "platform/storage/store_file.h"

#include "platform/codepage/codepage.h"
#include "platform/fs/posix_calls.h"
#include "platform/fs/temporary_names.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bau::stg {

namespace {

constexpr const char* kTemporaryMarker = "~stg";
// A file replaced between our open and our lock is opened again; a file
// replaced that often is taken as held by someone busy with it.
constexpr int kOpenAttempts = 100;

bool lockWhole(int fd, bool write) {
    struct flock fl {};
    fl.l_type = short(write ? F_WRLCK : F_RDLCK);
    fl.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// A descriptor this process opened, its hold given back.
void letGo(int fd) { sys::releaseAndCloseQuietly(fd, sys::thisProcess()); }

int32_t lockError(int e) { return e == EAGAIN || e == EACCES ? kShareViolation : storageErrorOf(e); }

// A store's name made or changed is on the disk before its maker is told
// it is done; a folder the disk cannot sync fails the write.
int32_t syncFolder(const std::string& osPath) { return sys::syncFolderOf(osPath).ok() ? 0 : storageErrorOf(errno); }

}  // namespace

std::string storageOsPath(const std::string& fileName) {
    std::string path = cp1252ToUtf8(fileName);
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

bool storageFileExists(const std::string& fileName) {
    struct stat st {};
    return ::lstat(storageOsPath(fileName).c_str(), &st) == 0;
}

StoreFile::~StoreFile() { sys::releaseAndCloseQuietly(fd_, opener_); }

void StoreFile::keep(int fd) {
    sys::releaseAndCloseQuietly(fd_, opener_);
    fd_ = fd;
    opener_ = sys::thisProcess();
}

int32_t StoreFile::hold(bool writable) {
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        int fd = ::open(osPath_.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) return storageErrorOf(errno);
        struct stat held {}, named {};
        if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
            ::close(fd);
            return kAccessDenied;
        }
        if (!lockWhole(fd, writable)) {
            int e = errno;
            ::close(fd);
            return lockError(e);
        }
        // The name must still lead to the file we hold: a rewrite of the
        // former holder may have put a new file there meanwhile.
        if (::stat(osPath_.c_str(), &named) == 0 && named.st_ino == held.st_ino && named.st_dev == held.st_dev) {
            keep(fd);
            writable_ = writable;
            return 0;
        }
        letGo(fd);
    }
    return kShareViolation;
}

int32_t StoreFile::readAll(Bytes& bytes) const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return storageErrorOf(errno);
    bytes.resize(std::size_t(st.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::pread(fd_, bytes.data() + done, bytes.size() - done, off_t(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno == EIO ? kReadFault : storageErrorOf(errno);
        if (n == 0) break;
        done += std::size_t(n);
    }
    bytes.resize(done);
    return 0;
}

int32_t StoreFile::open(const std::string& osPath, bool writable) {
    osPath_ = osPath;
    if (int32_t e = hold(writable)) return e;
    Bytes bytes;
    if (int32_t e = readAll(bytes)) return e;
    if (int32_t e = decodeCompound(bytes, root_)) return e;
    if (writable) removeStaleTemporaries(osPath_, kTemporaryMarker);
    return 0;
}

int32_t StoreFile::writeTemporary(int& fd, std::string& tmp) const {
    tmp = temporaryBeside(osPath_, kTemporaryMarker, unpredictableTag());
    fd = ::open(tmp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return errno == ENOENT ? kPathNotFound : storageErrorOf(errno);
    int32_t result = 0;
    struct stat old {};
    if (fd_ >= 0 && ::fstat(fd_, &old) == 0) (void)::fchmod(fd, old.st_mode & 07777);
    if (!lockWhole(fd, true)) result = lockError(errno);
    if (result == 0) result = writeCompound(root_, fd);
    if (result == 0 && !sys::syncFd(fd).ok()) result = storageErrorOf(errno);
    if (result != 0) {
        letGo(fd);
        ::unlink(tmp.c_str());
        fd = -1;
    }
    return result;
}

int32_t StoreFile::rewrite() {
    if (!writable_) return kAccessDenied;
    int fd = -1;
    std::string tmp;
    if (int32_t e = writeTemporary(fd, tmp)) return e;
    if (::rename(tmp.c_str(), osPath_.c_str()) != 0) {
        int32_t e = storageErrorOf(errno);
        letGo(fd);
        ::unlink(tmp.c_str());
        return e;
    }
    // The new file is held before the old one is let go.
    keep(fd);
    return syncFolder(osPath_);
}

int32_t StoreFile::create(const std::string& osPath, bool replace) {
    osPath_ = osPath;
    root_ = Element{};
    root_.storage = true;
    writable_ = true;
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        struct stat st {};
        if (::lstat(osPath_.c_str(), &st) == 0) {
            if (!replace) return kFileAlreadyExists;
            // Only a file nobody holds is replaced; the hold then moves on.
            if (int32_t e = hold(true)) return e;
            return rewrite();
        }
        int fd = -1;
        std::string tmp;
        if (int32_t e = writeTemporary(fd, tmp)) return e;
        // A link never replaces a file another creator put there first.
        int linked = ::link(tmp.c_str(), osPath_.c_str());
        int e = errno;
        ::unlink(tmp.c_str());
        if (linked == 0) {
            keep(fd);
            return syncFolder(osPath_);
        }
        letGo(fd);
        if (e != EEXIST) return storageErrorOf(e);
    }
    return kShareViolation;
}

}  // namespace bau::stg
