#include "platform/fs/written_beside.h"

#include "platform/codepage/codepage.h"
#include "platform/fs/path_names.h"
#include "platform/fs/temporary_names.h"

#include <algorithm>
#include <utility>

namespace bau {

namespace {

// How often a write begins anew when its new file was taken (a dead
// writer's clean-up by another user at the moment it was made, a name
// planted).
constexpr int kAttempts = 3;

bool takenAway(const Status& s) { return s.code == err::kFileExists || s.code == err::kPermissionDenied; }

Status closedFile() { return Status::Error(err::kBadFileNumber, "file is closed"); }

// What the new file is to take from the file it replaces.
struct Replaced {
    bool exists = false;  // a file has the name: the new one starts as its writer's alone
    bool known = false;   // and these are its rights
    FileRights rights;
};

// The target opened for writing, not through a link.
Status openTarget(const std::string& target, std::unique_ptr<File>& file) {
    OpenMode mode{Access::readWrite, false, Share::denyNone};
    mode.noFollow = true;
    return fileSystem().open(target, mode, file);
}

Status prepareBeside(const std::string& target, std::string& name, bool replacesAnything, Replaced& replaced) {
    if (target.empty() || target.back() == '/' || target.back() == '\\')
        return Status::Error(err::kBadFileName, target + ": no file name");
    FileSystem& fs = fileSystem();
    replaced = Replaced{};
    if (fs.exists(target)) {
        replaced.exists = true;
        std::unique_ptr<File> old;
        Status s;
        if (!replacesAnything) {
            s = openTarget(target, old);
            if (!s.ok()) return s;
        } else {
            // Only its rights are wanted, from an open of either kind; a
            // link or a file that opens for neither leaves the new file its
            // writer's alone.
            for (Access access : {Access::read, Access::readWrite}) {
                OpenMode look{access, false, Share::denyNone};
                look.noFollow = true;
                if (s = fs.open(target, look, old); s.ok()) break;
            }
        }
        if (s.ok()) replaced.known = old->rights(replaced.rights).ok();
        if (old) (void)old->close();
    }
    name = besideName(target, unpredictableTag());
    return Status::Ok();
}

// Once the new file is made (and held): removes what dead writers left in
// its folder.
void removeDeadBeside(const File& made) { removeDeadTemporaries(folderOf(cp1252ToUtf8(made.path()))); }

// The content of a write in place until it is complete.
class KeptContent final : public File {
public:
    explicit KeptContent(std::string target) : path_(std::move(target)) {}

    Status readAt(int64_t offset, std::span<char> buf, std::size_t& got) override {
        got = 0;
        if (closed_) return closedFile();
        if (offset < 0) return Status::Error(err::kIllegalCall);
        if (offset < int64_t(bytes_.size())) {
            got = std::min(buf.size(), bytes_.size() - std::size_t(offset));
            std::copy_n(bytes_.data() + offset, got, buf.data());
        }
        return Status::Ok();
    }
    Status writeAt(int64_t offset, std::string_view data) override {
        if (closed_) return closedFile();
        if (offset < 0 || offset > kMaxWholeFile) return Status::Error(err::kIllegalCall);
        const std::size_t end = std::size_t(offset) + data.size();
        if (end > kMaxWholeFile) return Status::Error(err::kOutOfMemory, path_);
        if (bytes_.size() < end) bytes_.resize(end, '\0');
        std::copy(data.begin(), data.end(), bytes_.begin() + offset);
        return Status::Ok();
    }
    Status size(int64_t& bytes) override {
        bytes = int64_t(bytes_.size());
        return closed_ ? closedFile() : Status::Ok();
    }
    Status truncate(int64_t bytes) override {
        if (closed_) return closedFile();
        if (bytes < 0 || bytes > kMaxWholeFile) return Status::Error(err::kIllegalCall);
        bytes_.resize(std::size_t(bytes), '\0');
        return Status::Ok();
    }
    Status sync() override { return closed_ ? closedFile() : Status::Ok(); }
    // Nobody else sees the content: every lock is free.
    Status lock(int64_t, int64_t, LockKind, std::chrono::milliseconds) override {
        return closed_ ? closedFile() : Status::Ok();
    }
    Status tryLock(int64_t, int64_t, LockKind, bool& acquired) override {
        acquired = !closed_;
        return closed_ ? closedFile() : Status::Ok();
    }
    Status unlock(int64_t, int64_t) override { return closed_ ? closedFile() : Status::Ok(); }
    Status close() override {
        closed_ = true;
        return Status::Ok();
    }
    Status checkOwnName() override { return Status::Ok(); }
    const std::string& path() const override { return path_; }
    bool writable() const override { return true; }

    const std::string& bytes() const { return bytes_; }

private:
    // Kept in memory as a whole-file save is: no more than a whole file may hold.
    static constexpr int64_t kMaxWholeFile = int64_t{1} << 30;
    std::string path_, bytes_;
    bool closed_ = false;
};

// A file used through another's hold: its close ends the use, not the hold.
class Borrowed final : public File {
public:
    explicit Borrowed(File& file) : file_(&file) {}

