#pragma once
// The bytes of a chain rewrite's note file, shared by the writer's note
// (chain_note.cpp) and the note found by the next user (chain_note_found.cpp).
//
// The note file, little-endian:
// - the head (64 bytes), kept twice (bytes 0-63 and 64-127): "BKN4", the
//   word, L, the count of blocks of the rewrite under way, where its entries
//   lie, the length and place of the torn chains' record and its xxHash
//   (XXH3, 64 bits), and at 56 one of the head's first 56 bytes;
// - the entries of the rewrite: a check of each block's old half and of its
//   new half (8 bytes each, in the note's order), then the blocks' numbers
//   and their old bytes, then the numbers again and the new bytes, each in
//   the order the runs overwrite them. A half's check covers its bytes, its
//   block's number and the word;
// - the torn chains' record, twice in a row: the count of chains, then for
//   each its count of blocks and their numbers.
// The file is kept from one rewrite to the next and written over: bytes the
// head does not point at are an earlier note's and count for nothing. While
// no torn chain is kept a note is written whole from the start, before the
// word; while one is, the word stands, and a note's parts go where the head
// does not point and count once the head, one write in the file's first
// page, points at them.
//
// The previous build's notes ("BKN3": a 32-byte head with a check of its
// own and one of the whole body, the numbers, the old bytes and the new
// ones) are read too.

#include "platform/fs/file_system.h"
#include "records/chain_note.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace bau::chain::note_bytes {

inline constexpr std::string_view kMagic = "BKN4";
inline constexpr std::string_view kPreviousMagic = "BKN3";
inline constexpr std::size_t kHeadBytes = 64;
inline constexpr std::size_t kHeads = 2 * kHeadBytes;
inline constexpr std::size_t kCheck = 8;
inline constexpr std::size_t kNumber = 4;
// A chain has at most an Integer's count of chunks, a block at most an
// Integer's length.
inline constexpr int64_t kMostBlocks = 32767;
inline constexpr int64_t kLongestBlock = 32767;

// Where the parts of the entries of `count` blocks of `L` lie, from their start.
struct Entries {
    std::size_t count;
    std::size_t L;
    std::size_t checksAt() const { return 0; }
    std::size_t oldNumbersAt() const { return 2 * kCheck * count; }
    std::size_t oldAt() const { return oldNumbersAt() + kNumber * count; }
    std::size_t newNumbersAt() const { return oldAt() + count * L; }
    std::size_t newAt() const { return newNumbersAt() + kNumber * count; }
    std::size_t bytes() const { return newAt() + count * L; }
};

// The check of one half of an entry.
uint64_t halfCheck(std::string_view bytes, uint32_t word, int32_t block, bool isNew);

// The head, twice, as it goes to the file.
std::string headBytes(const NoteHead& head);
// Reads the head; false when neither copy is whole. `previous` tells a head
// of the previous build's layout (`head` then has its word, L and count,
// and its 32 bytes are in `raw`).
bool readHead(File& note, NoteHead& head, bool& previous, std::string& raw);

std::string tornBytes(const TornChains& chains);
bool tornChains(std::string_view bytes, TornChains& chains);
// Reads the torn chains' record `head` points at; false when neither copy
// is whole.
bool readTorn(File& note, const NoteHead& head, TornChains& chains);
// A place for `bytes` in the note file that no part `live` points at lies in.
uint64_t freeAt(const NoteHead& live, uint64_t bytes);
// Writes `chains` where `live` does not point and sets `head` to them (no
// record when there are none).
Status writeTorn(File& note, const NoteHead& live, NoteHead& head, const TornChains& chains);
// Leaves `chains` alone under the word: a head without a rewrite, and the
// chains written anew where `changed` (else the record `live` points at).
Status keepTornOnly(File& file, const NoteHead& live, const TornChains& chains, bool changed);
// Drops the torn chains that hold any of `written` (sorted); true when any went.
bool dropWrittenAnew(TornChains& chains, const std::vector<int32_t>& written);

Status storeWord(File& file, uint32_t word);
// The side file's note file, open for writing: kept beside it, or `own`.
Status noteFile(File& file, File*& note, std::unique_ptr<File>& own);
// The refusal of a writer whose side file names a note that cannot be used.
Status noteRefused(File& file);

}  // namespace bau::chain::note_bytes
