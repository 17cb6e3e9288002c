#pragma once
// The hives as text files in the home folder (see home.h):
// "<home>/HKEY_CURRENT_USER.reg" and "<home>/HKEY_LOCAL_MACHINE.reg", in the
// form of hive_text.h.
//
// Invariants: a hive file is only ever replaced whole, by renaming a fully
// written temporary file over it, so a reader without a lock always sees one
// complete version. Every change holds the hive's lock file
// ("<hive>.lock", an open-file-description lock, which also separates two
// threads of one process) from checking the hive to counting the change, so
// a change is made to the newest version and no write is lost. A file that
// cannot be read is never written over. The wait for the lock is bounded:
// a change that cannot get it in time fails with ERROR_REGISTRY_IO_FAILED
// and changes nothing. A change that alters nothing writes nothing. A
// change returns once the hive's new name is on the disk: its folder is
// synced after the lock is given back, so the other writers, who wait for
// the lock, do not wait for the disk.
//
// The store keeps each hive it read, parsed, together with the change count
// of the lock file, the hive file itself held open and its identity
// (device, inode, links, size, times to the nanosecond) when it was read. A
// read uses the kept hive while both are unchanged: another process's
// change is seen by the next call, even one within the same tick of the
// file clock, since every writer counts its change; a program that knows
// nothing of the count and writes the file in place or renames another over
// it changes the identity (a file held open keeps its inode and shows no
// links once replaced). The count is read through a mapping and the
// identity from the open file, so a read makes one system call and walks
// no path. On a network mount the identity is only as fresh as the mount's
// cached attributes; the count is kept by this machine's writers.

#include "platform/registry/hive_store.h"

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace bau::reg {

// Longest wait for another writer's change of the same hive, which holds the
// lock only to re-read, write and rename one small file.
inline constexpr std::chrono::milliseconds kHiveLockWait{5000};

class FileHiveStore : public HiveStore {
public:
    explicit FileHiveStore(std::chrono::milliseconds lockWait = kHiveLockWait);
    ~FileHiveStore() override;
    std::string location() const override;
    int32_t read(const std::string& location, HKEY hive, HiveSnapshot& tree) override;
    int32_t update(const std::string& location, HKEY hive, const Change& change) override;
    // The home folder and the lock file can be written by this process.
    int32_t checkWritable(const std::string& location, HKEY hive) override;

private:
    struct Kept;
    Kept& kept(const std::string& location, HKEY hive);
    // The kept hive, read again when another writer changed the file.
    int32_t refresh(Kept& k);

    std::chrono::milliseconds lockWait_;
    std::map<std::pair<std::string, HKEY>, std::unique_ptr<Kept>> kept_;
    Kept* last_ = nullptr;
};

// One public call of the server (start-up, the settings read at an object's
// creation) reads the settings many times: while one of these is alive in
// the thread, each kept hive's file is looked at (fstat) at most once. The
// change count of another writer on this machine is still read at every
// read, and the next call looks at the file again.
class OneLookPerCall {
public:
    OneLookPerCall();
    ~OneLookPerCall();
    OneLookPerCall(const OneLookPerCall&) = delete;
    OneLookPerCall& operator=(const OneLookPerCall&) = delete;
};

// The file of `hive` in the home folder `home`.
std::string hiveFilePath(const std::string& home, HKEY hive);

}  // namespace bau::reg
