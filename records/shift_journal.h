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
//   added) and the header's `Reserve`: its first byte says a change is under
//   way, the three after it are the mark. The side file holds the shift
//   (range, way, length before, the record the change may need back, what
//   `Reserve` held) and is written before the header's word; the word is
//   what every reader of the header sees, and what makes the side file
//   count. `Reserve` holds its old bytes again once the change is done (NUL
//   in a file of this system; a file from elsewhere may hold anything), so
//   a finished file is byte for byte what it was without the note.
// - The note is applied only where it is whole, entry by entry. The side
//   file's head (64 bytes) ends in the checksum of the bytes before it, and
//   holds the fingerprint of the record it keeps; each window ends in the
//   checksum of its slot, count and fingerprints.
//   - A kept record that fails its fingerprint costs that record alone: an
//     insert's is not needed to undo it; a delete's is taken from its slot
//     while no move has gone over it, and where one has, the delete is
//     done instead (every other record then there once) and that record
//     reported by its number (shift_note::recordsLost).
//   - A window named by the mark that fails its check costs that window:
//     the spare slot is looked for in the file (a slot of its neighbours'
//     bytes where the count and the range's last record fit it).
//   - Damaged are: a head that fails its check or is cut short, a lost
//     window where the file holds no spare slot or more than one (of
//     different bytes), a side file that holds no note while the header's
//     word says one is there, and a note of another build's layout
//     (shift_note::noteForeign). Such a note is never applied nor dropped:
//     the file stays as it is, note and all, and every repair fails (62,
//     as for a damaged file, with a description that names the side
//     file), so the open, a lookup, a keyed change, the sort and the copy
//     report the file as damaged. A person puts the file right from a
//     backup; the side file may go then (a word without a side file is
//     dropped).
//   A `Reserve` that begins with "V" reads as a note's word. So does one
//   whose first byte is one bit away from "V" (the flag damaged) while the
//   side file is there (noteMayStand: one look at its name), when it holds
//   a whole note of this server's: the note's own checks decide, and a
//   damaged word costs no more than what it said. With no note beside it
//   such a byte is the file's own (another program's, or "F" of a chain
//   rewrite's note) and stays as it is: only a "V" is ever emptied.
// - A note found is undone, never completed (but for a delete whose record
//   is nowhere whole, above, and the removal of the slots of records a
//   sort's repair found nowhere whole, records/lost_record_removal.cpp):
//   a change is done when its note is cleared, and not before. An insert
//   loses its new slot again; a delete gets its record back from the side
//   file, which holds it before the first move. So a process that reports
//   a failure (or was killed before it could report) leaves a file that
//   the next holder of the lock puts back as it was, whatever write was
//   refused.
// - The note belongs to one shift of one file. The side file draws a number
//   for the shift (its base); every mark in the header's word is that base
//   plus the place of a slot, so a word and a side file that did not come
//   from the same shift do not fit (but for a chance of about the range's
//   length in 2^24). The side file also keeps a fingerprint of the range's
//   last record as it was. Before anything moves, the repair checks the
//   count, the word, that record where the shift leaves it, and that the
//   slot it takes out is a spare one: every byte of it that of its
//   neighbour below or above (or of the record the side file keeps). A note
//   that fails any check is dropped and the file left as it is; but a
//   removal of lost records, whose slots stay empty until it is done, is
//   dropped only when the file's record length or size shows it another
//   file's (records/lost_record_removal.cpp).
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
// - The undo is itself a move with marks: killed at any moment, the note is
//   still there and the next repair finishes the undo.
// - A side file is the server's only where it has one name, its owner
//   could write the data file, and nobody else could have written it who
//   may not write the data file (by their modes and lists as they stand:
//   platform/fs/note_makers.h). Anything else at its name (a link, a second
//   name of any file, another user's file, one opened wider since) is a
//   user's, no note: never applied, written or removed, and every opener
//   goes on as without it (File::openCompanion finds none there); one
//   opened wider, or whose owner may write the data file no more, where
//   the word says a change is pending (the word asks for it: no attribute
//   marks it, and a change writes none) refuses the file (62, the note
//   named), as the change may be half done; a restore of the file, which
//   clears the word, ends that. It stops no
//   change: the note goes under the side file's second name (".shift~"),
//   and every finder that finds none at the first name looks there, under
//   the same rule.
//   The header's word is the same at either name (no mark value of its
//   own: the base the side file carries pairs them), so the stored layouts
//   stay as they were. (A build before this one looks at the first name
//   alone: it drops the word where nothing stands there, or a user's file
//   since the rule above; before the rule it refuses his file as damaged.
//   So a note under the second name is safe only with this build on.)
//   Only where users' files hold both names is a change refused, the file
//   named with who may remove it. A note
//   is made only for a file held for writing, and marked where its maker
//   may write the file only through a group.
// - The side file is created exclusively and never reached through a link;
//   an existing one is used only when it is a regular file with one name,
//   else the shift is refused before anything moves. It stays open as the
//   data file's companion from one shift to the next; when the data file
//   closes with no change under way and the whole file free, its name goes
//   (another opener that kept it open makes a new one for its next shift,
//   seeing it has no name left), and so it does after a repair: a folder at
//   rest holds no side files.
// - The side file may hold a file sort's note instead (records/sort_note.h:
//   its own way byte, the same head fields first); the repair hands it to
//   the sort's own undo. Or the note of lost records' removals
//   (records/lost_record_removal.cpp: its own magic, its head twice, a
//   list of the slots), which the repair completes.

