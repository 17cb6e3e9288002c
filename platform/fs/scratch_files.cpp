#include "platform/fs/scratch_files.h"

#include "core/apartment.h"
#include "platform/fs/file_system.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace bau::scratch {

namespace {

struct Scratch {
    // A few at a time: the print list, one per apartment.
    std::vector<std::pair<uint64_t, uint64_t>> files;
    int makingFolder = 0;
};

PerApartment<Scratch> gScratch;

}  // namespace

void note(uint64_t device, uint64_t inode) {
    auto& files = gScratch->files;
    if (std::find(files.begin(), files.end(), std::pair{device, inode}) == files.end())
        files.emplace_back(device, inode);
}

void forget(uint64_t device, uint64_t inode) { std::erase(gScratch->files, std::pair{device, inode}); }

bool isScratch(uint64_t device, uint64_t inode) {
    const auto& files = gScratch->files;
    return std::find(files.begin(), files.end(), std::pair{device, inode}) != files.end();
}

bool isScratch(File& file) {
    uint64_t device = 0, inode = 0;
    return !gScratch->files.empty() && file.identity(device, inode).ok() && isScratch(device, inode);
}

FolderMaking::FolderMaking() { ++gScratch->makingFolder; }
FolderMaking::~FolderMaking() { --gScratch->makingFolder; }
bool makingFolder() { return gScratch->makingFolder > 0; }

}  // namespace bau::scratch
