#pragma once
// A real disk for the tests of what a power cut leaves: an ext4 file system
// in an image file of its own, mounted through a loop device whose journal
// commits only when a program syncs (commit=3600). What a call did without
// a sync is then in the memory alone, and a copy of the image file taken at
// any moment, without a sync, is what the disk holds if the power fails
// then; the copy, mounted in its turn, replays its journal as the machine
// does when the power comes back. Such copies are cheap enough to be kept
// at every call a save makes (snapshot), and mounted one after the other
// once it returned (mountSnapshot); an image of a few MiB keeps them fast.
//
// The image is read through its file, never through the loop device: the
// device's cache holds the blocks the journal has not yet committed, which
// a power cut loses; the image file holds what the loop device wrote.
//
// Each image, mount point and loop device is the object's own (`mount -o
// loop` takes a free device), so tests that make images run side by side.
// Every mount is undone with the object, also when a test fails half-way,
// and its loop device goes with it. Making one needs the rights to mount
// (root), mkfs.ext4 (e2fsprogs) and loop devices: where any is missing the
// object says why, for the test to skip.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace bau::test {

class Ext4Image {
public:
    // Makes an image of `megabytes` MiB in a temporary folder and mounts it;
    // `mkfsOptions` go to mkfs.ext4 (e.g. {"-I", "128"}: inodes that keep
    // no birth time).
    explicit Ext4Image(int megabytes = 32, const std::vector<std::string>& mkfsOptions = {});
    ~Ext4Image();
    Ext4Image(const Ext4Image&) = delete;
    Ext4Image& operator=(const Ext4Image&) = delete;

    // Why the image could not be made and mounted; empty when it is.
    const std::string& unavailable() const { return unavailable_; }
    // The mounted file system's root folder.
    const std::filesystem::path& root() const { return live_; }
    // Puts everything written so far on the disk (syncfs): the start of a
    // case, as it stands before the call.
    bool sync() const;
    // The disk as a power cut now leaves it: the image file copied as it is,
    // without a sync, and the copy mounted, its journal replayed; the root
    // of that mount. The copies former calls made are unmounted and gone.
    // Empty, with the reason in `failure`, where the copy cannot be mounted.
    std::filesystem::path afterPowerCut(std::string& failure);

    // The disk as a power cut at this moment leaves it, kept to be mounted
    // later: the image file read as it is, without a sync, and kept in a
    // copy of its own. Cheap enough to be taken at every call of a save
    // while it runs; nothing is mounted. Its number (from 1): the former
    // one's where the image is byte for byte the same as then (nothing
    // reached the disk meanwhile: the most common case by far), which is
    // kept once. 0, with the reason in `failure`, where it cannot be kept.
    int snapshot(std::string& failure);
    // Snapshot `n` mounted, its journal replayed, on a copy of its own (a
    // reader that writes there leaves the snapshot as it was, for the next
    // mount of it): the root of that mount. The mount made before is
    // undone. Empty, with the reason in `failure`, where it cannot be.
    std::filesystem::path mountSnapshot(int n, std::string& failure);
    // Forgets every snapshot, its copy removed: the next one is number 1.
    void dropSnapshots();

    // A file system mounted on a folder: unmounted with the object.
    class Mount;

private:
    // A copy of `image` mounted, instead of the one mounted before.
    std::filesystem::path mountCopyOf(const std::filesystem::path& image, std::string& failure);

    std::filesystem::path folder_;  // the temporary folder: images and mount points
    std::filesystem::path live_;
    std::unique_ptr<Mount> liveMount_;
    std::unique_ptr<Mount> cutMount_;
    std::vector<std::filesystem::path> snapshots_;  // number n at n - 1
    std::vector<char> lastSnapshot_;  // the bytes of the last one, to tell one unchanged
    std::string unavailable_;
};

}  // namespace bau::test
