#pragma once
// The note a record shift leaves while it runs, so that the next holder of
// the whole-file lock can put right what a process killed mid-shift left.
//
// A killed shift leaves the records of its range in their order with one
// slot too many, and that spare slot may hold parts of both neighbours
// (the copy under way was cut off); when the cut runs through the key, the
// spare slot carries a key of two halves that no reader can tell from a
// record. The note names the shift and holds a fingerprint of every record
// of its range as it was before, so the repair finds the one slot that is
// not a record of the range and takes it out, whatever parts it holds.
//
// Invariants
// - The note is a side file next to the data file (its name with ".shift"
//   added; empty while no shift runs) and one byte of the header's
//   `Reserve`, set before the side file is written and cleared after it is
//   emptied, so a note never stays without the byte; a note cut short fits
//   nothing, and nothing moves before it is complete. The byte is what every reader of the header
//   sees; it is NUL again once the shift is done, so a finished file is
//   byte for byte what it was without the note.
// - Written and cleared only by the holder of the whole-file lock, and read
//   and acted on only under that lock: a note seen while its shift is alive
//   (its process holds the lock) is left alone.
// - The repair is itself ordered like a shift: killed at any moment, the
//   note is still there and the next repair finishes it.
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

// Writes the note of a shift about to start. The side file stays open as
// the data file's companion (File::companion) until the data file closes.
// Nothing may move when it fails (the caller clears what it wrote).
Status writeShiftNote(File& file, const ShiftNote& note);
// Empties the side file (the companion, else opened when there), then
// clears the header byte.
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
