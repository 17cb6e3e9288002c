#include "platform/fs/current_folder.h"

#include "platform/codepage/codepage.h"
#include "platform/fs/posix_calls.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace bau {

FolderHold::~FolderHold() { sys::closeQuietly(fd); }

namespace {

// Holds the folder `os` ("." the process's own current folder, whatever
// its name is now, and also once it is removed).
Status holdFolder(const std::string& os, std::shared_ptr<const FolderHold>& held) {
    held.reset();
    int fd = -1;
    Status s = sys::openFile(os, O_PATH | O_DIRECTORY, fd);
    if (!s.ok()) return Status::Error(s.code == err::kFileNotFound ? err::kPathNotFound : s.code, s.detail);
    struct stat st {};
    s = sys::statFd(fd, st);
    if (!s.ok()) {
        sys::closeQuietly(fd);
        return s;
    }
    held = std::make_shared<const FolderHold>(fd, uint64_t(st.st_dev), uint64_t(st.st_ino));
    return Status::Ok();
}

// Why a folder cannot be used by its name, as far as its hold tells (none:
// only the name was known); `other`: another folder has the name now.
std::string whyGone(const FolderHold* held, bool other) {
    struct stat st {};
    const bool removed = held != nullptr && sys::statFd(held->fd, st).ok() && st.st_nlink == 0;
    std::string why = removed           ? "ist entfernt worden"
                      : held != nullptr ? "ist umbenannt oder verschoben worden"
                                        : "ist entfernt oder umbenannt worden";
    if (other) why += ", und ein anderer Ordner trägt jetzt seinen Namen";
    return why;
}

bool sameFolder(const FolderHold& a, const FolderHold& b) { return a.device == b.device && a.number == b.number; }

}  // namespace

void CurrentFolder::start() {
    started_ = true;
    const Status named = sys::processCwd(os_);
    std::shared_ptr<const FolderHold> held;
    const Status there = holdFolder(".", held);
    if (named.ok() && there.ok()) {
        held_ = std::move(held);
        return;
    }
    // Started in a folder removed before (the system still tells its name),
    // or in one it cannot find at all.
    const std::string why =
        !os_.empty() ? whyGone(held.get(), false) : "ist nicht zu finden (" + (named.ok() ? there : named).detail + ")";
    becomeGone(os_, std::move(held), why);
}

void CurrentFolder::becomeGone(std::string os, std::shared_ptr<const FolderHold> held, const std::string& why) {
    os_ = std::move(os);
    held_ = std::move(held);
    gone_ = (os_.empty() ? std::string("Der aktuelle Ordner ") : "Der aktuelle Ordner \"" + utf8ToCp1252(os_) + "\" ") +
            why;
}

Status CurrentFolder::forRelative(std::string_view path, const std::string*& os) {
    if (!started_) start();
    if (gone_.empty()) {
        // Its name must still lead to the folder itself: one removed or
        // renamed since leaves a name that leads nowhere, or to another
        // folder, where a relative name would land in a folder nobody chose.
        struct stat st {};
        const Status s = sys::statPath(os_, st, sys::Subject::folder);
        const bool other = s.ok() && (uint64_t(st.st_dev) != held_->device || uint64_t(st.st_ino) != held_->number);
        if (s.code == err::kPathNotFound || other)
            becomeGone(os_, held_, whyGone(held_.get(), other));
        else if (!s.ok())
            return s;
    }
    if (!gone_.empty())
        return Status::Described(err::kPathNotFound, gone_ + "; \"" + std::string(path) + "\" wird nicht geöffnet");
    os = &os_;
    return Status::Ok();
}

const std::string& CurrentFolder::name() {
    if (!started_) start();
    return os_;
}

FolderMark CurrentFolder::mark() {
    if (!started_) start();
    return FolderMark{os_, held_};
}

Status CurrentFolder::enter(const std::string& os) {
    std::shared_ptr<const FolderHold> held;
    Status s = holdFolder(os, held);
    if (!s.ok()) return s;
    started_ = true;
    os_ = os;
    held_ = std::move(held);
    gone_.clear();
    return Status::Ok();
}

Status CurrentFolder::returnTo(const FolderMark& mark) {
    started_ = true;
    std::shared_ptr<const FolderHold> held;
    const bool there = !mark.os.empty() && holdFolder(mark.os, held).ok();
    if (there && (!mark.folder || sameFolder(*held, *mark.folder))) {
        os_ = mark.os;
        held_ = std::move(held);
        gone_.clear();
        return Status::Ok();
    }
    becomeGone(mark.os, mark.folder, mark.os.empty() ? "ist nicht zu finden" : whyGone(mark.folder.get(), there));
    return Status::Described(err::kPathNotFound,
                             gone_ + "; relative Namen werden nicht geöffnet, bis ein anderer Ordner gewählt ist");
}

}  // namespace bau
