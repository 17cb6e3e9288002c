#pragma once
// One compound file held open: the file's descriptor, which carries the
// exclusive hold, and the tree of its elements in memory. Every change is
// written at once as a whole new file beside the old one (synced, then
// renamed over it); the hold moves to the new file before the old one is
// let go, so no other opener gets in between. A hold is given back by an
// unlock before its descriptor is closed (sys::releaseAndClose), never by
// the close alone: a child process may hold a copy of the descriptor.
//
// The few system calls of the storage component are made here, and their
// errors become storage error numbers through storageErrorOf.

#include "platform/storage/compound_codec.h"

#include <string>

#include <sys/types.h>

namespace bau::stg {

class StoreFile {
public:
    ~StoreFile();
    StoreFile() = default;
    StoreFile(const StoreFile&) = delete;
    StoreFile& operator=(const StoreFile&) = delete;

    // Holds and reads an existing file: 30032 when another opener holds it,
    // 30251 when it is no compound file (never written then).
    int32_t open(const std::string& osPath, bool writable);
    // A new empty store; an existing file of the name is replaced only when
    // `replace` is set (else 30080), and only when nobody holds it.
    int32_t create(const std::string& osPath, bool replace);
    // Writes the tree as the file's new contents.
    [[nodiscard]] int32_t rewrite();

    Element& root() { return root_; }
    // Counts the changes of the tree: a handle's remembered element is good
    // while the count is the one it was found at.
    uint64_t generation() const { return generation_; }
    void touch() { ++generation_; }
    bool writable() const { return writable_; }

private:
    int32_t hold(bool writable);
    int32_t readAll(Bytes& bytes) const;
    int32_t writeTemporary(int& fd, std::string& tmp) const;
    // Holds `fd`, opened by this process, in place of the file held so far,
    // whose hold is given back.
    void keep(int fd);

    std::string osPath_;
    int fd_ = -1;
    pid_t opener_ = -1;  // the process that opened fd_: only it gives its hold back
    bool writable_ = false;
    Element root_;
    uint64_t generation_ = 0;
};

// The system path of a server path text.
std::string storageOsPath(const std::string& fileName);

}  // namespace bau::stg