#include "platform/fs/file_system.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bau {

enum class ShiftWay : uint8_t { up = 1, down = 2 };

// The note of one shift of records `first` to `last` (the count before)
// of a file of records of `length` bytes; `sizeBefore` the file's length
// before an upward shift; `saved` the record an insert writes into the
// opened slot (empty when the slot keeps its bytes) or the record a delete
// takes out (which its undo puts back).
struct ShiftNote {
    ShiftWay way = ShiftWay::up;
    int32_t first = 0;
    int32_t last = 0;
    int32_t length = 0;
    int64_t sizeBefore = 0;
    std::string_view saved;
};

// The side file of the note of the file at `path`.
std::string shiftNotePath(const std::string& path);

// The records that the repair of a sort's note found nowhere whole, whose
// slots are to go: their numbers in a data file of records of `length`
// bytes, highest first (a removal leaves the numbers below its slot as they
// are); `oldWord` what `Reserve` holds once the repair is over, `noteEnd`
// where the sort's note ends in the side file.
struct LostRecords {
    std::vector<int32_t> numbers;
    int32_t length = 0;
    uint32_t oldWord = 0;
    int64_t noteEnd = 0;
};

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
    // The marks of a move of records by one slot, `up` or down, whose target
    // slots start at record `lowestTarget`. Valid while this journal lives.
    MoveMarks marks(int32_t lowestTarget, bool up);
    // Puts back every record and the count as they were before the shift
    // begun here, from wherever its moves stand (the header's mark says
    // where, whatever a failed move reported), and clears the note. A
    // failure leaves the note for the next holder of the lock.
    Status undo();

    // Gives `Reserve` back what it held before the shift: the note is over.
    Status clearWord();

    // Takes up the note whose whole head (shift_note::readHead) `head` is
    // of the side file (for a repair); false when it is not a shift's whole
    // note.
    bool load(File& side, const std::string& head);
    // The undo of the note a killed or failed shift left: `fits` false (and
    // nothing written) when it is not this file's own. A delete whose record
    // is nowhere whole any more (its copy in the note damaged, its slot
    // written over) is done instead, and the record reported by its number.
    Status undoFound(bool& fits);
    // The record undoFound could not put back (0: none).
    int32_t lostRecord() const { return lost_; }

    // Takes the slots of lost records out of their file, one by one, each
    // as a delete whose kept record is lost is done: the records after it
    // move down with their marks, the count goes down, the file is cut;
    // after the last, `Reserve` gets `oldWord` back. One note stands for
    // all of them (records/lost_record_removal.cpp): it takes over from the
    // note that stands for the file now (the header's word), in one write
    // of its head, and whoever finds it completes every removal it lists.
    Status takeOutLost(const LostRecords& lost);
    // Whether the note taken up is a removal of lost records, and the
    // records it takes out (their numbers, for the report).
    bool removal() const { return removal_; }
    const std::vector<int32_t>& removed() const { return list_; }
    // The removals a killed process left, from the one under way on; `fits`
    // false (and nothing written) when that one is not this file's own.
    Status finishRemovals(bool& fits);

