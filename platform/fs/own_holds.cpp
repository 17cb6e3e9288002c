#include "platform/fs/own_holds.h"

#include "core/apartment.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include <pthread.h>

namespace bau::own_holds {

namespace {

struct Entry {
    int fd;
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
        // A child forked while another thread changes the table gets its
        // lock free, and none of the entries: the holds stay its parent's.
        // (A child that forks past these handlers keeps them: a save of its
        // over a file its parent holds is then refused at once, not after
        // the wait, as it would be refused anyway.)
        ::pthread_atfork([] { table().guard.lock(); }, [] { table().guard.unlock(); },
                         [] {
                             table().entries.clear();
                             table().size.store(0);
                             table().guard.unlock();
                         });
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
    // A number closed past the file layer is this open's now.
    std::erase_if(t.entries, [fd](const Entry& e) { return e.fd == fd; });
    t.entries.push_back(Entry{fd, device, inode, markers});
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
    const std::lock_guard lock(t.guard);
    return std::any_of(t.entries.begin(), t.entries.end(), [&](const Entry& e) {
        return e.device == device && e.inode == inode && (e.markers & markers) != 0;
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
