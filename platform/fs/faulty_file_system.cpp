#include "platform/fs/faulty_file_system.h"

#include "platform/codepage/codepage.h"
#include "platform/fs/posix_calls.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <stdexcept>

#include <sys/stat.h>

namespace bau {

struct FaultyFileSystem::Plan {
    std::array<int, std::size_t(FsCall::createWhole) + 1> counts{};
    bool armed = false;
    FsCall kind = FsCall::any;
    int n = 0;
    int32_t code = 0;
    bool persistent = false;
    bool cut = false;
    int hits = 0;
    std::string cutPath;  // cutThrough: the file, and where its write stops
    int64_t cutAt = -1;

    // keepDisk: the folder (on the system), its names on the disk, and what
    // the disk holds of each file by its number (none where never synced).
    struct Disk {
        std::string folder;
        std::map<std::string, uint64_t> names;
        std::map<uint64_t, std::string> contents;
        std::map<uint64_t, mode_t> modes;
    };
    std::optional<Disk> disk;
    struct stat folderSeen {};

    // A sync the system made (told by sys::setSyncWitness, whoever made
    // it: the file layer, a store, the settings): the folder's names, or a
    // file's bytes as they are now, are on the disk.
    void synced(int fd) {
        struct stat st {};
        if (!disk || ::fstat(fd, &st) != 0 || st.st_dev != folderSeen.st_dev) return;
        if (S_ISDIR(st.st_mode) && st.st_ino == folderSeen.st_ino) return namesSynced();
        if (!S_ISREG(st.st_mode)) return;
        // Read by a descriptor of its own: the synced one may be opened for writing only.
        std::ifstream in("/proc/self/fd/" + std::to_string(fd), std::ios::binary);
        if (in) disk->contents[uint64_t(st.st_ino)] = std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The folder's files as they are named now.
    std::map<std::string, uint64_t> namesNow() const {
        std::map<std::string, uint64_t> names;
        for (const auto& entry : std::filesystem::directory_iterator(disk->folder)) {
            struct stat st {};
            if (::lstat(entry.path().c_str(), &st) == 0 && S_ISREG(st.st_mode))
                names[entry.path().filename().string()] = uint64_t(st.st_ino);
        }
        return names;
    }
    void namesSynced() {
        if (!disk) return;
        disk->names = namesNow();
        for (const auto& [name, inode] : disk->names) {
            struct stat st {};
            if (::lstat((disk->folder + "/" + name).c_str(), &st) == 0) disk->modes[inode] = st.st_mode & 07777;
        }
    }

    // How many bytes of a write of `bytes` at `offset` to `path` go to the
    // file before it stops, when it is the one to stop at `cutAt` (which is
    // then no longer armed); else -1.
    int64_t cutThrough(const std::string& path, int64_t offset, std::size_t bytes) {
        if (cutAt < 0 || offset >= cutAt || offset + int64_t(bytes) <= cutAt || path != cutPath) return -1;
        const int64_t kept = cutAt - offset;
        cutAt = -1;
        ++hits;
        return kept;
    }

    // Counts the call; an error when it is the one set to fail. `cutShort`
    // tells a write that it is to be cut short before it fails.
    Status pass(FsCall call, bool* cutShort = nullptr) {
        ++counts[std::size_t(call)];
        ++counts[std::size_t(FsCall::any)];
        if (!armed || (kind != FsCall::any && kind != call)) return Status::Ok();
        int c = counts[std::size_t(kind)];
        if (c != n && !(persistent && c > n)) return Status::Ok();
        ++hits;
        if (cutShort != nullptr) *cutShort = cut && c == n;
        return Status::Error(code, "injected fault");
    }
};

namespace {

using Plan = FaultyFileSystem::Plan;

class FaultyFile final : public ForwardingFile {
public:
    FaultyFile(std::unique_ptr<File> target, std::shared_ptr<Plan> plan)
        : ForwardingFile(std::move(target)), plan_(std::move(plan)) {}

