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
//   ones, checksums) and the header's `Reserve`: its
//   first byte "F" says a rewrite is under way, the three after it are a
//   number drawn for the rewrite that the note carries too. The note is written whole
//   before the word, the word before the first block is overwritten, and
//   the word is cleared after the last. So the word is NUL between
//   rewrites and the file is byte for byte as without the note; a note
//   whose word is not in the header (litter of an earlier rewrite) is
//   never looked at. The note file is our own, between processes of one
//   version: its layout is in chain_note.cpp.
// - A word found under a turn of one's own is a dead writer's: a writer
//   holds its turn from before the word is set until after it is cleared
//   (records/chain_lock.h). A note found is always undone, never
//   completed: the old bytes go back, then the word is cleared. Killed
//   while undoing, the next user undoes again.
// - A copy of the side file (D_FileCopy) puts the rewrite back first, so
//   the copy holds what a reader of the file reads.
// - The note acts only when it is whole and this file's: its head and
//   its body (every block's number, old bytes and new bytes) each carry an
//   xxHash of their bytes, its number must be the word's, and every block
//   it names must lie in the file, each of its bytes the old one or the
//   new one. A write cut short (by a kill at a page boundary, as the
//   system copies a write page by page; by a full disk or a size limit
//   anywhere) leaves such blocks, and so do a rewrite cut short, an undo
//   cut short and any number of them one over the other; the old bytes,
//   checked whole, are always right to put back, as often as it takes.
// - A note that cannot be used (damaged, removed, another file's or
//   rewrite's) is never applied, and no read in the side file is whole
//   while its word stands: every read walks the blocks as they are and
//   reports F005 (Damaged). Readers leave the word; the next writer in its
//   turn (a chain write, a new record, the billing run's rows) clears it,
//   since it needs the word for its own note and nobody can tell which
//   chain the dead writer left torn.
// - Who puts it right: the next writer (in its turn, before it numbers or
//   overwrites anything), and a reader that holds its turn and can take a
//   writer's turn at once on a channel that may write. Any other reader (a
//   read-only channel, a turn another reader shares, a read on the
//   channel of its own apartment's writer waiting on a dialog) reads the
//   noted blocks' old bytes from the note in place of the blocks: the old
//   chain whole, the file left as it is.
// - The note file is created exclusively and never reached through a link,
//   and kept open beside the side file from one rewrite to the next. Each
//   opener that keeps it holds a byte of it shared (and checks, once it
//   holds it, that the name still leads to it); the channel's close
//   removes the name only when it can hold that byte alone and no
//   rewrite's word is in the header. A close holds the byte while it
//   reads the header, a hold like any other: an opener waits it out (up to
//   `share::kHoldWait`, as every lock of bytes). So nobody writes a note into a file
//   that lost its name, and a folder at rest holds none but one a killed
//   writer left, until the next writer's channel closes.

#include "platform/fs/file_system.h"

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
    std::string_view before() const { return std::string_view(buffer_).substr(oldAt_); }
    // Writes the note of blocks `blocks` (their new bytes `after`, L each,
    // in the room's order). It counts once its word is in the header,
    // before the first block is overwritten: set by `mark`, or as the first
    // bytes of a write that starts at the word (the caller's).
    Status write(std::span<const int32_t> blocks, std::string_view after);
    uint32_t word() const { return word_; }
    Status mark();
    // Empties the header's word: the rewrite is done.
    Status clear();

private:
    File& file_;
    std::string& buffer_;
    int blockLength_ = 0;
    std::size_t oldAt_ = 0;
    uint32_t word_ = 0;
};

// A note found through the header's word, read and checked against the
// side file: the old bytes of the blocks it names.
class FoundNote {
public:
    // Reads the note of `word` beside `file` for blocks of `blockLength`
    // (or of its own, `kNotesOwnLength`); false, and no blocks, when there
    // is none or it cannot be used (see above). Any bytes may be there.
    bool load(File& file, uint32_t word, int blockLength);
    bool any() const { return !blocks_.empty(); }
    // The old bytes of `block` (L of them), nullptr when the note does not
    // name it.
    const char* before(int32_t block) const;
    // Writes the old bytes back into their blocks.
    Status undo(File& file) const;
    void clear();

private:
    int blockLength_ = 0;
    std::vector<std::pair<int32_t, std::size_t>> blocks_;  // block, place of its bytes in body_; by block
    std::vector<int32_t> order_;                           // the blocks in the note's order
    std::string body_;
};

// The word of a header as read.
uint32_t noteWordOf(std::string_view header);

// What becomes of the word when its note cannot be used: a writer drops it
// (it needs the word for its own note), a reader or a copy keeps it, so
// that every read still reports the damage.
enum class IfUnusable { drop, keep };

// Puts right the rewrite a dead writer left, whose word `header` (the
// side file's header as read) holds: undone when its note can be used,
// and the word cleared in the file and in `header`. The caller holds a
// writer's turn. A failure leaves the word for the next user.
Status settleRewrite(File& file, std::string& header, int blockLength, IfUnusable ifUnusable = IfUnusable::drop);

// The same for a writer that has not read the header: read here, and put
// right when it names a note. A writer of blocks in place that keeps no
// note of its own (the billing run's rows) calls it first in its turn, so
// that a dead writer's note still fits the blocks when it is undone; the
// copy calls it under the whole-file lock, with the note's own length.
Status settlePendingRewrite(File& file, int blockLength, IfUnusable ifUnusable = IfUnusable::drop);

// The same for a reader that held its turn and saw the word: done only
// when the channel's file may be written and a writer's turn is to be had
// at once (else the reader takes the old bytes from the note). A note that
// cannot be used is left. Never raises; true when the word is gone.
bool settleRewriteAtOnce(File& file, int blockLength);

}  // namespace bau::chain
