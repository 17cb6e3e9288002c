#pragma once
// One compound file held open: its file, opened through the file layer
// with the share mode that holds it exclusively, and the tree of its
// elements in memory. Every change is saved whole as the layer saves a
// file (platform/fs/written_beside.h): written beside the old one, synced
// and renamed over it, or written in place with its note where the folder
// takes no new file; the new file lets in whom the old one let in (its
// owner kept where the writer may give it, else a named entry of its access
// list), with its attributes, and is its writer's alone until then. The
// hold passes to the new file before the old one is let go, so no other
// opener gets in between.
//
// The layer names the file (letter case, the current folder, "?" and "*",
// folders Windows-1252 cannot spell), refuses links, second names and
// anything but a regular file, and tells a full disk; its refusals become
// storage error numbers in one place (storage_errors.cpp).

#include "platform/fs/file_system.h"
#include "platform/storage/compound_codec.h"

#include <memory>
#include <string>

namespace bau::stg {

class StoreFile {
public:
    ~StoreFile();
    StoreFile() = default;
    StoreFile(const StoreFile&) = delete;
    StoreFile& operator=(const StoreFile&) = delete;

    // Holds and reads an existing file: 30032 when another opener holds it,
    // 30251 when it is no compound file (never written then).
    int32_t open(const std::string& fileName, bool writable);
    // A new empty store, made whole in one step; an existing file of the
    // name (in any letter case) is replaced only when `replace` is set (else
    // 30080, the file untouched), and only when nobody holds it.
    int32_t create(const std::string& fileName, bool replace);
    // Writes the tree as the file's new contents. On failure
    // `lastChangeKept` tells whether the file holds the new contents all the
    // same (the disk did not confirm its name): the tree then stays.
    [[nodiscard]] int32_t rewrite();
    bool lastChangeKept() const { return kept_; }

    Element& root() { return root_; }
    // Counts the changes of the tree: a handle's remembered element is good
    // while the count is the one it was found at.
    uint64_t generation() const { return generation_; }
    void touch() { ++generation_; }
    bool writable() const { return writable_; }

private:
    int32_t hold(const std::string& fileName, bool writable);

    std::string name_;  // as the layer found it
    std::unique_ptr<File> file_;
    bool writable_ = false;
    bool kept_ = false;
    Element root_;
    uint64_t generation_ = 0;
};

}  // namespace bau::stg
