#pragma once
// The system calls of the file store (file_hive_store.h): its errors are the
// registry's codes, so it makes its own few calls instead of going through
// the file layer; only a descriptor is let go through the file layer's one
// routine that gives back its locks first (sys::releaseAndClose).
//
// "<hive>.lock" beside each hive file carries, besides the lock bytes
// (byte 0 the hive's lock, byte 1 the writers waiting for it), a change
// count in its first 8 bytes (little-endian): every writer adds one after
// renaming a new hive file into place, while it still holds the lock. The
// file is never shortened, so a reader may map it and learn of another
// process's change without a system call.

#include <chrono>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <sys/types.h>

struct stat;

namespace bau::reg {

// The registry error of an operating-system error number.
int32_t registryErrorOf(int osError);

// Gives back the descriptor's locks and closes it when the scope ends
// (sys::releaseAndClose: a child process may hold a copy of it).
class Descriptor {
public:
    explicit Descriptor(int fd = -1);
    ~Descriptor();
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }
    void reset(int fd);
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // Closes now and reports a failed close (a delayed write error).
    int close();

private:
    int fd_;
    pid_t opener_;  // only the process that opened it gives its locks back
};

int openRetry(const std::string& path, int flags, mode_t mode = 0666);
int32_t readWhole(int fd, std::string& out);
int32_t writeWhole(int fd, std::string_view data);

// What tells one version of a hive file from another without reading it.
struct FileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    nlink_t links = 0;  // 0 once the file lost its name (replaced or removed)
    timespec modified{};
    timespec changed{};
    bool operator==(const FileIdentity& o) const;
};
FileIdentity identityOf(const struct stat& st);
// The identity of the file a path names now (exists false when it names none).
int32_t identityOfPath(const std::string& path, FileIdentity& identity);
// The identity of an open file; exists false when it cannot be looked at.
FileIdentity identityOfOpen(int fd);

// Takes the hive's lock on the lock file `fd`, waiting at most `wait`, in
// line behind writers that wait already; ERROR_REGISTRY_IO_FAILED when the
// time is up. Letting the Descriptor go releases everything.
int32_t lockHive(int fd, std::chrono::milliseconds wait);

// The change count as the last writer left it, read through a mapping of
// the lock file; 0 until a writer has counted.
class ChangeCounter {
public:
    explicit ChangeCounter(std::string lockPath) : lockPath_(std::move(lockPath)) {}
    ~ChangeCounter();
    ChangeCounter(const ChangeCounter&) = delete;
    ChangeCounter& operator=(const ChangeCounter&) = delete;
    uint64_t current();

private:
    std::string lockPath_;
    int fd_ = -1;
    const unsigned char* mapped_ = nullptr;
};

// Adds one to the change count; the caller holds the hive's lock on `fd`,
// the lock file open for writing.
int32_t countChange(int fd, uint64_t& now);

// A new file beside `path`, created exclusively under a name nobody can
// guess (path + ".tmp" + tag); `tempPath` gets its name.
int32_t createTemporary(const std::string& path, std::string& tempPath, Descriptor& fd);

}  // namespace bau::reg
