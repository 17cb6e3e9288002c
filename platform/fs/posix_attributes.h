#pragma once
// The extended attributes a replaced file passes on to the file that takes
// its name: its access list (`system.posix_acl_access`), the attributes of
// its users' own (`user.*`) and whatever else the system lets this user read
// and write there, copied by libattr as the system's own copy tools copy
// them (what /etc/xattr.conf tells them to skip is skipped).

#include "platform/fs/file_system.h"

#include <memory>

namespace bau {

// A hold on the file the attributes are read from: a second descriptor of
// its open, for the attributes only. It keeps none of that open's share
// markers (the open's close gives them back while this lives on), and its
// own close gives back nothing.
struct AttributeSource {
    int fd = -1;
    ~AttributeSource();
};

namespace sys {

// A hold on the attributes of the file open as `fd`; 67 where no
// descriptor is left for it.
Status holdAttributes(int fd, std::shared_ptr<const AttributeSource>& hold);
// Copies the attributes of `from` onto the file open as `to`, as far as the
// system lets this user set them (a refusal is passed over); the access
// lists only `withAccessList`. True when `to` has an access list wherever
// `from` has one: else the group bits of the file's mode would give its
// group what the list gave it through its mask.
bool copyAttributes(const AttributeSource& from, int to, bool withAccessList);

}  // namespace sys
}  // namespace bau
