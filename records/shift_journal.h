#pragma once
// The note a record shift leaves while it runs, so that the next holder of
// the whole-file lock can put right what a process killed mid-shift left.
//
// A killed shift leaves the records of its range in their order with one
// slot too many, and that spare slot may hold parts of both neighbours
// (the copy under way was cut off); when the cut runs through the key, the
// spare slot carries a key of two halves that no reader can tell from a
// record. The note names the shift, and the moves keep a mark of the one
// slot that may be spare, so the repair takes that slot out, whatever parts
// it holds, without reading the range.
//
// Invariants
// - The note is a side file next to the data file (its name with ".shift"
//   added) and the header's `Reserve`: its first byte says a shift is under
//   way, the three after it are the mark. The side file holds the shift
//   (range, way, length before, a fingerprint of the record an insert
//   writes) and is written before the header's word; the word is what every
//   reader of the header sees, and what makes the side file count. It is
//   NUL again once the shift is done, so a finished file is byte for byte
//   what it was without the note; the side file keeps the last note, which
//   counts for nothing then.
// - The mark names a record slot of the range: the records above it are in
//   their new place, those below in their old one, and it alone may hold
//   parts of two. Where the kept mapping moves the records, it stores the
//   mark before each record (File::moveBytes with MoveMarks). Where the
//   system writes a move in pieces, the mark names instead one of two
//   windows of the side file, written before the piece: the piece's slots
//   and the fingerprints of the records it moves. The next piece writes the
//   other window, so the one the mark names is always whole.
// - Written and cleared only by the holder of the whole-file lock, and read
//   and acted on only under that lock: a note seen while its shift is alive
//   (its process holds the lock) is left alone.
// - The repair is itself a move with marks: killed at any moment, the note
//   is still there and the next repair finishes it.
// - After a repair an insert is undone unless its new record was written
//   whole (then it stands), and a delete is done; the spare slot is gone.
//   A note that does not fit the file (changed by a program that does not
//   know the note) is dropped and nothing is moved.

#include "platform/fs/file_system.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace bau {

enum class ShiftWay : uint8_t { up = 1, down = 2 };

// The note of one shift of records `first` to `last` (the count before)
// of a file of records of `length` bytes; `sizeBefore` the file's length
// before an upward shift, `incoming` the record an insert writes into the
// opened slot (empty when the slot keeps its bytes).
struct ShiftNote {
    ShiftWay way = ShiftWay::up;
    int32_t first = 0;
    int32_t last = 0;
    int32_t length = 0;
    int64_t sizeBefore = 0;
    std::string_view incoming;
};

// The side file of the note of the file at `path`.
std::string shiftNotePath(const std::string& path);

// The note of the shifts of one RecordShift (or one repair) and the marks its
// moves leave.
class ShiftJournal {
public:
    explicit ShiftJournal(File& file) : file_(file) {}
    ShiftJournal(const ShiftJournal&) = delete;
    ShiftJournal& operator=(const ShiftJournal&) = delete;

    // Writes the note of a shift about to start, its mark on the slot a
    // kill before the first move would leave spare (an insert's new last
    // slot, a delete's record). The side file stays open as the data file's
    // companion (File::companion) until the data file closes. Nothing may
    // move when it fails (the caller clears what it wrote).
    Status begin(const ShiftNote& note);
    // Takes up the note a killed shift left (for its repair), its mark
    // `mark` as found in the header.
    void resume(int32_t first, int32_t last, int32_t length, uint32_t mark);
    // The marks of a move of records by one slot, `up` or down, whose target
    // slots start at record `lowestTarget`. Valid while this journal lives.
    MoveMarks marks(int32_t lowestTarget, bool up);

private:
    // Marks `slot` as the spare one.
    Status markSlot(int32_t slot);
    // Notes a piece the system is about to write: its source records and
    // the slot below or above them it moves into.
    Status notePiece(int64_t source, std::string_view bytes, bool up);
    Status storeWord(uint32_t mark);
    // The side file, kept open as the data file's companion.
    Status sideFile(File*& side);
    Status writeWindow(int32_t lo, std::string_view records);

    File& file_;
    int32_t first_ = 0;
    int32_t length_ = 0;
    bool exact_ = false;  // the range's slots fit the mark
    int64_t windowRecords_ = 0;  // the slots a window of the side file holds
    int next_ = 0;        // the window written next
};

// Empties the header's word: the note is over.
Status clearShiftNote(File& file);

// Whether a header (its first 64 bytes at least) carries the note's byte.
bool headerNotesShift(std::string_view header);
// The same read from the file's header; `noted` false when the read fails.
Status fileNotesShift(File& file, bool& noted);

// Puts right a shift that a killed process left in the file, when its note
// is there. The caller holds the whole-file lock of `file` (open for
// writing). Failures raise as AutomationError with `routine`.
void repairInterruptedShift(File& file, const std::string& routine);

// The same for a reader that holds no lock of its own on the file (a
// lookup, an open): done through an open of its own, and only when the
// whole-file lock is free at once; a lock held by another opener (a live
// shift among them) leaves everything as it is. Never raises.
void repairIfNoted(const std::string& path);

}  // namespace bau
