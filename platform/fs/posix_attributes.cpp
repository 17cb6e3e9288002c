#include "platform/fs/posix_attributes.h"

#include "platform/fs/posix_calls.h"

#include <cerrno>

#include <attr/error_context.h>
#include <attr/libattr.h>
#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace bau {

// A plain close: the markers and locks of the open are its file's to give back.
AttributeSource::~AttributeSource() { sys::closeQuietly(fd); }

namespace sys {

namespace {

constexpr char kAccessList[] = "system.posix_acl_access";

// libattr hands its context to the choice of names: ours says whether the
// access lists go along.
struct CopyContext {
    error_context base{nullptr, nullptr, nullptr};  // no messages
    bool withAccessList = false;
};

int copied(const char* name, error_context* ctx) {
    switch (attr_copy_action(name, ctx)) {
    case ATTR_ACTION_SKIP: return 0;
    case ATTR_ACTION_PERMISSIONS: return reinterpret_cast<CopyContext*>(ctx)->withAccessList ? 1 : 0;
    default: return 1;
    }
}

bool hasAccessList(int fd) { return ::fgetxattr(fd, kAccessList, nullptr, 0) >= 0; }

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

bool copyAttributes(const AttributeSource& from, int to, bool withAccessList) {
    CopyContext ctx;
    ctx.withAccessList = withAccessList;
    // Returns -1 when any one attribute failed, having gone on with the rest.
    (void)attr_copy_fd("", from.fd, "", to, copied, &ctx.base);
    return !hasAccessList(from.fd) || hasAccessList(to);
}

}  // namespace sys
}  // namespace bau
