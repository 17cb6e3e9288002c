#include "platform/fs/own_holds.h"

#include "core/apartment.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include <pthread.h>
#include <unistd.h>

namespace bau::own_holds {

namespace {

struct Entry {
    int fd;
    pid_t process;
    uint64_t device, inode;
    unsigned markers;
};

struct Table {
    std::mutex guard;
    std::vector<Entry> entries;
    // Most closes are of no channel: they look at the table only when it
    // holds something.
    std::atomic<std::size_t> size{0};

    Table() {
        // A child forked while another thread changes the table gets it
        // whole and its lock free.
        ::pthread_atfork([] { table().guard.lock(); }, [] { table().guard.unlock(); },
                         [] { table().guard.unlock(); });
    }
    static Table& table();
};

Table& Table::table() {
    // Never destroyed: descriptors are closed until the process's very end.
    static Table* const t = new Table;
    return *t;
}

}  // namespace

void note(int fd, uint64_t device, uint64_t inode, unsigned markers) {
    Table& t = Table::table();
    const std::lock_guard lock(t.guard);
    // A number another process's copy left here (a forked child's) is this open's now.
    std::erase_if(t.entries, [fd](const Entry& e) { return e.fd == fd; });
    t.entries.push_back(Entry{fd, ::getpid(), device, inode, markers});
    t.size.store(t.entries.size());
}

void forget(int fd) noexcept {
    Table& t = Table::table();
    if (t.size.load() == 0) return;
    try {
        const std::lock_guard lock(t.guard);
        std::erase_if(t.entries, [fd](const Entry& e) { return e.fd == fd; });
        t.size.store(t.entries.size());
    } catch (...) {
        // A lock that cannot be had leaves the entry: at worst a later save
        // of that file is refused at once instead of after the wait.
    }
}

bool holds(uint64_t device, uint64_t inode, unsigned markers) {
    Table& t = Table::table();
    if (t.size.load() == 0) return false;
    const pid_t self = ::getpid();
    const std::lock_guard lock(t.guard);
    return std::any_of(t.entries.begin(), t.entries.end(), [&](const Entry& e) {
        return e.process == self && e.device == device && e.inode == inode && (e.markers & markers) != 0;
    });
}

namespace {
PerApartment<int> gChannelOpens;
}  // namespace

ChannelOpen::ChannelOpen() { ++*gChannelOpens; }

ChannelOpen::~ChannelOpen() {
    // The apartment may have been reset meanwhile.
    int& opens = *gChannelOpens;
    if (opens > 0) --opens;
}

bool openingChannel() { return *gChannelOpens > 0; }

}  // namespace bau::own_holds
