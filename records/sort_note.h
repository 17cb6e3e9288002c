#pragma once
// The note a file sort leaves while it writes its records back, so that
// the next user puts back what a process killed mid-sort left: its range
// holds some pieces in the new order and some in the old, with records
// there twice and others gone.
//
// Invariants
// - The note lives in the side file of the record shifts' note (the data
//   file's name with ".shift" added, made and opened under the same rules).
//   Before the first record of the range is written it holds the order
//   the sort writes (for each slot the slot whose record goes there) and
//   every record of the range as it was; its head, written after them,
//   names the range, the record length, the file's length before, a number
//   drawn for the sort (its base), what the header's `Reserve` held, the
//   checksum of the order and the records, and its own checksum.
// - What makes the note count: in a data file whose range leaves the
//   header record alone (the header holds the format value and the sort's
//   record length) the header's word, "V" and the base, as for a shift, so
//   every opener of the record layer acts on it, whatever `Reserve` held
//   before (a file from elsewhere may hold anything there: it goes back
//   when the note is cleared or undone); in any other file, whose header
//   bytes are records or nobody's, the head alone, and the next sort of the
//   file acts on it. Cleared once the last record is written, and not
//   before: then the side file goes.
// - A note found is undone, never completed: every record back in its
//   slot and the file cut to its length before, where the sort grew it (a
//   last record cut short, written whole); records another program
//   appended after the range stay. It is acted on only when it is whole
//   and this file's own:
//   - whole: the head's checksum holds, its range lies in the file as it
//     was (the last record at most cut short), the order and the records
//     are all there and match the head's checksum of them, and the order
//     is one of the range's slots. A note that fails (a bit flipped, a number
//     changed, an entry altered, cut short) is damaged: it is never
//     applied nor dropped, the file stays as it is, note and all, and the
//     repair fails with shift_note::noteDamaged (62, as for a damaged
//     file): an open of the record layer, a lookup, a keyed change, the
//     copy and the sort report it, every time, until the side file is
//     removed by hand (the file put right from a backup, or taken as it
//     is).
//   - this file's own: the word's mark is the base, the file is not
//     shorter than its length before, and every slot of the
//     range holds the record the note says was there, the one it says goes
//     there, or bytes of these two alone (a write cut short). A whole note
//     that is not (another file's, or a range written behind its back) is
//     dropped and the file left as it is; `Reserve` gets what the note
//     says it held where the word is the note's, else NUL.
// - A `Reserve` that begins with "V" reads as a note's word to every
//   opener: with no note of its own beside the file it is emptied by the
//   first repair.
// - Written and acted on only by the holder of the whole-file lock (the
//   sort holds the file against writers and takes the lock to repair). The
//   undo writes only whole old records: killed during it, the note is still
//   there and still fits.

#include "platform/fs/file_system.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bau {

class SortNote {
public:
    // The note of a sort of `count` records from record `first` of `file`
    // (records of `length` bytes); a repair takes its shape from the note.
    SortNote(File& file, int32_t length, int32_t first, int32_t count)
        : file_(file), length_(length), first_(first), count_(count) {}
    explicit SortNote(File& file) : file_(file) {}
    SortNote(const SortNote&) = delete;
    SortNote& operator=(const SortNote&) = delete;
    ~SortNote();

    // Notes the range before anything in it is written: `want[s]` the slot
    // whose record goes to slot s, `held` the range's records as they are
    // (empty: copied from the file), `sizeBefore` the file's length.
    // Nothing may be written into the range when it fails.
    Status begin(std::span<const int32_t> want, std::string_view held, int64_t sizeBefore);
    // The record slot `slot` held before the sort, from the side file.
    Status oldRecord(int32_t slot, std::string& bytes);
    // Every record is in its new place: the note is cleared, the side file
    // goes.
    Status finish();
    // Puts every record of the range back where it was and the file's
    // length with it, then clears the note; a failure leaves the note for
    // the next user.
    Status undo();

    // Takes up a sort's note from the side file `side` (which it then
    // keeps) whose whole head (shift_note::readHead) is `head`; false, and
    // `side` left, when it is no sort's note or not all of it is there.
    bool load(std::unique_ptr<File>& side, const std::string& head);
    // Whether the note counts by its head alone (the file's header word is
    // not its own).
    bool headerless() const { return headerless_; }
    // The repair of the note taken up: undone when it is this file's own,
    // else dropped with the file left as it is. The caller holds the
    // whole-file lock of the file, open for writing.
    Status repair();

private:
    // The order and the old records checked against the head (the note
    // damaged when they fail), `want` the order.
    Status checkBody(std::vector<int32_t>& want);
    Status checkFits(bool& fits);
    Status restoreWord();
    // The undo of a note that fits.
    Status putBack();
    Status clear();
    int64_t orderAt() const;
    int64_t oldAt(int32_t slot) const;

    File& file_;
    std::unique_ptr<File> side_;
    int32_t length_ = 0;
    int32_t first_ = 0;
    int32_t count_ = 0;
    int64_t sizeBefore_ = 0;
    uint32_t base_ = 0;
    uint32_t oldWord_ = 0;     // what `Reserve` held before the sort
    uint64_t bodyCheck_ = 0;   // the checksum of the order and the old records
    bool headerless_ = false;
    bool ownWord_ = false;     // the header's word is this note's
    std::string oldHeld_;  // the old records, when the check holds them
};

// The repair of a sort's note that counts by its head alone, when the side
// file of `file` holds one (the caller holds the whole-file lock).
Status repairHeaderlessSort(File& file);

}  // namespace bau
