#include "platform/registry/file_hive_store.h"

#include "core/apartment.h"

#include "platform/codepage/unspellable.h"
#include "platform/fs/posix_calls.h"
#include "platform/fs/temporary_names.h"
#include "platform/registry/hive_files.h"
#include "platform/registry/hive_text.h"
#include "platform/registry/home.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace bau::reg {

struct FileHiveStore::Kept {
    Kept(const std::string& home, HKEY hive)
        : home(home), hive(hive), path(hiveFilePath(home, hive)), lockPath(home + "/" + hiveName(hive) + ".lock"),
          counter(lockPath) {}
    std::string home;
    HKEY hive;
    std::string path;
    std::string lockPath;
    std::shared_ptr<HiveTree> tree;  // null while none is kept
    Descriptor file;    // the file the tree was read from or written to
    FileIdentity identity;
    uint64_t count = 0;
    ChangeCounter counter;
    uint64_t lookedInCall = 0;  // the call whose look found the file as kept
};

namespace {

struct CallLooks {
    int depth = 0;
    uint64_t call = 0;  // the outermost call now running; 0: none
    uint64_t calls = 0;
};
PerApartment<CallLooks> g_callLooks;

// Reads the hive file into a new tree and keeps the file open: while it is,
// its inode cannot be taken by another file, and a look at the open file
// (no path to walk) tells whether it was changed or lost its name. The
// count is taken before the file is opened: a writer counts only after its
// rename, so the file read is at least as new as the count kept with it.
int32_t readHiveFile(const std::string& path, uint64_t count, std::shared_ptr<HiveTree>& tree, FileIdentity& identity,
                     Descriptor& kept, uint64_t& keptCount) {
    auto fresh = std::make_shared<HiveTree>();
    Descriptor fd(openRetry(path, O_RDONLY));
    if (!fd.ok()) {
        if (errno != ENOENT) return registryErrorOf(errno);
        identity = FileIdentity{};
    } else {
        identity = identityOfOpen(fd.get());
        if (!identity.exists) return registryErrorOf(errno);
        std::string text;
        if (int32_t rc = readWhole(fd.get(), text)) return rc;
        if (!parseHive(text, *fresh).ok()) return ERROR_BADDB;
    }
    tree = std::move(fresh);
    kept.reset(fd.release());
    keptCount = count;
    return ERROR_SUCCESS;
}

// Writes the hive beside its file and renames it into place; `identity`
// and `kept` get the file now in place. Its folder is synced by the
// caller, once the hive's lock is given back.
int32_t replaceHiveFile(const std::string& path, const HiveTree& tree, HKEY hive, FileIdentity& identity,
                        Descriptor& kept) {
    // Only the holder of the hive's lock uses temporary files of this hive:
    // any found now were left by a writer that died.
    removeStaleTemporaries(path, ".tmp");
    std::string temp;
    Descriptor fd;
    if (int32_t rc = createTemporary(path, temp, fd)) return rc;
    int32_t rc = writeWhole(fd.get(), formatHive(tree, hiveName(hive)));
    if (rc == ERROR_SUCCESS && !sys::syncFd(fd.get()).ok()) rc = registryErrorOf(errno);
    if (rc == ERROR_SUCCESS && ::rename(temp.c_str(), path.c_str()) != 0) rc = registryErrorOf(errno);
    if (rc != ERROR_SUCCESS) {
        ::unlink(temp.c_str());
        return rc;
    }
    // After the rename, which may change the file's times.
    identity = identityOfOpen(fd.get());
    kept.reset(fd.release());
    return ERROR_SUCCESS;
}

}  // namespace

FileHiveStore::FileHiveStore(std::chrono::milliseconds lockWait) : lockWait_(lockWait) {}
FileHiveStore::~FileHiveStore() = default;

std::string hiveFilePath(const std::string& home, HKEY hive) {
    return home + "/" + hiveName(hive) + ".reg";
}

std::string FileHiveStore::location() const { return bauserverHome(); }

FileHiveStore::Kept& FileHiveStore::kept(const std::string& location, HKEY hive) {
    // Start-up reads one hive many times in a row.
    if (last_ && last_->hive == hive && last_->home == location) return *last_;
    auto& slot = kept_[{location, hive}];
    if (!slot) slot = std::make_unique<Kept>(location, hive);
    last_ = slot.get();
    return *slot;
}

