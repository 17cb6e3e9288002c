#pragma once
// A shared mapping of a whole file that one opener keeps from one move up
// to the next, so a file whose records are inserted one after the other is
// mapped once and its pages are faulted in once, not on every insert.
//
// Invariants
// - The mapping starts at byte 0 of the file and may reach past its end;
//   bytes are touched only inside a range the opener holds locked (no
//   opener of this layer can cut the file there) and the file was seen to
//   hold: the range of one move, or under the whole-file lock a read or a
//   word's store inside pages faulted in before (and the page of the marks).
// - It is made from an open of its own, which holds no locks or share
//   markers: a mapping keeps the open it was made from alive.
// - Before a move the system faults in the range's cold pages writable in
//   one call: those of the file's new end, those past the lowest end the
//   file was seen with since they were faulted in (a cut drops them from
//   every mapping), and those outside the range faulted in before. Where it
//   cannot (the file cut below the range by a program that ignores the
//   locks, a full disk, a system without the request) the move does not use
//   the mapping, so a store never raises SIGBUS where the system could tell
//   beforehand. Warm pages stay in place for the next move: asking again for
//   each would cost as much as the copy.
// - A short move over many cold pages does not use the mapping until the
//   page writes it took instead have cost about what faulting in would.
// - A closed file's mapping is parked for the apartment's next opener of
//   the same inode and adopted cold (see adopt); removing or replacing the
//   file through this layer unmaps it, and so does the apartment's end. A
//   file that has lost its name by its close (replaced while this opener
//   held it) is not parked.
//   What stays parked is bounded by number and by bytes mapped; a parked
//   mapping whose name another program removed or pointed elsewhere is
//   unmapped when the parked ones are next looked at (a park or an adopt).
// - The stores of a move are made from the top in blocks no longer than the
//   distance, each block loaded whole before it is stored: a process killed
//   at any moment has every byte in its old or its new place (the stores of
//   a killed process into a shared mapping are in the file's cache already;
//   the order that matters is the order in which the process made them).
//   With marks, each unit's number is stored (one store) before its first
//   byte and the number below the move after its last.
//
// Blocks are 256 bytes (64 where the distance is shorter; under 64 one
// distance at a time). The copy is built for AVX-512, AVX2 and plain
// registers and chosen once, at the first move, by `__builtin_cpu_supports`,
// not by the loader: the loader's choice runs before a sanitizer's runtime
// is set up, and clang refuses it on templates (scripts/check_fuzz_build.cmake
// keeps it out of the tree). A software prefetch a few pages ahead made the
// copy slower and was left out.
//
// A fresh page costs several microseconds to fault in, a warm one next to
// nothing: that is why the mapping is kept, why cold pages are faulted in by
// one `MADV_POPULATE_WRITE`, and why a short move (below 64 KiB) over mostly
// cold pages goes in page writes (posix_ordered_writes.cpp) until these have
// cost about what faulting in would.
//
// No signal handler is installed (it would be the process's, not the
// library's): a program that ignores the locks and cuts the file while an
// opener holds the range could still fault the client, as it could under the
// mapping of a single call.

#include "core/status.h"
#include "platform/fs/file_system.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace bau {

class KeptMapping {
public:
    KeptMapping() = default;
    ~KeptMapping() { release(); }
    KeptMapping(const KeptMapping&) = delete;
    KeptMapping& operator=(const KeptMapping&) = delete;

    // Whether the move over [from, end) of the file behind fd, which held
    // `seen` bytes before it grew to hold `end`, goes through the mapping:
    // then every page of the range is present and writable, the mapping
    // grown to reach `end` when it was shorter, and so is the page of the
    // move's mark word at `markAt` (none when negative; the file holds it).
    // False: move in page writes.
    bool ready(int fd, int64_t from, int64_t end, int64_t seen, int64_t markAt = -1);
    // As memmove of `length` bytes from `from` up to `to`, inside the range
    // that ready() accepted; with `marks`, unit by unit from the top, each
    // unit's number stored in the mark word before its bytes.
    void moveUp(int64_t from, int64_t to, int64_t length, const MoveMarks* marks = nullptr);
    // The bytes of [from, end) of a file now `seen` bytes long, read through
    // the mapping, when earlier moves left all their pages faulted in (or
    // the range lies in the page of their marks) and the file holds them
    // all; else nullptr (nothing is faulted in for a
    // view: a read that finds cold pages costs no less than the system's read).
    const char* warmView(int64_t from, int64_t end, int64_t seen);
    // Stores the 4 bytes of `word` at `at` (a multiple of 4) as one store,
    // when the mapping holds that page warm and the file, `seen` bytes long,
    // holds the bytes; false (nothing stored) else.
    bool storeWord(int64_t at, const char* word, int64_t seen);
    // Copies `data` to `at` while the 4-byte mark word at `markAt` is not
    // NUL (a change is noted), when both lie in pages held warm and the
    // file, `seen` bytes long, holds them; false (nothing stored) else.
    bool storeWhileNoted(int64_t at, std::string_view data, int64_t markAt, int64_t seen);
    bool mapped() const { return base_ != nullptr; }
    void release() noexcept;

    // The file a mapping maps, by its device and inode: a name can change
    // hands, an inode with a mapping on it cannot.
    struct FileId {
        uint64_t device = 0;
        uint64_t inode = 0;
        bool operator==(const FileId&) const = default;
    };
    // Hands the mapping on to the apartment's next opener of the same file
    // (a file opened for each change is then not mapped and faulted in
    // anew each time), the file known by `osPath` as well; the oldest
    // parked mappings go while more than eight, or more than 64 MiB
    // together, would be parked, and a mapping longer than that is not
    // parked. Reaches the apartment's state: for a file's close, never from
    // a state's destructor.
    void park(const FileId& file, const std::string& osPath) noexcept;
    // Takes up a mapping an earlier opener of the file parked. Its pages
    // count as cold: what others did to the file meanwhile is unknown, so
    // they are faulted in again (cheap for pages still in place) before a
    // move uses them.
    void adopt(const FileId& file);
    // Unmaps a parked mapping of a file that is removed or replaced, so it
    // keeps no space of the file alive.
    static void forgetParked(const FileId& file) noexcept;

private:
    Status reach(int fd, int64_t end);
    // A file seen shorter than the last move left it was cut: the pages past
    // its end are gone from every mapping.
    void noteSeen(int64_t seen);
    // Faults in the pages of [from, to) at once; false (and nothing counted
    // as faulted in) where the system cannot.
    bool faultIn(int64_t from, int64_t to);

    char* base_ = nullptr;
    std::size_t length_ = 0;
    // The pages of [faultedFrom_, faultedTo_) were faulted in by earlier moves.
    int64_t faultedFrom_ = 0;
    int64_t faultedTo_ = 0;
    int64_t leftAt_ = 0;  // the file's size as the last move left it
    bool markWarm_ = false;  // the page of the mark word is faulted in
    int64_t markPage_ = 0;
    // Bytes moved in page writes since the mapping was last used.
    int64_t writtenInstead_ = 0;
};

}  // namespace bau
