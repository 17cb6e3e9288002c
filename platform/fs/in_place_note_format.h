#pragma once
// The note of a save written in place as it lies on the disk
// (platform/fs/in_place_note.h says when it is made, applied and dropped).
//
// Layout, numbers little-endian in words of 8 bytes:
// - At 0 the head, at kHeadBytes its copy, which stands in for a damaged
//   head: "BSN4", a state (0 a save under way, 1 void), the old and the new
//   content's length, the device and file number of the target it was
//   written for, the fingerprints (xxh3) of the old content, of the new
//   content (the print of its piece table, so that a save reads its new
//   content once) and of the piece table, and the fingerprint of the
//   head's bytes before it.
// - At kOldAt the old content, then the piece table: the fingerprint of
//   each piece of the new content, cut at every sector (kSectorBytes), at
//   the old content's end and at its own.
// The notes of earlier builds: "BSN3" is the same, of a writer that let
// the length grow with its writes, its new content's print that of its
// bytes; "BSN2" has its pieces cut at every page
// of the file; "BSI1" at "<file>.alt" has a head of 64 bytes with no state
// and no table (`Layout`).
//
// What a writer leaves. The target gets its new length before a byte of
// it is written where it grows, and loses its tail only after all of it is
// written where it shrinks: so its length is the old or the new one, never
// one between (and so does one who puts the old content back). It is
// written in calls that begin at a sector's start, its new tail first; a
// kill leaves each page old or new, a power cut each sector old, new or
// zeros (a block claimed but never written), a share that sends a call in
// pieces cuts it at a multiple of its piece size, a whole number of
// sectors, from the call's start. So a target of the old or the new
// length whose every piece is old (as the note holds it), new (as its
// table says, the last one cut by the new length) or zeros is a leftover; anything else was changed after its
// writer died (an edit, a line added, a file written anew at the name, a
// restore from a backup, a later save that could not remove the note), and
// the note does not apply to it: putting the old content back would undo
// that change. A change that leaves such a shape (a sector made zeros or
// the new one's, at the old or the new length) cannot be told from a
// leftover, and is taken back.
//
// An earlier build's writer let the length be committed anywhere between
// the old and the new one, and a share could cut its calls at any byte:
// beside its notes ("BSN3", "BSN2") a length between counts too, and a
// last piece cut by the length past the old end is taken for new.

#include "core/status.h"
#include "platform/fs/file_system.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <xxhash.h>

namespace bau::in_place {

inline constexpr std::size_t kHeadBytes = 80;
inline constexpr int64_t kOldAt = int64_t(2 * kHeadBytes);
// Where the first build's note holds the old content.
inline constexpr int64_t kFirstOldAt = 128;
// What a disk writes whole, and so the piece the table prints.
inline constexpr int64_t kSectorBytes = 512;
// Notes are read, checked and put back through one buffer of this many
// bytes, a whole number of pages: no content need fit in memory.
inline constexpr std::size_t kPiece = std::size_t{1} << 20;

enum class HeadState : uint64_t { underWay = 0, voided = 1 };
// This build's note, and those of the builds before it, newest first.
enum class Layout { current, sectors, pages, first };

struct Head {
    Layout layout = Layout::current;
    HeadState state = HeadState::underWay;
    int64_t oldLength = 0, newLength = 0;
    uint64_t device = 0, inode = 0, oldPrint = 0, newPrint = 0, tablePrint = 0;
};

// A head of this build's layout.
std::string headBytes(const Head& h);
// The head at the start of `bytes`, when whole (any layout).
bool parseHead(std::string_view bytes, Head& h);
// The head of a note whose first 2 * kHeadBytes are `both`, or its copy.
bool parseEitherHead(std::string_view both, Head& h);

inline uint64_t fingerprint(std::string_view bytes) { return XXH3_64bits(bytes.data(), bytes.size()); }

// A fingerprint taken piece by piece.
class Hash {
public:
    Hash() : state_(XXH3_createState()) { (void)XXH3_64bits_reset(state_); }
    ~Hash() { XXH3_freeState(state_); }
    Hash(const Hash&) = delete;
    Hash& operator=(const Hash&) = delete;
    void add(std::string_view bytes) { (void)XXH3_64bits_update(state_, bytes.data(), bytes.size()); }
    uint64_t digest() const { return XXH3_64bits_digest(state_); }

private:
    XXH3_state_t* state_;
};

// Where the old content and the table lie, and how long the table is.
int64_t oldAt(const Head& h);
inline int64_t tableAt(const Head& h) { return oldAt(h) + h.oldLength; }
int64_t tableBytes(const Head& h);
// The piece a layout's table prints.
inline int64_t pieceBytesOf(Layout layout) { return layout == Layout::pages ? kPageBytes : kSectorBytes; }

// The piece table of a new content, fed its bytes in order in pieces that
// begin at a page's start (as kPiece pieces from 0 do).
class PieceTable {
public:
    PieceTable(int64_t oldLength, int64_t newLength) : oldLength_(oldLength), newLength_(newLength) {}
    void add(int64_t at, std::string_view bytes);
    std::string bytes() const;

private:
    int64_t oldLength_, newLength_;
    std::vector<uint64_t> prints_;
};

// Reads and checks the piece table of a note whose head is `h`: false
// where it is cut or damaged.
bool readTable(File& note, const Head& h, std::vector<uint64_t>& table);

// Whether `target` is what the note's writer may have left (above).
// `buffer` holds kPiece bytes.
Status isLeftover(File& target, File& note, const Head& h, const std::vector<uint64_t>& table, char* buffer,
                  bool& leftover);

}  // namespace bau::in_place
