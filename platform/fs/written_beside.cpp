#include "platform/fs/written_beside.h"

#include "platform/codepage/codepage.h"
#include "platform/fs/forwarding.h"
#include "platform/fs/in_place_note.h"
#include "platform/fs/path_names.h"
#include "platform/fs/posix_calls.h"
#include "platform/fs/posix_file.h"
#include "platform/fs/share_modes.h"
#include "platform/fs/sync_after_holds.h"
#include "platform/fs/temporary_names.h"

#include <algorithm>
#include <utility>

#include <sys/stat.h>

namespace bau {

namespace {

// How often a write begins anew when its new file was taken (a dead
// writer's clean-up by another user at the moment it was made, a name
// planted).
constexpr int kAttempts = 3;

bool takenAway(const Status& s) { return s.code == err::kFileExists || s.code == err::kPermissionDenied; }

Status closedFile() { return Status::Error(err::kBadFileNumber, "file is closed"); }

// The target held from the start of a save until it is replaced: open for
// writing and denying writers, never through a link. Another user's hold
// of it (an open for writing, one that keeps writers out, another save
// under way) is waited out for the call's allowance, as a hold of bytes is
// (a save's ends with its rename), then refused (70).
Status holdTarget(const std::string& target, Access access, std::unique_ptr<File>& held) {
    OpenMode mode{access, false, Share::denyWrite};
    mode.noFollow = true;
    return share::retryWhileHeld(share::kHoldWait, [&] { return fileSystem().open(target, mode, held); });
}

// Holds an existing target (`held` stays empty for a new one). A writer
// that replaces whatever has the name replaces a link, and a file it may
// write but not read, unheld (the new file is then its writer's alone);
// a file it may not write is not its to replace: refused, saying so, and
// left as it is, owner, rights and content. Else only another user's hold
// refuses it.
Status holdExisting(const std::string& target, bool replacesAnything, std::unique_ptr<File>& held) {
    held.reset();
    if (target.empty() || target.back() == '/' || target.back() == '\\')
        return Status::Error(err::kBadFileName, target + ": no file name");
    if (!fileSystem().exists(target)) {
        // "Not there" is also the answer for a name the layer refuses (a
        // current folder it cannot spell or that is gone): the refusal is
        // the caller's to see, naming his file, not the new file beside it.
        int64_t bytes = 0;
        const Status named = fileSystem().fileSize(target, bytes);
        return named.code == err::kFileNotFound ? Status::Ok() : named;
    }
    Status s = holdTarget(target, Access::readWrite, held);
    if (s.ok() || !replacesAnything || s.code == err::kPermissionDenied) return s;
    bool refused = false;
    std::string owner;
    if (fileSystem().writeRefused(target, refused, owner).ok() && refused)
        return Status::Described(err::kPathFileAccess,
                                 "Die Datei \"" + target +
                                     "\" darf von Ihnen nicht geschrieben werden und wird daher nicht ersetzt. "
                                     "Bitte wählen Sie eine Datei, die Sie schreiben dürfen, oder lassen Sie sich von "
                                     "ihrem Eigentümer \"" + owner +
                                     "\" das Schreibrecht geben, und versuchen Sie es dann noch einmal.");
    s = holdTarget(target, Access::read, held);
    return s.code == err::kPermissionDenied ? s : Status::Ok();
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

    std::string take() { return std::move(bytes_); }

private:
    // Kept in memory as a whole-file save is: no more than a whole file may hold.
    static constexpr int64_t kMaxWholeFile = kLongestInPlace;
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

// A new file held on after it took the target's name: known by that name,
// so what is kept beside the target (a note of a write in place, a look at
// its own name) is found where readers look for it.
class Renamed final : public ForwardingFile {
public:
    Renamed(std::unique_ptr<File> file, std::string name) : ForwardingFile(std::move(file)), path_(std::move(name)) {}

    const std::string& path() const override { return path_; }
    // This very file under its name: no link, one name, a regular file.
    Status checkOwnName() override {
        struct stat opened {}, named {};
        if (Status s = status(opened); !s.ok()) return s;
        if (Status s = sys::linkStatPath(cp1252ToUtf8(path_), named); !s.ok()) return s;
        return ownNameOf(opened, named, path_);
    }

private:
    std::string path_;
};

}  // namespace

WrittenBeside::WrittenBeside(WrittenBeside&& other) noexcept
    : target_(std::exchange(other.target_, {})), name_(std::exchange(other.name_, {})),
      file_(std::move(other.file_)), held_(std::move(other.held_)) {}

WrittenBeside& WrittenBeside::operator=(WrittenBeside&& other) noexcept {
    if (this != &other) {
        discard();
        target_ = std::exchange(other.target_, {});
        name_ = std::exchange(other.name_, {});
        file_ = std::move(other.file_);
        held_ = std::move(other.held_);
    }
    return *this;
}

WrittenBeside::~WrittenBeside() { discard(); }

Status WrittenBeside::openInPlace(const std::string& target, std::unique_ptr<File>& held) {
    // One the writer may not write is refused as an open for writing
    // refuses it.
    // (`held` stays with the caller, who lets it go.)
    if (held == nullptr || !held->writable()) return Status::Error(err::kPathFileAccess, target + ": may not be written");
    target_ = target;
    held_ = std::move(held);
    file_ = std::make_unique<KeptContent>(target);
    return Status::Ok();
}

Status WrittenBeside::open(const std::string& target, bool replacesAnything) {
    discard();
    std::unique_ptr<File> held;
    Status s = holdExisting(target, replacesAnything, held);
    if (!s.ok()) return s;
    const bool replaces = held != nullptr || (replacesAnything && fileSystem().exists(target));
    s = begin(target, held, replaces, Share::denyNone);
    if (held) (void)held->close();
    return s;
}

Status WrittenBeside::openHeld(const std::string& target, std::unique_ptr<File>& held, Share share) {
    discard();
    if (held == nullptr || !held->writable()) return Status::Error(err::kPathFileAccess, target + ": not held for writing");
    return begin(target, held, true, share);
}

Status WrittenBeside::begin(const std::string& target, std::unique_ptr<File>& held, bool replaces, Share share) {
    // A folder that lets only the file's owner and its own put another file
    // in its place (the sticky bit): nothing made beside it could ever take
    // its name, so it is written in place from the start.
    bool keptByFolder = false;
    if (replaces && fileSystem().replaceRefused(target, keptByFolder).ok() && keptByFolder)
        return openInPlace(target, held);
    // A file that replaces another starts as its writer's alone, and takes
    // the rights of the one it holds: where they cannot be read (no
    // descriptor left for the hold of its attributes), the save is refused,
    // never made with rights of its writer's alone.
    FileRights rights;
    const bool known = held != nullptr;
    Status s;
    if (known && !(s = held->rights(rights)).ok())
        return Status::Error(s.code, target + ": its rights cannot be read (" + s.detail + ")");
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::string name = besideName(target, unpredictableTag());
        OpenMode mode{Access::readWrite, true, share};
        mode.exclusive = true;
        mode.noFollow = true;
        mode.ownerOnly = replaces;
        std::unique_ptr<File> file;
        s = fileSystem().open(name, mode, file);
        if (takenAway(s)) continue;
        // The rights before anything else: where nothing can be made that
        // lets in whom the target lets in (75), it is written in place.
        if (s.ok() && known && !(s = file->giveRights(rights)).ok()) {
            (void)file->close();
            (void)fileSystem().remove(name);
        }
        // Nothing can be made beside it, or nothing with its rights: the
        // target is written in place, through the hold, once the content is
        // complete.
        if (s.code == err::kPathFileAccess && replaces) return openInPlace(target, held);
        if (!s.ok()) break;
        removeDeadBeside(*file);
        target_ = target;
        name_ = std::move(name);
        file_ = std::move(file);
        held_ = std::move(held);
        return Status::Ok();
    }
    return s;
}

std::unique_ptr<File> WrittenBeside::view() { return std::make_unique<Borrowed>(*file_); }

Status WrittenBeside::putInPlace() {
    if (!file_) return closedFile();
    if (name_.empty()) return putInPlace(static_cast<KeptContent&>(*file_).take());
    std::unique_ptr<File> file = std::move(file_);
    const std::string name = std::exchange(name_, {});
    // The folder's sync that puts the new name on the disk is made once the
    // new file and the old target are let go: other users' opens of the
    // name meet both holds.
    SyncAfterHolds later;
    // On the disk before it has the name: a late write error (a network
    // drive) refuses it here. Renamed while still held, so nobody's
    // clean-up takes it in between, and while the target is held, so
    // nobody opens it for writing in between.
    Status s = file->sync();
    if (s.ok()) s = fileSystem().replaceHeld(*file, target_);
    // A note of the replaced file's, left by a write in place that died, is
    // void now: it goes while the new file is still held.
    if (s.ok() && held_) dropVoidNote(*held_);
    const Status closed = file->close();
    if (!s.ok()) (void)fileSystem().remove(name);
    if (s.ok()) s = closed;
    const Status released = releaseTarget();
    if (s.ok()) s = later.settle();
    return s.ok() ? released : s;
}

Status WrittenBeside::releaseTarget() noexcept {
    if (!held_) return Status::Ok();
    std::unique_ptr<File> held = std::move(held_);
    return held->close();
}

void WrittenBeside::discard() noexcept {
    if (file_) {
        std::unique_ptr<File> file = std::move(file_);
        (void)file->close();
        if (!name_.empty()) (void)fileSystem().remove(std::exchange(name_, {}));
    }
    (void)releaseTarget();
}

Status WrittenBeside::putInPlace(std::string_view bytes) {
    if (!file_) return closedFile();
    if (!name_.empty()) {
        Status s = file_->writeAt(0, bytes);
        return s.ok() ? putInPlace() : s;
    }
    // Written in place: the bytes go over the target as they are, without
    // a copy kept first.
    (void)file_->close();
    file_.reset();
    const Status s = writeInPlace(*held_, bytes);
    const Status released = releaseTarget();
    return s.ok() ? released : s;
}

Status WrittenBeside::putInPlaceKept(std::unique_ptr<File>& kept, bool& replaced) {
    replaced = false;
    if (!file_) return closedFile();
    if (name_.empty()) {
        // Written in place through the hold, which stays the caller's; a
        // failed write has put the old content back, or left it in its note.
        std::string bytes = static_cast<KeptContent&>(*file_).take();
        (void)file_->close();
        file_.reset();
        const Status s = writeInPlace(*held_, bytes);
        replaced = s.ok();
        kept = std::move(held_);
        return s;
    }
    std::unique_ptr<File> file = std::move(file_);
    const std::string name = std::exchange(name_, {});
    SyncAfterHolds later;
    // As putInPlace: synced before it has the name, renamed while held.
    Status s = file->sync();
    if (s.ok()) s = fileSystem().replaceHeld(*file, target_);
    if (!s.ok()) {
        (void)file->close();
        (void)fileSystem().remove(name);
        kept = std::move(held_);
        return s;
    }
    if (held_) dropVoidNote(*held_);
    // The new file is the caller's hold before the old one is let go.
    replaced = true;
    kept = std::make_unique<Renamed>(std::move(file), target_);
    (void)releaseTarget();
    return later.settle();
}

std::unique_ptr<File> WrittenBeside::discardKept() noexcept {
    std::unique_ptr<File> held = std::move(held_);
    discard();
    return held;
}

Status writeBeside(const std::string& target, std::string_view bytes) {
    WrittenBeside beside;
    Status s = beside.open(target);
    if (s.ok()) s = beside.putInPlace(bytes);
    return s;
}

}  // namespace bau