private:
    // The note's sealed head as the fields stand, with `kept` the flag of
    // a kept record and `keptPrint` its fingerprint.
    std::string sealedHead(bool kept, uint64_t keptPrint) const;
    // Marks `slot` as the spare one.
    Status markSlot(int32_t slot);
    // Notes a piece the system is about to write: its source records and
    // the slot below or above them it moves into.
    Status notePiece(int64_t source, std::string_view bytes, bool up);
    Status storeWord(uint32_t mark);
    // The side file, kept open as the data file's companion; `check` that
    // it still has its one name (once per shift).
    Status sideFile(File*& side, bool check);
    Status readSlot(int32_t slot, std::string& bytes);
    // The spare slot the mark names (0: none of this note's); `windowLost`
    // when the mark names a window that fails its check.
    Status findSpare(uint32_t mark, int32_t& spare, bool& windowLost);
    // The spare slot looked for in the file, slot by slot, where the
    // window that named it is lost (`count` the records counted).
    Status scanForSpare(int32_t count, int32_t& spare);
    // Whether the file is the one the note was written for, in the state
    // its shift leaves with `spare` the spare slot and `count` records.
    Status checkSpare(int32_t spare, int32_t count, bool& fits);
    Status writeWindow(int32_t lo, std::string_view records);
    // The mark of a slot, and of window `w`.
    uint32_t slotMark(int32_t slot) const { return base_ + uint32_t(slot - first_ + 1); }
    uint32_t windowMark(int w) const { return base_ + span_ + uint32_t(w); }
    void shape(int32_t first, int32_t last, int32_t length);
    // A removal's note: its head taken up, its list read from the side file;
    // false when either is not whole.
    bool loadRemoval(File& side, const std::string& head);
    // The head (and its copy, in one write) of removal `index_` of the
    // list, keeping the mark the header's word holds now as the one that
    // names its slot with nothing moved yet.
    Status beginRemoval();
    // The removals from `index_` on, its head written.
    Status removeRest(bool& fits, bool resumed);

    File& file_;
    ShiftWay way_ = ShiftWay::up;
    int32_t first_ = 0;
    int32_t last_ = 0;
    int32_t length_ = 0;
    int64_t sizeBefore_ = 0;
    uint64_t lastPrint_ = 0;  // the fingerprint of record `last_` before the shift
    uint32_t oldWord_ = 0;    // what `Reserve` held before the shift
    bool wordKnown_ = false;  // and whether it was read
    std::string saved_;
    // The record kept failed its fingerprint (the head's): an insert's is
    // not needed to undo, a delete's is looked for in the file.
    bool savedLost_ = false;
    uint64_t savedPrint_ = 0;
    int32_t lost_ = 0;
    uint32_t base_ = 0;   // the shift's number: its marks start here
    uint32_t span_ = 0;   // marks of slots in use (0: the range is marked in windows alone)
    int next_ = 0;        // the window written next
    // A removal of lost records: the list of their numbers, the one under
    // way, where the list lies in the side file, and the mark that names
    // that one's slot before anything moved (the word as the removal
    // before it, or the sort's note, left it).
    bool removal_ = false;
    std::vector<int32_t> list_;
    std::size_t index_ = 0;
    int64_t listAt_ = 0;
    uint32_t startMark_ = 0;
};

// Empties the header's word where it begins with "V": a note that is no
// change of this file's is dropped. A word one bit from it is left as it
// is (it may be bytes another program left).
Status clearShiftNote(File& file);

// Whether a header (its first 64 bytes at least) carries the note's byte
// as a change writes it: "V".
bool headerNotesShift(std::string_view header);
// Whether a note may stand for the file of this header (its first 64
// bytes at least): the note's byte, or one a bit away from it (the flag
// damaged) while a side file is there beside `file`, found by one look at
// its own name (no listing). Every opener's filter.
bool noteMayStand(std::string_view header, File& file);
// noteMayStand read from the file's header; `noted` false when the read
// fails.
Status fileNotesShift(File& file, bool& noted);
// Whether the file's header carries the note's byte itself: a change's own
// check that the clearing of its word reached the file.
Status fileHoldsNoteByte(File& file, bool& held);

// Puts right a shift that a killed process left in the file, when its note
// is there: the change is undone, or the note dropped when it is not the
// file's own; the side file's name goes either way. The caller holds the
// whole-file lock of `file` (open for writing). Failures raise as
// AutomationError with `routine`.
void repairInterruptedShift(File& file, const std::string& routine);
// The same for a file that need not be a data file at all (a sort's or a
// copy's): only a note whose side file is there is looked at, so the
// header's word of any other file stays as it is; without the word, a
// sort's note that counts by its side file alone (records/sort_note.h).
// Returns the failure.
Status repairNotedShift(File& file);
// Removes the side file of the data file at `path` when nobody holds it
// (a data file removed, a note dropped). Never raises.
void removeShiftNote(const std::string& path);
// Whether anything stands at either name of the side file of the data file
// at `path` (a first look: openSideFile decides what it is).
bool shiftNoteNamed(const std::string& path);

// The same for a reader that holds no lock of its own on the file (a
// lookup, an open): done through an open of its own, and only when the
// whole-file lock is free at once; a lock held by another opener (a live
// shift among them) leaves everything as it is. Never raises; returns the
// failure of a note found damaged (shift_note::noteDamaged), which the
// reader reports, and leaves any other failure to the next holder.
Status repairIfNoted(const std::string& path);

}  // namespace bau
