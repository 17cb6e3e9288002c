#pragma once
// The files this program itself holds open on its channels, with the share
// markers of each open, by file (device and inode): an open that one of
// them stands in the way of (a save over a file the program has open for
// writing, a copy over one it reads) is refused at once and says so,
// instead of waiting out a hold that only its own caller can end or
// blaming another user.
//
// Process-wide, not per apartment: apartments are threads of one program,
// and a channel one of them holds is the program's as much as the caller's.
// Only channels count: a hold for one piece of work (a save's hold of its
// target, a sort, an insert) ends by itself, and another apartment's save
// waits for it as for another user's.
//
// Entries are made where a channel's markers are claimed
// (PosixFileSystem::open, inside a `ChannelOpen`) and go where every marker
// of a descriptor is given back (sys::releaseAndClose). A forked child
// starts with none: the holds it inherits stay its parent's.

#include <cstdint>

namespace bau::own_holds {

// `markers`: the share markers the open on `fd` holds, bit i for the
// marker at share::kReader + i.
void note(int fd, uint64_t device, uint64_t inode, unsigned markers);
// The open on `fd` gave its markers back.
void forget(int fd) noexcept;
// Whether this process holds the file open on a channel with any of `markers`.
bool holds(uint64_t device, uint64_t inode, unsigned markers);

// While one lives in an apartment, the opens of files it makes are a
// channel's: held until the channel is closed, not for one piece of work.
class ChannelOpen {
public:
    ChannelOpen();
    ~ChannelOpen();
    ChannelOpen(const ChannelOpen&) = delete;
    ChannelOpen& operator=(const ChannelOpen&) = delete;
};
bool openingChannel();

}  // namespace bau::own_holds