    Status readAt(int64_t offset, std::span<char> buf, std::size_t& got) override {
        got = 0;
        return file_ ? file_->readAt(offset, buf, got) : closedFile();
    }
    Status writeAt(int64_t offset, std::string_view data) override {
        return file_ ? file_->writeAt(offset, data) : closedFile();
    }
    Status size(int64_t& bytes) override {
        bytes = 0;
        return file_ ? file_->size(bytes) : closedFile();
    }
    Status truncate(int64_t bytes) override { return file_ ? file_->truncate(bytes) : closedFile(); }
    Status sync() override { return file_ ? file_->sync() : closedFile(); }
    Status lock(int64_t offset, int64_t length, LockKind kind, std::chrono::milliseconds wait) override {
        return file_ ? file_->lock(offset, length, kind, wait) : closedFile();
    }
    Status tryLock(int64_t offset, int64_t length, LockKind kind, bool& acquired) override {
        acquired = false;
        return file_ ? file_->tryLock(offset, length, kind, acquired) : closedFile();
    }
    Status unlock(int64_t offset, int64_t length) override {
        return file_ ? file_->unlock(offset, length) : closedFile();
    }
    Status close() override {
        file_ = nullptr;
        return Status::Ok();
    }
    Status checkOwnName() override { return file_ ? file_->checkOwnName() : closedFile(); }
    const std::string& path() const override { return path_; }
    bool writable() const override { return true; }

private:
    File* file_;
    std::string path_ = file_->path();
};

// Writes `bytes` over the target, as the head of written_beside.h says.
Status writeInPlace(const std::string& target, std::string_view bytes) {
    std::unique_ptr<File> file;
    Status s = openTarget(target, file);
    if (!s.ok()) return s;
    s = file->lock(0, kWholeFile, LockKind::exclusive);
    int64_t old = 0;
    if (s.ok()) s = file->size(old);
    std::string before;
    if (s.ok() && old > 0) {
        before.resize(std::size_t(old));
        std::size_t got = 0;
        s = file->readAt(0, std::span<char>(before), got);
        before.resize(got);
        old = int64_t(got);
    }
    const int64_t length = int64_t(bytes.size());
    if (s.ok()) s = file->claimSpace(length);
    // Past the old end first: where no space could be claimed, a full disk
    // shows here, before an old byte is overwritten.
    if (s.ok() && length > old) {
        s = file->writeAt(old, bytes.substr(std::size_t(old)));
        if (!s.ok()) (void)file->truncate(old);
    }
    if (s.ok()) {
        s = file->writeAt(0, bytes.substr(0, std::size_t(std::min(old, length))));
        if (s.ok() && length < old) s = file->truncate(length);
        // A write that failed in the middle: the old bytes go back.
        if (!s.ok() && file->writeAt(0, before).ok()) (void)file->truncate(old);
    }
    const Status closed = file->close();  // the lock goes with it
    return s.ok() ? closed : s;
}

}  // namespace

WrittenBeside::WrittenBeside(WrittenBeside&& other) noexcept
    : target_(std::exchange(other.target_, {})), name_(std::exchange(other.name_, {})),
      file_(std::move(other.file_)) {}

WrittenBeside& WrittenBeside::operator=(WrittenBeside&& other) noexcept {
    if (this != &other) {
        discard();
        target_ = std::exchange(other.target_, {});
        name_ = std::exchange(other.name_, {});
        file_ = std::move(other.file_);
    }
    return *this;
}

WrittenBeside::~WrittenBeside() { discard(); }

Status WrittenBeside::open(const std::string& target, bool replacesAnything) {
    discard();
    Status s;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::string name;
        Replaced replaced;
        if (s = prepareBeside(target, name, replacesAnything, replaced); !s.ok()) return s;
        OpenMode mode{Access::readWrite, true, Share::denyNone};
        mode.exclusive = true;
        mode.noFollow = true;
        mode.ownerOnly = replaced.exists;
        std::unique_ptr<File> file;
        s = fileSystem().open(name, mode, file);
        if (takenAway(s)) continue;
        if (s.ok() && replaced.known && !(s = file->giveRights(replaced.rights)).ok()) {
            (void)file->close();
            (void)fileSystem().remove(name);
        }
        if (s.code == err::kPathFileAccess && replaced.exists) {
            // Nothing can be made beside it, or nothing that lets in whom
            // the target lets in: the target is written in place, once the
            // content is complete. Refused now where it would be refused
            // then.
            std::unique_ptr<File> old;
            s = openTarget(target, old);
            if (!s.ok()) return s;
            (void)old->close();
            target_ = target;
            file_ = std::make_unique<KeptContent>(target);
            return Status::Ok();
        }
        if (!s.ok()) return s;
        removeDeadBeside(*file);
        target_ = target;
        name_ = std::move(name);
        file_ = std::move(file);
        return Status::Ok();
    }
    return s;
}

std::unique_ptr<File> WrittenBeside::view() { return std::make_unique<Borrowed>(*file_); }

Status WrittenBeside::putInPlace() {
    if (!file_) return closedFile();
    std::unique_ptr<File> file = std::move(file_);
    const std::string name = std::exchange(name_, {});
    if (name.empty()) {
        const std::string bytes = static_cast<KeptContent&>(*file).bytes();
        (void)file->close();
        return writeInPlace(target_, bytes);
    }
    // On the disk before it has the name: a late write error (a network
    // drive) refuses it here. Renamed while still held, so nobody's clean-up
    // takes it in between.
    Status s = file->sync();
    if (s.ok()) s = fileSystem().replaceHeld(*file, target_);
    const Status closed = file->close();
    if (!s.ok()) (void)fileSystem().remove(name);
    return s.ok() ? closed : s;
}

void WrittenBeside::discard() noexcept {
    if (!file_) return;
    std::unique_ptr<File> file = std::move(file_);
    (void)file->close();
    if (!name_.empty()) (void)fileSystem().remove(std::exchange(name_, {}));
}

Status writeBeside(const std::string& target, std::string_view bytes) {
    WrittenBeside beside;
    Status s = beside.open(target);
    if (s.ok()) s = beside.file().writeAt(0, bytes);
    if (s.ok()) s = beside.putInPlace();
    return s;
}

}  // namespace bau
