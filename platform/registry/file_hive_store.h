#pragma once
// The hives as text files in the home folder (see home.h):
// "<home>/HKEY_CURRENT_USER.reg" and "<home>/HKEY_LOCAL_MACHINE.reg", in the
// form of hive_text.h.
//
// Invariants: a hive file is only ever replaced whole, by renaming a fully
// written temporary file over it, so a reader without a lock always sees one
// complete version. Every change holds the hive's lock file
// ("<hive>.lock", an open-file-description lock, which also separates two
// threads of one process) from re-reading the file to the rename, so a
// change is made to the newest version and no write is lost. A file that
// cannot be read is never written over. The wait for the lock is bounded:
// a change that cannot get it in time fails with ERROR_REGISTRY_IO_FAILED
// and changes nothing.

#include "platform/registry/hive_store.h"

#include <chrono>
#include <string>

namespace bau::reg {

// Longest wait for another writer's change of the same hive, which holds the
// lock only to re-read, write and rename one small file.
inline constexpr std::chrono::milliseconds kHiveLockWait{5000};

class FileHiveStore : public HiveStore {
public:
    explicit FileHiveStore(std::chrono::milliseconds lockWait = kHiveLockWait) : lockWait_(lockWait) {}
    std::string location() const override;
    int32_t read(const std::string& location, HKEY hive, HiveTree& tree) override;
    int32_t update(const std::string& location, HKEY hive, const Change& change) override;

private:
    std::chrono::milliseconds lockWait_;
};

// The file of `hive` in the home folder `home`.
std::string hiveFilePath(const std::string& home, HKEY hive);

// The registry error of an operating-system error number.
int32_t registryErrorOf(int osError);

}  // namespace bau::reg
