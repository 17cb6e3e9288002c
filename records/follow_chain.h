#pragma once
// Follow-up chains: long texts and variable-length tables of an owner record
// kept as a chain of equal blocks in a side file (side_files.h). The owner
// keeps only the chain head, the number of the first block.
//
// Invariants
// - A chain is read into a chunk array and a block list held by the caller:
//   chunk i (1-based, element 0 unused) came from block Bloecke[i];
//   Bloecke[1] is the head and Bloecke[n + 1] is 0. A write puts chunk i
//   back into Bloecke[i] when that lies after the header area and appends a
//   new block otherwise, so a list kept from the last read rewrites a chain
//   in place; no chunk ever lands in block 1 or the rest of the header area.
// - New blocks are numbered only while the header block (bytes 1 .. L) is
//   locked: each writer reads `LetzterSatz`, takes the next numbers, writes
//   those blocks and then the new count under that lock, so no two writers
//   ever get the same block and the count never claims a block that was not
//   written whole. The lock is released on every way out; while it is held
//   the error dialog offers only Abbrechen and Wiederholen, and Abbrechen
//   there hands back the block list as it came (the owner keeps its old
//   head; blocks written past the count belong to nobody).
// - A rewrite overwrites the blocks it already had only after its new
//   blocks are in: until then its head reads the old chain whole. The old
//   bytes of the blocks it overwrites are noted beside the side file
//   first (records/chain_note.h), so a writer killed at any moment of the
//   overwrite leaves the old chain for every later read, and the next user
//   puts it back (again when killed too); a refused or cut write puts back
//   what the runs held, a disk that refuses even that leaves the note. A
//   damaged note still gives a version whole where one can be made so,
//   checked entry by entry; a chain no version makes whole is reported
//   (F005) on every read until it is written anew, and a note that cannot
//   be used is never applied: reads report F005 and writers are refused.
// - A read never loops and never reads past the end of the side file: it
//   stops at the caller's capacity, at a block beyond `LetzterSatz` or the
//   end of the file, and at a block met twice, and reports the damage.
// - Readers and writers of a side file take turns (records/chain_lock.h):
//   a read holds the side file shared for its whole walk and a write keeps
//   readers out from its first block to its last, so every read gives one
//   version of a chain whole, before a rewrite or after it. A writer that
//   waits for its turn keeps new readers out. A read on the channel of its
//   own apartment's writer, which keeps its turn across its dialogs, takes
//   the old bytes of the blocks overwritten so far from the writer's note.
//   The read lets its hold go before any dialog or message; one that must
//   let it go for the error dialog walks again from the head when the user
//   answers Wiederholen.
// - The head comes with the rest of its page of blocks, then the blocks it
//   announces are read as one run of consecutive blocks, and a block outside
//   the run starts the next. Where another user holds a lock among the
//   blocks, each run takes its own short hold, or its blocks are read one
//   by one. Writes send each run of consecutive block numbers in one call.
//   Heads of 1 or less read as an empty chain.
// - A call allocates nothing once the apartment has read or written a chain
//   of its size: the working buffers are kept per apartment
//   (chain_buffers.h), and a caller's chunk strings keep their room.
//
// Why in place and not into fresh blocks: owners rely on a rewrite keeping
// its blocks (an unchanged save appends nothing; the calculation lines, the
// element chains and the texts are rewritten through the block list of their
// read), and blocks are never given back, so a rewrite into fresh blocks
// would grow every side file by the chain's length at each save. The note
// beside the side file is what makes the overwrite safe against the
// writer's death (records/chain_note.h).
//
// A chain that grows has its new blocks in before its head changes; one that
// shrinks only overwrites its own first blocks and ends the chain there (the
// blocks it no longer needs stay, as every given-up block does). A failed
// rewrite may leave the count raised over appended blocks, written whole and
// referenced by nobody. Tests: tests/chains/refused_rewrite_test.cpp,
// chain_versions_test.cpp, chain_turns_test.cpp, killed_rewrite_test.cpp
// and rewrite_note_test.cpp there.

#include "records/channels.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bau {

// The modes of DB_Folgedaten.
namespace folgemodus {
inline constexpr int16_t kOeffnen = 0;
inline constexpr int16_t kLesen = 1;
inline constexpr int16_t kSchreiben = 2;
}  // namespace folgemodus

// A first block may announce at most this many chunks beyond the caller's
// capacity; more is taken for a damaged block (F003).
inline constexpr int32_t kMaxAnnouncedChunks = 2000;

// What a chain call achieved. The user has been told already (read checks,
// error dialog, message 18995); the result lets a C++ owner decide whether
// to store the new head.
enum class ChainResult {
    Complete,   // read or written as asked
    Damaged,    // a read check failed, or a failed step was skipped (Ignorieren)
    Abandoned,  // a file step failed and was abandoned (Abbrechen)
    TooLong,    // packers: more chunks than the block list holds; nothing written
};

// Mode 0 opens the side file `Dateiname` for byte access (DB_Open, mode 200)
// into kanal/Anz; mode 1 reads the chain whose head is Bloecke[1] into
// Daten[1..n]; mode 2 writes Daten[1..n] as a chain through Bloecke and
// leaves the head in Bloecke[1]. Anz receives the side file's `LetzterSatz`.
// `Laenge` is the chunk length C; the key's length is the owner-key length
// K. Any other mode only clears the error context.
ChainResult DB_Folgedaten(int16_t Modus, std::string& Dateiname, int16_t Laenge, const std::string& Folgeart,
                          const std::string& Schluessel, Kanal& kanal, int32_t& Anz,
                          std::vector<std::string>& Daten, std::vector<int32_t>& Bloecke, int16_t& n,
                          bool* KanWasOpen = nullptr);

// A record of its own in a side file (128 bytes like the blocks), numbered
// as a chain's new block is: under the header lock `LetzterSatz` + 1 is
// taken and written back as the new count, so no chain writer and no other
// such caller ever gets the same number. `bytes`, when given, are written
// as the record before the count that claims it. Anz receives the new
// count. 0 when the user gave a step up (nothing taken, no count raised).
// Taken under a writer's turn of the chain lock, since its header lock
// would otherwise wait on a stream of readers.
int32_t newSideFileRecord(const Kanal& kanal, int16_t Satzlaenge, int32_t& Anz, std::string_view bytes = {});

}  // namespace bau
