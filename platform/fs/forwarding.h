/*
 * Two wrappers, one around a file and one around a file system, hold their target for life and
 * hand arguments, out-parameters and statuses through unchanged. A test derives from one,
 * overrides a virtual call and reaches the wrapped object through target(). Calls the target makes
 * on itself stay inside it and do not come back through the twin's overrides.
 */
#pragma once
// Forwarding bases for test twins: each call goes to the wrapped object, so a
// twin overrides only the calls it wants to change.

#include "platform/fs/file_system.h"

#include <memory>
#include <utility>

namespace bau {

class ForwardingFile : public File {
public:
    // Takes sole ownership. The pointer must not be null: the methods dereference it without a
    // check.
    explicit ForwardingFile(std::unique_ptr<File> target) : target_(std::move(target)) {}

    // The target fills the caller's own `buf` and `got`, so a short read reaches the caller with
    // the target's count.
    Status readAt(int64_t offset, std::span<char> buf, std::size_t& got) override {
        return target_->readAt(offset, buf, got);
    }
    Status writeAt(int64_t offset, std::string_view data) override {
        return target_->writeAt(offset, data);
    }
    Status size(int64_t& bytes) override { return target_->size(bytes); }
    Status truncate(int64_t bytes) override { return target_->truncate(bytes); }
    using File::moveBytes;
    // Overriding one overload hides the base's others of that name; the using-declaration above
    // keeps them callable on a twin. The target moves the bytes itself, so a twin that overrides
    // only readAt or writeAt does not see them pass.
    Status moveBytes(int64_t from, int64_t to, int64_t length, int64_t& done, const MoveMarks& marks) override {
        return target_->moveBytes(from, to, length, done, marks);
    }
    Status sync() override { return target_->sync(); }
    Status lock(int64_t offset, int64_t length, LockKind kind, std::chrono::milliseconds wait) override {
        return target_->lock(offset, length, kind, wait);
    }
    Status tryLock(int64_t offset, int64_t length, LockKind kind, bool& acquired) override {
        return target_->tryLock(offset, length, kind, acquired);
    }
    Status unlock(int64_t offset, int64_t length) override { return target_->unlock(offset, length); }
    Status lockIsFree(int64_t offset, int64_t length, LockKind kind, bool& free) override {
        return target_->lockIsFree(offset, length, kind, free);
    }
    Status links(int64_t& count) override { return target_->links(count); }
    Status identity(uint64_t& device, uint64_t& inode) override { return target_->identity(device, inode); }
    Status rights(FileRights& out) override { return target_->rights(out); }
    Status status(struct stat& out) override { return target_->status(out); }
    Status giveMakersGroup(int64_t group, const FileRights& r) override { return target_->giveMakersGroup(group, r); }
    Status giveRights(const FileRights& r) override { return target_->giveRights(r); }
    Status claimSpace(int64_t length) override { return target_->claimSpace(length); }
    Status removeOwnName() override { return target_->removeOwnName(); }
    Status takeName(const std::string& name) override { return target_->takeName(name); }
    // Not a bare pass-through: closeCompanion runs first, while the target is still open through
    // this wrapper, and the status returned is the target's alone. An override that skips this
    // body must see to both steps.
    Status close() override {
        closeCompanion();
        return target_->close();
    }
    const std::string& path() const override { return target_->path(); }
    bool writable() const override { return target_->writable(); }
    Status checkOwnName() override { return target_->checkOwnName(); }

protected:
    // For an override that still needs the real call: going through here avoids calling itself
    // again. The reference holds as long as the twin lives.
    File& target() { return *target_; }

private:
    std::unique_ptr<File> target_;
};

// Shares its target, so other holders may go on using the same file system directly, past the
// twin.
class ForwardingFileSystem : public FileSystem {
public:
    explicit ForwardingFileSystem(std::shared_ptr<FileSystem> target) : target_(std::move(target)) {}

    // The caller gets the target's file as it is. A twin that wants to change calls on files
    // overrides this and wraps the result in a ForwardingFile.
    Status open(const std::string& path, const OpenMode& mode, std::unique_ptr<File>& file) override {
        return target_->open(path, mode, file);
    }
    bool exists(const std::string& path) override { return target_->exists(path); }
    bool isFolder(const std::string& path) override { return target_->isFolder(path); }
    Status fileSize(const std::string& path, int64_t& bytes) override {
        return target_->fileSize(path, bytes);
    }
    Status remove(const std::string& path) override { return target_->remove(path); }
    Status writeRefused(const std::string& path, bool& refused, std::string& owner) override {
        return target_->writeRefused(path, refused, owner);
    }
    Status replaceRefused(const std::string& path, bool& refused) override {
        return target_->replaceRefused(path, refused);
    }
    Status rename(const std::string& from, const std::string& to) override {
        return target_->rename(from, to);
    }
    Status replace(const std::string& from, const std::string& to) override {
        return target_->replace(from, to);
    }
    // `made` goes on as given: if it is a twin, the target works on the twin, not on the file it
    // wraps.
    Status replaceHeld(File& made, const std::string& to) override { return target_->replaceHeld(made, to); }
    Status copy(const std::string& from, const std::string& to) override {
        return target_->copy(from, to);
    }
    Status createWhole(const std::string& path, std::string_view bytes) override {
        return target_->createWhole(path, bytes);
    }
    Status list(const std::string& pattern, std::vector<DirEntry>& entries, ListWhat what) override {
        return target_->list(pattern, entries, what);
    }
    Status createFolder(const std::string& path) override { return target_->createFolder(path); }
    Status removeFolder(const std::string& path) override { return target_->removeFolder(path); }
    Status changeDirectory(const std::string& path) override { return target_->changeDirectory(path); }
    std::string currentDirectory() override { return target_->currentDirectory(); }
    FolderMark markCurrentDirectory() override { return target_->markCurrentDirectory(); }
    // Marks come from the target and go back to it, so a twin that makes its own marks has to
    // override both calls.
    Status returnToDirectory(const FolderMark& mark) override { return target_->returnToDirectory(mark); }

protected:
    FileSystem& target() { return *target_; }

private:
    std::shared_ptr<FileSystem> target_;
};

}  // namespace bau