OneLookPerCall::OneLookPerCall() {
    CallLooks& c = *g_callLooks;
    if (c.depth++ == 0) c.call = ++c.calls;
}

OneLookPerCall::~OneLookPerCall() {
    CallLooks& c = *g_callLooks;
    if (--c.depth == 0) c.call = 0;
}

int32_t FileHiveStore::refresh(Kept& k) {
    const uint64_t count = k.counter.current();
    const uint64_t call = g_callLooks->call;
    if (k.tree && count == k.count) {
        if (call != 0 && k.lookedInCall == call) return ERROR_SUCCESS;
        FileIdentity now;
        if (k.file.ok()) now = identityOfOpen(k.file.get());
        else if (int32_t rc = identityOfPath(k.path, now)) return rc;
        if (now == k.identity && (!now.exists || now.links > 0)) {
            k.lookedInCall = call;
            return ERROR_SUCCESS;
        }
    }
    k.tree.reset();
    k.file.reset(-1);
    const int32_t rc = readHiveFile(k.path, count, k.tree, k.identity, k.file, k.count);
    k.lookedInCall = rc == ERROR_SUCCESS ? call : 0;
    return rc;
}

int32_t FileHiveStore::read(const std::string& location, HKEY hive, HiveSnapshot& tree) {
    if (!hiveName(hive)) return ERROR_INVALID_HANDLE;
    Kept& k = kept(location, hive);
    int32_t rc = refresh(k);
    if (rc == ERROR_SUCCESS) tree = k.tree;
    return rc;
}

int32_t FileHiveStore::update(const std::string& location, HKEY hive, const Change& change) {
    if (!hiveName(hive)) return ERROR_INVALID_HANDLE;
    // A home the server cannot name is never made (home.h).
    if (firstUnspellable(location)) return ERROR_INVALID_PARAMETER;
    std::error_code ec;
    std::filesystem::create_directories(location, ec);
    if (ec) return registryErrorOf(ec.value());

    Kept& k = kept(location, hive);
    // Not through a link: the lock file is written to (its change count).
    Descriptor lock(openRetry(k.lockPath, O_RDWR | O_CREAT | O_NOFOLLOW));
    if (!lock.ok()) return registryErrorOf(errno);
    if (int32_t rc = lockHive(lock.get(), lockWait_)) return rc;

    if (int32_t rc = refresh(k)) return rc;
    // A kept hive nobody reads at the moment is changed where it is (a
    // change that fails leaves it as it was); else a copy is changed.
    std::shared_ptr<HiveTree> changed =
        k.tree.use_count() == 1 ? std::move(k.tree) : std::make_shared<HiveTree>(*k.tree);
    int32_t rc = change(*changed);
    if (rc != ERROR_SUCCESS) {
        if (!k.tree) k.tree = std::move(changed);
        return rc == kUnchanged ? ERROR_SUCCESS : rc;
    }
    k.tree.reset();
    k.file.reset(-1);
    rc = replaceHiveFile(k.path, *changed, hive, k.identity, k.file);
    if (rc != ERROR_SUCCESS) return rc;
    // The change is in place; a count that fails only costs other readers
    // the look at the file's identity, which changed as well.
    if (countChange(lock.get(), k.count) == ERROR_SUCCESS && k.identity.exists) k.tree = std::move(changed);
    // A value set is kept only once the hive's new name is on the disk:
    // synced after the lock, which every other writer waits for, is given
    // back. A hive in place whose name the disk did not take keeps its
    // count (others read it) and reports the failure.
    lock.reset(-1);
    if (!sys::syncFolderOf(k.path).ok()) return registryErrorOf(errno);
    return ERROR_SUCCESS;
}

int32_t FileHiveStore::checkWritable(const std::string& location, HKEY hive) {
    if (!hiveName(hive)) return ERROR_INVALID_HANDLE;
    Kept& k = kept(location, hive);
    // A change creates a file in the folder and renames it there, and
    // writes the lock file (made anew when it is missing).
    if (::faccessat(AT_FDCWD, location.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return registryErrorOf(errno);
    if (::faccessat(AT_FDCWD, k.lockPath.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT)
        return registryErrorOf(errno);
    return ERROR_SUCCESS;
}

}  // namespace bau::reg