    // Where a write cut short stops (see failAt).
    static std::size_t cutShortAt(int64_t offset, std::size_t bytes) {
        const int64_t page = (offset + int64_t(bytes) / 2) / kPageBytes * kPageBytes;
        return page > offset ? std::size_t(page - offset) : 0;
    }

    Status readAt(int64_t offset, std::span<char> buf, std::size_t& got) override {
        got = 0;
        Status s = plan_->pass(FsCall::read);
        return s.ok() ? ForwardingFile::readAt(offset, buf, got) : s;
    }
    Status writeAt(int64_t offset, std::string_view data) override {
        if (const int64_t kept = plan_->cutThrough(path(), offset, data.size()); kept >= 0) {
            (void)plan_->pass(FsCall::write);
            (void)ForwardingFile::writeAt(offset, data.substr(0, std::size_t(kept)));
            return Status::Error(err::kDeviceIo, "injected fault");
        }
        bool cutShort = false;
        Status s = plan_->pass(FsCall::write, &cutShort);
        if (s.ok()) return ForwardingFile::writeAt(offset, data);
        if (cutShort && data.size() > 8) (void)ForwardingFile::writeAt(offset, data.substr(0, cutShortAt(offset, data.size())));
        return s;
    }
    Status size(int64_t& bytes) override {
        bytes = 0;
        Status s = plan_->pass(FsCall::size);
        return s.ok() ? ForwardingFile::size(bytes) : s;
    }
    Status truncate(int64_t bytes) override {
        Status s = plan_->pass(FsCall::truncate);
        return s.ok() ? ForwardingFile::truncate(bytes) : s;
    }
    // A move counts as one write: it fails before a byte has moved, or,
    // cut short, after an odd number of its bytes (most often inside a
    // unit) moved from the end it starts at: the whole units with their
    // marks, as the move would have made them, then the first bytes of the
    // next unit in its place (the marks name it already).
    using ForwardingFile::moveBytes;
    Status moveBytes(int64_t from, int64_t to, int64_t length, int64_t& done, const MoveMarks& marks) override {
        done = 0;
        bool cutShort = false;
        Status s = plan_->pass(FsCall::write, &cutShort);
        if (s.ok()) return ForwardingFile::moveBytes(from, to, length, done, marks);
        const int64_t part = std::min(length - 1, (length / 2) | 1);
        if (cutShort && part > 0 && from != to) cutMove(from, to, length, part, marks, done);
        return s;
    }
    // A note's mark counts as a write: it changes what the system keeps
    // of the file.
    Status giveMakersGroup(int64_t group, const FileRights& r) override {
        Status s = plan_->pass(FsCall::write);
        return s.ok() ? ForwardingFile::giveMakersGroup(group, r) : s;
    }
    // A claim of disk space counts as a write: a full disk refuses it.
    Status claimSpace(int64_t length) override {
        Status s = plan_->pass(FsCall::write);
        return s.ok() ? ForwardingFile::claimSpace(length) : s;
    }
    Status sync() override {
        Status s = plan_->pass(FsCall::sync);
        return s.ok() ? ForwardingFile::sync() : s;
    }
    Status lock(int64_t offset, int64_t length, LockKind kind, std::chrono::milliseconds wait) override {
        Status s = plan_->pass(FsCall::lock);
        return s.ok() ? ForwardingFile::lock(offset, length, kind, wait) : s;
    }
    Status tryLock(int64_t offset, int64_t length, LockKind kind, bool& acquired) override {
        acquired = false;
        Status s = plan_->pass(FsCall::lock);
        return s.ok() ? ForwardingFile::tryLock(offset, length, kind, acquired) : s;
    }
    Status unlock(int64_t offset, int64_t length) override {
        Status s = plan_->pass(FsCall::unlock);
        return s.ok() ? ForwardingFile::unlock(offset, length) : s;
    }
    Status lockIsFree(int64_t offset, int64_t length, LockKind kind, bool& free) override {
        free = false;
        Status s = plan_->pass(FsCall::lock);
        return s.ok() ? ForwardingFile::lockIsFree(offset, length, kind, free) : s;
    }
    Status close() override {
        // A failing close still lets go of the file, as the system's does.
        Status s = plan_->pass(FsCall::close);
        Status closed = ForwardingFile::close();
        return s.ok() ? closed : s;
    }

private:
    void cutMove(int64_t from, int64_t to, int64_t length, int64_t part, const MoveMarks& marks, int64_t& done) {
        const bool up = to > from;
        const int64_t unit = std::max<int64_t>(marks.unit, 1);
        const int64_t whole = part / unit * unit;
        MoveMarks first = marks;
        if (up) first.lowest += uint32_t((length - whole) / unit);
        const int64_t skip = up ? length - whole : 0;
        if (whole > 0 && !ForwardingFile::moveBytes(from + skip, to + skip, whole, done, first).ok()) return;
        const int64_t rest = part - whole;
        if (rest == 0) return;
        // The next unit's bytes from the end the move writes first.
        const int64_t at = up ? length - whole - rest : whole;
        std::string bytes(std::size_t(rest), '\0');
        std::size_t got = 0;
        if (!ForwardingFile::readAt(from + at, std::span<char>(bytes), got).ok() ||
            !ForwardingFile::writeAt(to + at, bytes).ok())
            return;
        done += rest;
    }

