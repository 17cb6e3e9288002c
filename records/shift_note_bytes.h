#pragma once
// The bytes of a record shift's note, shared by the note's writer
// (shift_journal.cpp) and its repair (shift_repair.cpp): where the header's
// word lies, the side file's layout, and the reads both make.

#include "platform/fs/file_system.h"
#include "records/file_header.h"
#include "records/record_shift.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bau::shift_note {

namespace K = layout::DateiKopf;

inline constexpr std::string_view kMagic = "BSV4";
inline constexpr int64_t kWordAt = K::Reserve.pos - 1;  // `Reserve`: the flag, then the mark
inline constexpr char kFlag = 'V';
inline constexpr std::size_t kHeadBytes = 64;
// The head's last bytes: the checksum of the bytes before them.
inline constexpr std::size_t kHeadCheckAt = kHeadBytes - 8;
// The way byte of a sort's note (records/sort_note.h), which shares the
// side file and the first fields of the head with a shift's: 3 the layout
// whose order and records share one checksum (still read, never written),
// 4 the one whose entries each carry their own and whose head is there
// twice. Every layout of the note so far has the magic's first three
// bytes, the way at 4 and a sort's flag of no header at 5.
inline constexpr char kSortWay = 3;
inline constexpr char kSortWayChecked = 4;
inline bool isSortWay(char way) { return way == kSortWay || way == kSortWayChecked; }
// The note of the removals of records a sort's repair found nowhere whole
// (records/lost_record_removal.cpp) has a magic of its own, so that a build
// that does not know it refuses it as another layout, and the way byte 5.
// Its head is there twice, as a checked sort's.
inline constexpr std::string_view kRemovalMagic = "BSV5";
inline constexpr char kRemovalWay = 5;
// Whether a note's head is there twice: a copy stands in for it.
inline bool headHasCopy(char way) { return way == kSortWayChecked || way == kRemovalWay; }
// The copy of a checked sort's head follows the head.
inline constexpr int64_t kHeadCopyAt = int64_t(kHeadBytes);
// The record the undo may need follows the head, the two windows follow
// that record's slot.
inline constexpr int64_t kSavedAt = int64_t(kHeadBytes);
inline constexpr int32_t kLongestRecord = 32767;
inline constexpr uint32_t kMarks = uint32_t{1} << 24;  // the mark's 24 bits
// A window holds the slots of one piece of a move: a piece is at most
// kShiftPiece bytes of whole records and no more records than the range
// holds; one slot more. Sized by the shift, the windows of a short range lie
// close to the note's head: a size limit (or a disk that is nearly full)
// must not refuse a note far out in the side file that the data file itself
// would never need.
inline int64_t windowRecords(int32_t first, int32_t last, int32_t length) {
    return std::min<int64_t>(kShiftPiece / std::max(length, 1), std::max<int64_t>(int64_t(last) - first + 1, 1)) + 1;
}
// A window: its lowest slot and count (4 bytes each), the fingerprints,
// then the checksum of these.
inline int64_t windowAt(int w, int32_t first, int32_t last, int32_t length) {
    return kSavedAt + length + w * (16 + 8 * windowRecords(first, last, length));
}

// A fingerprint of a record's bytes: records that differ in any byte get
// different ones but for a chance far below any other failure.
uint64_t fingerprint(std::string_view r);
void putLE(std::string& out, uint64_t v, int bytes);
uint64_t getLE(std::string_view in, std::size_t at, int bytes);
inline uint32_t wordOf(std::string_view header) { return uint32_t(getLE(header, std::size_t(kWordAt), 4)); }
// The fingerprints of `count` records from record `first` on; bytes past the
// end of the file count as NUL.
Status fingerprints(File& file, int32_t length, int32_t first, int64_t count, std::vector<uint64_t>& out);
// A number for a change, drawn anew each time: two changes (of one file or
// of two) get the same one by a chance of one in `choices`.
uint32_t drawBase(const void* salt, uint32_t choices);
// Whether every byte of `slot` is the same byte of `below` or of `above`:
// what a copy of one over the other leaves, cut anywhere.
bool mixOf(std::string_view slot, std::string_view below, std::string_view above);
// `bytes` of the side file at `at`, whole or false.
bool readWhole(File& side, int64_t at, std::string& bytes);
// The checksum of a note's bytes: bytes changed anywhere (a bit, a number,
// bytes cut off or of another note) give another one but for a chance far
// below any other failure.
uint64_t checksum(std::string_view bytes, uint64_t seed = 0);
// Writes the head's checksum into its last bytes (`head` kHeadBytes long).
void sealHead(std::string& head);
// What the side file's head is: no note (no note's mark at its start: an
// empty side file, a head cleared, a file of another kind), a note whose
// head is whole (a checked sort's copy where the head itself fails), a
// note's head that fails its check or is cut short, or a note in a layout
// this server does not know (another build's magic).
enum class NoteHead { none, whole, damaged, foreign };
NoteHead readHead(File& side, std::string& head);
// Looks at the file at each name of `data`'s side file as it stands (never
// through a link, never waiting, whoever's it is), until `found` says it
// is what the look is for: true then.
bool sideFileLooks(File& data, const std::function<bool(File& look)>& found);
// The failure of a repair that finds the note of a change (a sort's when
// `sort`) damaged: the file is left as it is, note and all, and reported
// as damaged. The description names the side file and says what happened.
Status noteDamaged(File& data, bool sort = false);
// The same for a note in a layout this server does not know.
Status noteForeign(File& data);
// The report of a repair that put back every record but those numbered in
// `lost` (record numbers of the file), which were nowhere whole: a sort's
// slots left empty, or taken out (`takenOut`), or a delete done.
Status recordsLost(File& data, bool sort, const std::vector<int64_t>& lost, bool takenOut = false);
// The side file of `data`, read-write: created only new (never through a
// link) when `create`, else (or when it is there) opened without following
// a link and used only when it is a regular file with one name. Opens never
// wait (a pipe planted there is refused at once). `asked`: the header's
// word says a note stands there (File::openCompanion).
Status openSideFile(File& data, bool create, std::unique_ptr<File>& side, bool asked = false);
// Where `side`, found at the side file's first name, holds no note (`found`
// none: a file of the server's put there after a change went under the
// second name, or a maker's killed before it wrote), a note at the second
// name is the one to act on: `side`, `head` and `found` become its.
void noteAtSecondName(File& data, std::unique_ptr<File>& side, std::string& head, NoteHead& found);
// Puts the side file on the disk, its bytes and its name (its folder
// synced): a note that must outlast a power cut.
Status settleSideFile(File& side);
// Removes the side file's name, when it is the one of `side`; closes it.
void dropSideFile(File& data, std::unique_ptr<File>& side);

}  // namespace bau::shift_note
