#pragma once
// The note a chain rewrite leaves while it overwrites blocks in place, so
// that a writer killed at any moment of it leaves the old chain whole for
// every later reader, and the next user who takes a turn in the side file
// puts the old bytes back.
//
// An in-place rewrite overwrites its blocks run by run; killed between two
// runs (or inside one) it leaves blocks of the new version and of the old
// one that link up and pass every read check, so a reader would get a mix
// as a whole chain. The note keeps the old bytes beside the file before the
// first of them is overwritten.
//
// Invariants
// - The note is a side file beside the side file (its name with ".chain"
//   added: the overwritten blocks' numbers, their old bytes and their new
//   ones, checks) and the header's `Reserve`: its first byte "F" says a
//   rewrite is under way (or a torn chain is kept, see below), the three
//   after it are a number drawn for the rewrite that the note carries too.
//   The note is written whole before the word, the word before the first
//   block is overwritten, and the word is cleared after the last. So the
//   word is NUL between rewrites and the file is byte for byte as without
//   the note; a note whose word is not in the header (litter of an earlier
//   rewrite) is never looked at. The note file is our own: its layout is
//   in chain_note_bytes.h, and a note the previous build left is read too.
// - A word found under a turn of one's own is a dead writer's: a writer
//   holds its turn from before the word is set until after it is cleared
//   (records/chain_lock.h). A note found is put right: the old version
//   back where it can be made whole, else the new one; then the word is
//   cleared. Killed while putting it right, the next user does it again.
// - A copy of the side file (D_FileCopy) puts the rewrite right first, so
//   the copy holds what a reader of the file reads. (A torn chain's record
//   stays with the source: the copy's word names a note it lacks, and its
//   readers report F005 as for a note that cannot be used.)
// - The note is checked entry by entry: each block's old bytes and its new
//   bytes carry a check of their own (with the block's number and the
//   rewrite's number), and the note's head is kept twice. So one damaged
//   entry still leaves a version that can be made whole: the old one when
//   every block's old bytes are intact or the block holds them already,
//   else the new one on the same terms. Every block the note names must lie
//   in the file, and where both its halves are intact each of its bytes
//   must be the old one or the new one. A write cut short (by a kill at a
//   page boundary, as the system copies a write page by page; by a full
//   disk or a size limit anywhere) leaves such blocks, and so do a rewrite
//   cut short, a repair cut short and any number of them one over the
//   other; the version chosen, checked, is always right to put in, as
//   often as it takes, and the choice stays the same each time.
// - A rewrite that no version can make whole leaves its chain torn: its
//   blocks are kept in the note as a torn chain, and the word stays, for
//   whoever writes to the side file meanwhile. Every read that meets one of
//   them reports F005 (Damaged); writers go on, their own notes placed
//   beside the torn chain's record in the same file and committed by the
//   note's head. A rewrite that writes any of its blocks anew ends it.
// - A note that cannot be used at all (its head damaged twice, removed,
//   another file's or rewrite's, of a layout not known) is never applied
//   and never dropped: every read in the side file reports F005 while its
//   word stands, and every writer is refused (62, naming the side file)
//   rather than clear a word that may guard a torn chain. A note of the
//   previous build's layout is applied when its own checks hold.
// - A note file that is not the server's (platform/fs/note_makers.h: a
//   link, a second name of any file, one whose owner could not write the
//   side file, one others could have written) is a user's, no note: never
//   applied, written or removed; under a word it is a note that cannot be
//   used (above), the refusal naming it (and, where its owner may write
//   the side file no more or others may write it, saying so: the word
//   asks for it, and no attribute marks it). It
//   stops no rewrite: the note goes under its second name (".chain~",
//   File::openCompanion), the word as at the first, and every finder that
//   finds no note at the first name looks there, under the same rule.
// - Who puts it right: the next writer (in its turn, before it numbers or
//   overwrites anything), and a reader that holds its turn and can take a
//   writer's turn at once on a channel that may write. Any other reader (a
//   read-only channel, a turn another reader shares, a read on the
//   channel of its own apartment's writer waiting on a dialog) reads the
//   noted blocks' bytes of the version chosen from the note in place of the
//   blocks: that version whole, the file left as it is.
// - The note file is created exclusively and never reached through a link,
//   and kept open beside the side file from one rewrite to the next. Each
//   opener that keeps it holds a byte of it shared (and checks, once it
//   holds it, that the name still leads to it); the channel's close
//   removes the name only when it can hold that byte alone and no
//   rewrite's word is in the header. A close holds the byte while it
//   reads the header, a hold like any other: an opener waits it out (up to
//   `share::kHoldWait`, as every lock of bytes). So nobody writes a note
//   into a file that lost its name, and a folder at rest holds none but
//   one a killed writer left (until the next writer's channel closes) or
//   one that keeps a torn chain.

#include "platform/fs/file_system.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bau::chain {

// The header's `Reserve`: the note's flag, then its number.
inline constexpr int64_t kNoteWordAt = 60;
inline constexpr char kNoteFlag = 'F';
inline constexpr std::string_view kNoteSuffix = ".chain";

// Whether a side file's header (its first 64 bytes at least) names a note.
bool headerNotesRewrite(std::string_view header);

// Whether rewrites in a side file of blocks of this length are noted: its
// first block must hold the whole header record, else the word would lie
// in a chain's block.
inline bool rewritesNoted(int blockLength) { return blockLength >= kNoteWordAt + 4; }

// A block length that a note names itself (a copy, which knows no chain's
// geometry: the note's blocks must still fit the file).
inline constexpr int kNotesOwnLength = 0;