    std::shared_ptr<Plan> plan_;
};

}  // namespace

FaultyFileSystem::FaultyFileSystem(std::shared_ptr<FileSystem> target)
    : ForwardingFileSystem(std::move(target)), plan_(std::make_shared<Plan>()) {}

void FaultyFileSystem::failAt(FsCall kind, int n, int32_t code, bool persistent, bool cut) {
    plan_->counts = {};
    plan_->armed = true;
    plan_->kind = kind;
    plan_->n = n;
    plan_->code = code;
    plan_->persistent = persistent;
    plan_->cut = cut;
    plan_->hits = 0;
}

void FaultyFileSystem::cutThrough(const std::string& path, int64_t at) {
    plan_->cutPath = path;
    plan_->cutAt = at;
}

void FaultyFileSystem::disarm() {
    plan_->armed = false;
    plan_->cutAt = -1;
}
void FaultyFileSystem::keepDisk(const std::string& folder) {
    std::string os = cp1252ToUtf8(folder);
    while (os.size() > 1 && os.back() == '/') os.pop_back();
    plan_->disk = Plan::Disk{os, {}, {}, {}};
    (void)::stat(os.c_str(), &plan_->folderSeen);
    plan_->namesSynced();
    std::weak_ptr<Plan> plan = plan_;
    sys::setSyncWitness([plan](int fd) {
        if (const auto kept = plan.lock()) kept->synced(fd);
    });
    for (const auto& [name, inode] : plan_->disk->names) {
        std::ifstream in(os + "/" + name, std::ios::binary);
        plan_->disk->contents[inode] = std::string(std::istreambuf_iterator<char>(in), {});
    }
}

void FaultyFileSystem::cutPower() {
    if (!plan_->disk) return;
    sys::setSyncWitness(nullptr);
    const Plan::Disk& disk = *plan_->disk;
    const std::map<std::string, uint64_t> now = plan_->namesNow();
    for (const auto& [name, inode] : now) {
        const auto kept = disk.names.find(name);
        if (kept == disk.names.end() || kept->second != inode) std::filesystem::remove(disk.folder + "/" + name);
    }
    for (const auto& [name, inode] : disk.names) {
        const std::string path = disk.folder + "/" + name;
        const auto content = disk.contents.find(inode);
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            << (content == disk.contents.end() ? std::string() : content->second);
        if (const auto mode = disk.modes.find(inode); mode != disk.modes.end()) (void)::chmod(path.c_str(), mode->second);
    }
}

int FaultyFileSystem::calls(FsCall kind) const { return plan_->counts[std::size_t(kind)]; }
int FaultyFileSystem::faultsHit() const { return plan_->hits; }

Status FaultyFileSystem::open(const std::string& path, const OpenMode& mode, std::unique_ptr<File>& file) {
    file.reset();
    Status s = plan_->pass(FsCall::open);
    if (!s.ok()) return s;
    std::unique_ptr<File> opened;
    s = ForwardingFileSystem::open(path, mode, opened);
    if (s.ok()) file = std::make_unique<FaultyFile>(std::move(opened), plan_);
    return s;
}

Status FaultyFileSystem::fileSize(const std::string& path, int64_t& bytes) {
    bytes = 0;
    Status s = plan_->pass(FsCall::fileSize);
    return s.ok() ? ForwardingFileSystem::fileSize(path, bytes) : s;
}

Status FaultyFileSystem::remove(const std::string& path) {
    Status s = plan_->pass(FsCall::remove);
    return s.ok() ? ForwardingFileSystem::remove(path) : s;
}

Status FaultyFileSystem::rename(const std::string& from, const std::string& to) {
    Status s = plan_->pass(FsCall::rename);
    return s.ok() ? ForwardingFileSystem::rename(from, to) : s;
}

Status FaultyFileSystem::replace(const std::string& from, const std::string& to) {
    Status s = plan_->pass(FsCall::rename);
    return s.ok() ? ForwardingFileSystem::replace(from, to) : s;
}

Status FaultyFileSystem::replaceHeld(File& made, const std::string& to) {
    Status s = plan_->pass(FsCall::rename);
    return s.ok() ? ForwardingFileSystem::replaceHeld(made, to) : s;
}

Status FaultyFileSystem::copy(const std::string& from, const std::string& to) {
    Status s = plan_->pass(FsCall::copy);
    return s.ok() ? ForwardingFileSystem::copy(from, to) : s;
}

Status FaultyFileSystem::createWhole(const std::string& path, std::string_view bytes) {
    Status s = plan_->pass(FsCall::createWhole);
    return s.ok() ? ForwardingFileSystem::createWhole(path, bytes) : s;
}

Status FaultyFileSystem::list(const std::string& pattern, std::vector<DirEntry>& entries, ListWhat what) {
    entries.clear();
    Status s = plan_->pass(FsCall::list);
    return s.ok() ? ForwardingFileSystem::list(pattern, entries, what) : s;
}

Status FaultyFileSystem::createFolder(const std::string& path) {
    Status s = plan_->pass(FsCall::createFolder);
    return s.ok() ? ForwardingFileSystem::createFolder(path) : s;
}

Status FaultyFileSystem::removeFolder(const std::string& path) {
    Status s = plan_->pass(FsCall::removeFolder);
    return s.ok() ? ForwardingFileSystem::removeFolder(path) : s;
}

Status FaultyFileSystem::changeDirectory(const std::string& path) {
    Status s = plan_->pass(FsCall::changeDirectory);
    return s.ok() ? ForwardingFileSystem::changeDirectory(path) : s;
}

Status FaultyFileSystem::returnToDirectory(const FolderMark& mark) {
    Status s = plan_->pass(FsCall::changeDirectory);
    return s.ok() ? ForwardingFileSystem::returnToDirectory(mark) : s;
}

namespace {
// Puts the apartment's previous file system back, also when a run throws.
class Restore {
public:
    explicit Restore(std::shared_ptr<FileSystem> previous) : previous_(std::move(previous)) {}
    Restore(const Restore&) = delete;
    Restore& operator=(const Restore&) = delete;
    ~Restore() {
        try {
            setFileSystem(previous_);
        } catch (...) {
        }
    }

private:
    std::shared_ptr<FileSystem> previous_;
};
}  // namespace

int runWithFaults(const std::function<void()>& operation, const std::function<void(const FaultRun&)>& check,
                  const FaultLoop& loop) {
    auto previous = currentFileSystem();
    Restore restore(previous);
    auto faulty = std::make_shared<FaultyFileSystem>(previous);
    setFileSystem(faulty);
    for (int run = 1; run <= loop.maxRuns; ++run) {
        faulty->failAt(loop.kind, run, loop.code, loop.persistent, loop.cut);
        operation();
        faulty->disarm();
        bool hit = faulty->faultsHit() > 0;
        check(FaultRun{run, hit});
        if (!hit) return run;
    }
    throw std::logic_error("fault loop: the operation still meets faults after the run limit");
}

}  // namespace bau
