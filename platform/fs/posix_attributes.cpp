#include "platform/fs/posix_attributes.h"

#include "platform/fs/posix_calls.h"

#include <cerrno>
#include <cstring>

#include <attr/error_context.h>
#include <attr/libattr.h>
#include <fcntl.h>
#include <unistd.h>

namespace bau {

// A plain close: the markers and locks of the open are its file's to give back.
AttributeSource::~AttributeSource() { sys::closeQuietly(fd); }

namespace sys {

namespace {

// libattr hands its context to the choice of names and to its reports of
// failures: ours notes the first failure that is not a refusal.
struct CopyContext {
    error_context base{nullptr, nullptr, nullptr};
    int failed = 0;        // the errno of the first failure that counts
    bool interrupted = false;
};

// An attribute this user or this file system cannot set (`trusted.*` for
// a user, one a share does not keep) stays behind, as the system's own
// copy tools leave it.
bool refusal(int e) { return e == EPERM || e == EACCES || e == ENOTSUP || e == EOPNOTSUPP || e == ENOSYS; }

void noted(error_context* ctx, const char*, ...) {
    const int e = errno;
    auto* copy = reinterpret_cast<CopyContext*>(ctx);
    if (e == EINTR) copy->interrupted = true;
    else if (!refusal(e) && copy->failed == 0) copy->failed = e;
}

// The access lists go their own way (posix_access_lists.h): a list the
// new file must have is not always the replaced file's. The writer's mark
// names a note of the replaced file: on a note or a new file it names
// nothing, and costs a write.
int copied(const char* name, error_context* ctx) {
    if (std::strcmp(name, kNoteMark) == 0) return 0;
    switch (attr_copy_action(name, ctx)) {
    case ATTR_ACTION_SKIP:
    case ATTR_ACTION_PERMISSIONS: return 0;
    default: return 1;
    }
}

constexpr int kInterruptedCopies = 8;

}  // namespace

Status holdAttributes(int fd, std::shared_ptr<const AttributeSource>& hold) {
    hold.reset();
    const int second = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (second < 0) return fromErrno(errno, Subject::file, "dup");
    auto source = std::make_shared<AttributeSource>();
    source->fd = second;
    hold = std::move(source);
    return Status::Ok();
}

Status copyAttributes(const AttributeSource& from, int to) {
    for (int attempt = 0;; ++attempt) {
        CopyContext ctx;
        ctx.base.error = noted;
        // Goes on past a failed attribute, reporting each; a copy cut by a
        // signal is made again whole (a set replaces what is there).
        (void)attr_copy_fd("", from.fd, "", to, copied, &ctx.base);
        if (ctx.failed != 0) return fromErrno(ctx.failed, Subject::io, "attribute copy");
        if (!ctx.interrupted) return Status::Ok();
        if (attempt == kInterruptedCopies) return fromErrno(EINTR, Subject::io, "attribute copy");
    }
}

}  // namespace sys
}  // namespace bau
