#pragma once
// The note a file sort leaves while it writes its records back, so that
// the next user puts back what a process killed mid-sort left: its range
// holds some pieces in the new order and some in the old, with records
// there twice and others gone.
//
// Invariants
// - The note lives in the side file of the record shifts' note (the data
//   file's name with ".shift" added, made and opened under the same rules).
//   Before the first record of the range is written it holds, slot by
//   slot, an entry: the slot whose record goes there, the fingerprint of
//   that record, the record the slot holds, and the entry's own checksum
//   (seeded with the sort's number and the slot, so an entry of another
//   slot or sort fails). Its head, written twice in one write after the
//   entries, names the range, the record length, the file's length
//   before, a number drawn for the sort (its base) and what the header's
//   `Reserve` held, and ends in its own checksum; the copy stands in for a
//   head damaged since. So every record's bytes are in its own entry and
//   its fingerprint in another one (the entry of the slot it goes to).
// - What makes the note count: in a data file whose range leaves the
//   header record alone (the header holds the format value and the sort's
//   record length) the header's word, "V" and the base, as for a shift, so
//   every opener of the record layer acts on it, whatever `Reserve` held
//   before (a file from elsewhere may hold anything there: it goes back
//   when the note is cleared or undone); in any other file, whose header
//   bytes are records or nobody's, the head alone, and the next sort of the
//   file acts on it. Cleared once the last record is written, and not
//   before: then the side file goes. A note the word asks for gets no mark;
//   one that counts by its head alone has no word, and its maker marks the
//   file with it as a save in place does (platform/fs/note_makers.h), so
//   that one whose writer may write the file no more refuses the next sort
//   (62, the note named) rather than leave it half sorted.
// - Ordered against a power cut, as a save in place is (the system may
//   write the data file's pages back at any moment, the note's name only
//   when its folder is synced): the entries (synced before a head that
//   counts alone), the head, the side file synced and its folder, then the
//   word, synced, and only then the first record. Once the last record is
//   written the data file is synced, then the word cleared and synced, the
//   head made void and synced, and only then the name removed. So a cut in
//   the middle leaves the range with its note, which the next user undoes,
//   and a sort that returned stays sorted: no name a cut brings back holds
//   a note that acts. A repair clears the note the same way. The server's
//   own scratch (the print list, platform/fs/scratch_files.h), which
//   nobody opens after a power cut, is noted as before and not ordered:
//   no sync, the word or head cleared by one write before the name goes.
// - A note found is undone, never completed: every record back in its
//   slot and the file cut to its length before, where the sort grew it (a
//   last record cut short, written whole); records another program
//   appended after the range stay. It is acted on only when its head is
//   whole (or its copy) and the note is this file's own:
//   - entry by entry: an entry that fails its check costs that entry
//     alone. Its record is looked for by the fingerprint the other entry
//     keeps: in its own entry (the damage may have hit the entry's other
//     bytes alone), in the slot it had and in the one the sort gave it,
//     and put back from there (first, before any other slot is written,
//     so an undo killed in between finds it in its own slot); the slot an
//     entry fails for goes to the one record no whole entry names. A
//     record that is nowhere whole is reported by its number (62,
//     shift_note::recordsLost) once every other record is back; in a data
//     file its slot is taken out (records/lost_record_removal.cpp: the
//     records behind it move up one, the count is one less; one note that
//     lists every such slot takes over from this one), so no slot is left
//     that a key search or a walk trips on; in a file without a
//     count it is left empty (NUL). Never torn nor another record's
//     double. A note that ties nothing to the file (no
//     slot holds a record it names) or contradicts itself (two whole
//     entries send one record to two slots), and a head that fails with
//     its copy, are damaged: never applied nor dropped, the file stays as
//     it is, note and all, and every repair fails with
//     shift_note::noteDamaged (62, as for a damaged file): an open of the
//     record layer, a lookup, a keyed change, the copy and the sort report
//     it, every time. A person puts the file right from a backup; the side
//     file may go then.
//   - this file's own: the word's mark is the base (a word of the note's
//     flag with another number was damaged since: it costs nothing, the
//     rest below decides, and a range the note does not fit keeps the
//     note as damaged, never dropped), the file is not
//     shorter than its length before, the range lies in the file as it
//     was (the last record at most cut short), and every slot whose
//     records the note knows holds the record it says was there, the one
//     it says goes there, or bytes of these two alone (a write cut short).
//     A whole note that is not (another file's, or a range written behind
//     its back) is dropped and the file left as it is; `Reserve` gets what
//     the note says it held where the word is the note's, else NUL.
// - The layout of the last build (way 3: the order, then the records, one
//   checksum over both, the head once) is still read and undone when whole,
//   and refused as damaged when not; it is never written. A note of a
//   layout this server does not know is refused by every user, the sort
//   and the copy among them (shift_note::noteForeign), never dropped.
// - Like every note beside a data file (records/shift_journal.h), it acts
//   only where it is the server's (platform/fs/note_makers.h: one name,
//   its owner and everyone who may write it could write the file): a link
//   or another user's file is no note; past such a file at its name it
//   goes under the second name (".shift~").
// - A `Reserve` that begins with "V" reads as a note's word to every
//   opener: with no note of its own beside the file it is emptied by the
//   first repair.
// - Written and acted on only by the holder of the whole-file lock (the
//   sort holds the file against writers and takes the lock to repair). The
//   undo writes only whole old records: killed during it, the note is still
//   there and still fits.

