#pragma once
// The test twin of the file layer: forwards every call and fails the n-th
// call of a chosen kind with a chosen platform error; and the fault loop that
// runs an operation with its 1st, 2nd, 3rd ... call failing until a run
// passes untouched, checking the files after every run.

#include "platform/fs/forwarding.h"

#include <functional>
#include <memory>

namespace bau {

enum class FsCall {
    any,  // every call below counts
    open,
    read,
    write,
    size,
    truncate,
    sync,
    lock,  // tryLock and lockIsFree count as a lock
    unlock,
    close,
    fileSize,
    remove,
    rename,
    copy,
    list,
    createFolder,
    removeFolder,
    changeDirectory,  // returnToDirectory counts as one
    createWhole,  // the whole make: it fails before anything is made
};

class FaultyFileSystem final : public ForwardingFileSystem {
public:
    explicit FaultyFileSystem(std::shared_ptr<FileSystem> target);

    // From now on the n-th call (1-based) of `kind` fails with `code` without
    // reaching the target; `persistent` makes every later one of them fail too
    // (a disk that stays full). With `cut` the n-th call, when it is a write
    // or a move, is cut short instead, as a disk that fills up in the middle
    // of it leaves it: a write puts its bytes up to the page of the file in
    // which its half falls (the system copies a write into the file page by
    // page, and a page whole or not at all: so one inside a page puts
    // nothing), a
    // move moves part of its bytes, from the end where it starts, and
    // reports how many; then it fails. Counting restarts here.
    void failAt(FsCall kind, int n, int32_t code = err::kDeviceIo, bool persistent = false, bool cut = false);
    // From now on the first write to the file at `path` whose bytes reach
    // past offset `at` puts only its bytes before `at` and fails (57): what
    // a process killed in that write leaves, with `at` a page boundary (the
    // system stops a write between two pages). Once only.
    void cutThrough(const std::string& path, int64_t at);
    // No more faults; counts are kept.
    void disarm();

    // Power cuts in the folder `folder` (a server path): from now on the
    // twin keeps what its disk holds, the names it has now and each file's
    // content as it is now. A sync the system makes in this apartment,
    // through the twin or not (sys::setSyncWitness: the file layer's, a
    // store's, the settings'), puts a file's content as it is then on the
    // disk, a sync of the folder its names as they are then; nothing else
    // does, whatever the design expects.
    void keepDisk(const std::string& folder);
    // Lays the folder as its disk holds it when the power fails now: a name
    // made since it was last synced is gone, a name removed since is back
    // (a file made anew there), and each file has the content it had at its
    // last sync (a file never synced: none). Files must be closed.
    void cutPower();
    int calls(FsCall kind) const;
    int faultsHit() const;

    Status open(const std::string& path, const OpenMode& mode, std::unique_ptr<File>& file) override;
    Status fileSize(const std::string& path, int64_t& bytes) override;
    Status remove(const std::string& path) override;
    Status rename(const std::string& from, const std::string& to) override;
    // Counts as a rename.
    Status replace(const std::string& from, const std::string& to) override;
    Status replaceHeld(File& made, const std::string& to) override;
    Status copy(const std::string& from, const std::string& to) override;
    Status createWhole(const std::string& path, std::string_view bytes) override;
    Status list(const std::string& pattern, std::vector<DirEntry>& entries, ListWhat what) override;
    Status createFolder(const std::string& path) override;
    Status removeFolder(const std::string& path) override;
    Status changeDirectory(const std::string& path) override;
    Status returnToDirectory(const FolderMark& mark) override;

    // Shared with the files opened here, which may outlive this object.
    struct Plan;

private:
    std::shared_ptr<Plan> plan_;
};

struct FaultRun {
    int run = 0;       // 1, 2, 3 ...: the call that was set to fail
    bool hit = false;  // false in the last run: the operation finished untouched
};

struct FaultLoop {
    FsCall kind = FsCall::any;
    int32_t code = err::kDeviceIo;
    bool persistent = false;
    bool cut = false;  // the failing write or move is cut short (see failAt)
    int maxRuns = 100000;  // a guard against an operation that never ends
};

// Installs a FaultyFileSystem over the apartment's file system and runs
// `operation` with the 1st, 2nd, 3rd ... call of `loop.kind` failing, until a
// run ends without the fault hitting. After each run `check` is called with
// faults off, to verify that the files are consistent. The apartment's file
// system is restored afterwards. Returns the number of runs.
int runWithFaults(const std::function<void()>& operation, const std::function<void(const FaultRun&)>& check,
                  const FaultLoop& loop = {});

}  // namespace bau
