#pragma once
// The extended attributes a replaced file passes on to the file that takes
// its name: the attributes of its users' own (`user.*`) and whatever else
// the system lets this user read and write there, copied by libattr as the
// system's own copy tools copy them (what /etc/xattr.conf tells them to
// skip is skipped), but for the writer's mark, which names a note of the
// replaced file and nothing of the new one. Its access list is given apart
// (posix_access_lists.h).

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

// The attribute a writer sets on the file he makes a note for, naming the
// note (platform/fs/note_makers.h).
inline constexpr const char* kNoteMark = "user.bauserver.note";

// A hold on the attributes of the file open as `fd`; 67 where no
// descriptor is left for it.
Status holdAttributes(int fd, std::shared_ptr<const AttributeSource>& hold);
// Copies the attributes of `from` but its access lists onto the file open
// as `to`. An attribute this user or the file system cannot set is passed
// over; any other failure (a full disk, a network drive that did not
// answer) is the status, the copy perhaps half done.
Status copyAttributes(const AttributeSource& from, int to);

}  // namespace sys
}  // namespace bau
