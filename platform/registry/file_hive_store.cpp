#include "platform/registry/file_hive_store.h"

#include "platform/registry/hive_text.h"
#include "platform/registry/home.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace bau::reg {

namespace {

// Closes the descriptor (and so releases its lock) when the scope ends.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }
    // Closes now and reports a failed close (a delayed write error).
    int close() {
        int rc = ::close(fd_);
        fd_ = -1;
        return rc;
    }

private:
    int fd_;
};

int openRetry(const std::string& path, int flags, mode_t mode = 0666) {
    int fd;
    do fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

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
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return ERROR_SUCCESS;
}

int32_t readHiveFile(const std::string& path, HiveTree& tree) {
    tree = HiveTree{};
    Descriptor fd(openRetry(path, O_RDONLY));
    if (!fd.ok()) return errno == ENOENT ? ERROR_SUCCESS : registryErrorOf(errno);
    std::string text;
    if (int32_t rc = readWhole(fd.get(), text)) return rc;
    return parseHive(text, tree).ok() ? ERROR_SUCCESS : ERROR_BADDB;
}

// Writes the hive beside its file and renames it into place.
int32_t replaceHiveFile(const std::string& path, const HiveTree& tree, HKEY hive) {
    const std::string temp = path + ".tmp";
    Descriptor fd(openRetry(temp, O_WRONLY | O_CREAT | O_TRUNC));
    if (!fd.ok()) return registryErrorOf(errno);
    int32_t rc = writeWhole(fd.get(), formatHive(tree, hiveName(hive)));
    if (rc == ERROR_SUCCESS && ::fdatasync(fd.get()) != 0) rc = registryErrorOf(errno);
    if (fd.close() != 0 && rc == ERROR_SUCCESS) rc = registryErrorOf(errno);
    if (rc == ERROR_SUCCESS && ::rename(temp.c_str(), path.c_str()) != 0) rc = registryErrorOf(errno);
    if (rc != ERROR_SUCCESS) ::unlink(temp.c_str());
    return rc;
}

// The lock file's byte 0 is the hive's lock; byte 1 carries a shared lock of
// every change that waits for it. The lock is tried without blocking, so a
// writer that hangs while holding it stops others only for `wait`; and a
// change that finds others waiting joins them instead of taking the lock
// first, so a writer that changes values one after another cannot keep a
// waiting one out until its time is up.
constexpr off_t kHiveLockByte = 0;
constexpr off_t kWaitingByte = 1;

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

int32_t lockHive(int fd, std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    struct flock lock {};
    if (fcntlLock(fd, F_OFD_GETLK, F_WRLCK, kWaitingByte, lock) != 0) return registryErrorOf(errno);
    bool othersWait = lock.l_type != F_UNLCK;
    if (!othersWait && fcntlLock(fd, F_OFD_SETLK, F_WRLCK, kHiveLockByte, lock) == 0) return ERROR_SUCCESS;
    if (!othersWait && errno != EAGAIN && errno != EACCES) return registryErrorOf(errno);
    // In line with the others; closing the descriptor gives the mark back.
    if (fcntlLock(fd, F_OFD_SETLK, F_RDLCK, kWaitingByte, lock) != 0) return registryErrorOf(errno);
    for (;;) {
        if (std::chrono::steady_clock::now() >= deadline) return ERROR_REGISTRY_IO_FAILED;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (fcntlLock(fd, F_OFD_SETLK, F_WRLCK, kHiveLockByte, lock) == 0) {
            (void)fcntlLock(fd, F_OFD_SETLK, F_UNLCK, kWaitingByte, lock);
            return ERROR_SUCCESS;
        }
        if (errno != EAGAIN && errno != EACCES) return registryErrorOf(errno);
    }
}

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

std::string hiveFilePath(const std::string& home, HKEY hive) {
    return home + "/" + hiveName(hive) + ".reg";
}

std::string FileHiveStore::location() const { return bauserverHome(); }

int32_t FileHiveStore::read(const std::string& location, HKEY hive, HiveTree& tree) {
    if (!hiveName(hive)) return ERROR_INVALID_HANDLE;
    return readHiveFile(hiveFilePath(location, hive), tree);
}

int32_t FileHiveStore::update(const std::string& location, HKEY hive, const Change& change) {
    if (!hiveName(hive)) return ERROR_INVALID_HANDLE;
    std::error_code ec;
    std::filesystem::create_directories(location, ec);
    if (ec) return registryErrorOf(ec.value());

    Descriptor lock(openRetry(location + "/" + hiveName(hive) + ".lock", O_RDWR | O_CREAT));
    if (!lock.ok()) return registryErrorOf(errno);
    if (int32_t rc = lockHive(lock.get(), lockWait_)) return rc;

    const std::string path = hiveFilePath(location, hive);
    HiveTree tree;
    if (int32_t rc = readHiveFile(path, tree)) return rc;
    int32_t rc = change(tree);
    if (rc == kUnchanged) return ERROR_SUCCESS;
    if (rc != ERROR_SUCCESS) return rc;
    return replaceHiveFile(path, tree, hive);
}

}  // namespace bau::reg