#include "platform/fs/file_system.h"

#include <cstdint>
#include <map>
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
    // `ordered` false for the server's scratch: nothing synced.
    SortNote(File& file, int32_t length, int32_t first, int32_t count, bool ordered = true)
        : file_(file), length_(length), first_(first), count_(count), ordered_(ordered) {}
    explicit SortNote(File& file) : file_(file) {}
    SortNote(const SortNote&) = delete;
    SortNote& operator=(const SortNote&) = delete;
    ~SortNote();

    // Notes the range before anything in it is written: `want[s]` the slot
    // whose record goes to slot s, `held` the range's records as they are
    // (empty: copied from the file), `sizeBefore` the file's length.
    // Nothing may be written into the range when it fails. Where files of
    // users who may not write this one hold both of the note's names, they
    // stay theirs: a sort that holds its records goes on without a note
    // (killed, it leaves the range as far as it came), one that does not is
    // refused.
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
    // The order and the old records of the last build's layout checked
    // against the head (the note damaged when they fail).
    Status checkBody();
    // The entries read and checked one by one, the order made whole where
    // one slot's entry failed, and the records of failed entries looked for
    // in the file.
    Status checkEntries();
    // The record of `slot`, whose entry failed, looked for in the file
    // (`goesTo` the slot it goes to, -1 unknown).
    Status findInFile(int32_t slot, int32_t goesTo);
    Status checkFits(bool& fits);
    Status restoreWord();
    // The record slot `slot` held before the sort; `known` false when it is
    // nowhere whole.
    Status oldOf(int32_t slot, std::string& bytes, bool& known);
    // Entry `slot` whole: its order, fingerprint and record; false when it
    // fails its check or is not there.
    bool readEntry(int32_t slot, std::string& entry);
    // Entry `slot`'s bytes as they are, checked or not; false when they are
    // not all there.
    bool rawEntry(int32_t slot, std::string& entry);
    // Appends the entry of `slot` to `out`.
    void appendEntry(std::string& out, int32_t want, uint64_t print, std::string_view record, int32_t slot) const;
    // The undo of a note that fits.
    Status putBack();
    // The slots of records nowhere whole taken out of a data file, under
    // one note that lists them and takes over from this one; in a file
    // without a count (and past the count) they stay empty, and this note
    // is cleared. `takenOut` says which.
    Status takeOutLost(bool& takenOut);
    Status clear();
    int64_t orderAt() const;
    int64_t oldAt(int32_t slot) const;
    // An entry: the slot the record goes to (4 bytes), its fingerprint (8),
    // the record, the entry's checksum (8).
    static constexpr std::size_t kEntryRecordAt = 12;
    int64_t entrySize() const { return int64_t(length_) + 20; }
    int64_t entryAt(int32_t slot) const { return 2 * int64_t(kNoteHead) + int64_t(slot) * entrySize(); }
    uint64_t entrySeed(int32_t slot) const { return uint64_t(base_) << 32 | uint32_t(slot); }

    static constexpr int kNoteHead = 64;

    File& file_;
    std::unique_ptr<File> side_;
    int32_t length_ = 0;
    int32_t first_ = 0;
    int32_t count_ = 0;
    int64_t sizeBefore_ = 0;
    uint32_t base_ = 0;
    uint32_t oldWord_ = 0;     // what `Reserve` held before the sort
    uint64_t bodyCheck_ = 0;   // the last build's layout: the checksum of the order and the old records
    bool checked_ = true;      // entries with checks of their own
    bool headerless_ = false;
    bool ordered_ = true;      // against a power cut (not for the server's scratch)
    bool noteless_ = false;    // the old records kept in memory alone
    bool ownWord_ = false;     // the header's word is this note's
    std::string oldHeld_;      // the old records or the entries, when the check holds them
    bool entriesHeld_ = false;
    // What the repair knows, slot by slot: the slot whose record goes there
    // (-1 unknown), that record's fingerprint, and whether its entry is
    // whole; records of failed entries found in the file, and the slots
    // whose record is nowhere whole.
    std::vector<int32_t> want_;
    std::vector<uint64_t> incomingPrint_;
    std::vector<bool> whole_;
    std::map<int32_t, std::string> found_;
    std::vector<int32_t> lost_;
};

// The repair of a sort's note that counts by its head alone, when the side
// file of `file` holds one (the caller holds the whole-file lock).
Status repairHeaderlessSort(File& file);

}  // namespace bau