// A torn chain's blocks as the note keeps them: one group per rewrite that
// no version could make whole.
using TornChains = std::vector<std::vector<int32_t>>;

// The note file's head as read: where its parts lie.
struct NoteHead {
    uint32_t word = 0;
    uint32_t blockLength = 0;
    uint32_t count = 0;       // blocks of the rewrite under way (0: none)
    uint64_t entriesAt = 0;
    uint32_t tornBytes = 0;   // the torn chains' record, kept twice (0: none)
    uint64_t tornAt = 0;
    uint64_t tornPrint = 0;
};

// The writer's note of one rewrite in place, laid out in `buffer`.
class RewriteNote {
public:
    RewriteNote(File& file, std::string& buffer) : file_(file), buffer_(buffer) {}
    RewriteNote(const RewriteNote&) = delete;
    RewriteNote& operator=(const RewriteNote&) = delete;

    // Room for the old bytes of `count` blocks of `blockLength`, in the
    // order they are overwritten: the caller reads them in before `begin`.
    std::span<char> room(std::size_t count, int blockLength);
    // The old bytes as read into the room.
    std::string_view before() const { return std::string_view(buffer_).substr(oldAt_, count_ * std::size_t(blockLength_)); }
    // Writes the note of blocks `blocks` (their new bytes `after`, L each,
    // in the room's order). It counts once its word is in the header,
    // before the first block is overwritten: set by `mark`, or as the first
    // bytes of a write that starts at the word (the caller's). Where the
    // header's word stands already (`wordStands`: torn chains are kept), the
    // note goes beside their record and counts once its head is written.
    Status write(std::span<const int32_t> blocks, std::string_view after, bool wordStands);
    uint32_t word() const { return word_; }
    Status mark();
    // The rewrite is over: the header's word emptied, or where torn chains
    // are kept, the note's head without the rewrite (and, when `done`,
    // without the torn chains it wrote anew).
    Status clear(bool done);

private:
    File& file_;
    std::string& buffer_;
    int blockLength_ = 0;
    std::size_t count_ = 0;
    std::size_t oldAt_ = 0;
    uint32_t word_ = 0;
    bool wordStood_ = false;
    NoteHead live_;
    TornChains torn_;
};

// A note found through the header's word, read and checked against the
// side file: the version it makes whole and the torn chains it keeps.
class FoundNote {
public:
    // Reads the note of `word` beside `file` for blocks of `blockLength`
    // (or of its own, `kNotesOwnLength`); false, and nothing kept, when it
    // cannot be used (see above). Any bytes may be there.
    bool load(File& file, uint32_t word, int blockLength);
    // Whether a rewrite is to be put right.
    bool pending() const { return count_ > 0; }
    // The bytes of `block` in the version made whole (L of them); nullptr
    // when the file holds them already or the note does not name it.
    const char* bytesOf(int32_t block) const;
    // Whether `block` belongs to a torn chain.
    bool torn(int32_t block) const { return std::binary_search(tornBlocks_.begin(), tornBlocks_.end(), block); }
    // Puts the version in, or keeps the rewrite's chain as torn; `wordMayGo`
    // tells whether any torn chain is left.
    Status putRight(File& file, bool& wordMayGo);
    void clear();
    // The name the note was found at, either of the two.
    const std::string& foundAt() const { return foundAt_; }
    // One half of an entry as read (chain_note_found.cpp).
    struct Half;

private:
    // load() from the note file `note` found at one of its names.
    bool loadFrom(File& file, File& note, uint32_t word, int blockLength);
    bool decide(File& file, const std::vector<Half>& was, const std::vector<Half>& will);

    NoteHead head_;
    std::string foundAt_;
    std::size_t count_ = 0;
    int blockLength_ = 0;
    std::vector<std::pair<int32_t, std::size_t>> blocks_;  // block, place of its bytes in body_ (npos: the file's); by block
    std::vector<int32_t> order_;                           // the blocks in the note's order
    std::vector<std::size_t> at_;                          // the place of each in that order
    std::vector<int32_t> newlyTorn_;                       // the rewrite's blocks when no version is whole
    TornChains chains_;
    std::vector<int32_t> tornBlocks_;                      // every torn chain's blocks, sorted
    std::string body_;
    bool finished_ = false;  // the version made whole is the new one
};

// The word of a header as read.
uint32_t noteWordOf(std::string_view header);

// What becomes of the word when its note cannot be used: a writer is
// refused (it would need the word for its own note), a reader or a copy
// keeps it, so that every read still reports the damage.
enum class IfUnusable { refuse, keep };

// Puts right the rewrite a dead writer left, whose word `header` (the
// side file's header as read) holds: its version made whole or its chain
// kept as torn, and the word cleared in the file and in `header` when no
// torn chain is kept. The caller holds a writer's turn. A failure leaves
// the word for the next user.
Status settleRewrite(File& file, std::string& header, int blockLength, IfUnusable ifUnusable = IfUnusable::refuse);

// The same for a writer that has not read the header: read here, and put
// right when it names a note. A writer of blocks in place that keeps no
// note of its own (the billing run's rows) calls it first in its turn, so
// that a dead writer's note still fits the blocks when it is put right; the
// copy calls it under the whole-file lock, with the note's own length.
Status settlePendingRewrite(File& file, int blockLength, IfUnusable ifUnusable = IfUnusable::refuse);

// The same for a reader that held its turn and found a rewrite to put
// right: done only when the channel's file may be written and a writer's
// turn is to be had at once (else the reader takes the version's bytes
// from the note). A note that cannot be used is left. Never raises.
void settleRewriteAtOnce(File& file, int blockLength);

}  // namespace bau::chain
