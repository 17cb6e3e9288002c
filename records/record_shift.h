#pragma once
// The machinery under the keyed routines: moving records of a file up or
// down by one slot, in an order that survives a process dying half-way and
// undone when a later step fails; the whole-file lock held for a scope
// (records/whole_file_lock.h); and the one way their failures leave the
// record layer, as an AutomationError.

#include "core/record.h"
#include "platform/fs/file_system.h"
#include "records/keyless_records.h"
#include "records/shift_journal.h"
#include "records/whole_file_lock.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace bau {

// The piece in which records are read and written in bulk: large, for the
// speed of a plain copy, while holding no more than one piece in memory.
// The file layer's moves go in the same pieces (a shift's note holds one).
inline constexpr int64_t kShiftPiece = kMovePiece;

// Raises the failure as the run-time error it stands for, with its own
// description where it has one, else its number's text; a routine without
// an error trap passes it to its caller this way.
[[noreturn]] void raiseIoError(const Status& failure, const std::string& routine);
// Raises a failed status, does nothing for a good one.
void raiseIfFailed(const Status& s, const std::string& routine);

// One record shift of a data file of records of length L (record r at byte
// (r - 1) * L), `LetzterSatz` of its header included, under a whole-file
// lock the caller holds.
//
// The file stays plain for every reader, and its steps are ordered so that
// a process that dies at any moment loses no record: the records from the
// first to `LetzterSatz` are then the old ones in their order, at worst one
// of them twice, next to itself (the moves go one record at a time, see
// File::moveBytes). In the moment a record's copy is under way that one
// spare slot may hold parts of both neighbours, which stay whole in their
// own slots.
// - Opening a slot first copies the last record after itself and only then
//   raises the count; then the records move up from the top.
// - Removing a record moves the following ones down from the front and
//   lowers the count after; the caller cuts the file after that.
// A shift that fails part-way moves back what it moved (count and length
// included) before it reports; `undo` reverses a shift that completed, when
// a later step of the same change fails. Each shift leaves its note
// (records/shift_journal.h) from before the first move until `finish`, and
// every move its marks, so that a shift a process left (killed, or failed
// with an undo that failed too) is undone by the next holder of the lock,
// its spare slot never read as a record. The change counts as done only
// once `finish` has cleared the note: a shift neither finished nor undone
// when the object ends (a later step raised) is undone then.
class RecordShift {
public:
    RecordShift(File& file, int32_t recordLength) : file_(file), length_(recordLength), journal_(file) {}
    RecordShift(const RecordShift&) = delete;
    RecordShift& operator=(const RecordShift&) = delete;
    ~RecordShift();

    // Records `position` to `last` move up by one and the count becomes
    // `last` + 1; record `position` keeps its bytes until the caller writes
    // `incoming` there (the note keeps it, so that a repair knows the bytes
    // of a write cut short). Nothing happens when `position` > `last`.
    Status openSlot(int32_t position, int32_t last, std::string_view incoming = {});
    // Records `position` + 1 to `last` move down by one over record
    // `position` (kept in the note for an undo) and the count becomes
    // `last` - 1.
    Status removeRecord(int32_t position, int32_t last);
    // Puts every record and the count back as they were; a file the shift
    // made longer gets its old length back. Returns the first failure; after
    // one the note stays, so the next holder of the lock finishes the undo.
    Status undo();
    // The whole change is in the file (the new record written, the file
    // cut): the note goes, and the change is done. When the note cannot be
    // cleared the change is undone (here, or by the next opener) and the
    // failure returned: the caller reports the change as failed.
    Status finish();

private:
    Status note(const ShiftNote& n);
    Status restore();
    // Moves `bytes` from `from` to `to` (record slots apart by one), marked.
    Status move(int64_t from, int64_t to, int64_t bytes, int64_t& done);

    File& file_;
    int32_t length_;
    ShiftJournal journal_;
    bool noted_ = false;   // the note is in the file
    bool broken_ = false;  // an undo failed: the note stays
};

// The header of a file whose records are about to move, checked first: its
// record length `Satzlaenge` at least the header's own (as DB_Open demands)
// and, when `expected` is not 0, equal to it (else 59: records of another
// length would be moved out of their slots); its `LetzterSatz` no further
// than the records the file holds, a short last one included (else 62: a
// damaged count would have the shift write up to gigabytes), and, when
// `first` (the first data record) is given, not inside the header area
// while the file holds records past it (else 62 too: the next record would
// go over the first stored one). Nothing has been written when it raises.
struct ShiftableHeader {
    int32_t length = 0;
    int32_t last = 0;
};
ShiftableHeader checkShiftable(File& file, int32_t expected, const std::string& routine, int32_t first = 0);

// The last counted record of a keyed file (records kept in the order of
// `key`) whose key field is all NUL (records/keyless_records.h): what a
// power cut leaves where the file's length and count reached the disk
// before the appended record's page. Kept last, the address and bill
// cursors tell of it at every open; a further append would bury it among
// the records, where only a search or walk that meets it tells. So every change placed by key
// (insert, new key, removal) raises 62 (the file and the record named)
// before anything moves, until the file is put right. Costs one read of
// the key, none when `last` lies below `first` (no data record).
void refuseKeylessTail(File& file, int32_t length, const Field& key, int32_t first, int32_t last,
                       const std::string& routine);
// The refusal of a change where the last record `last` of `file` holds
// such a key (records/keyless_records.h).
[[noreturn]] void raiseKeylessTail(const File& file, int32_t last, const std::string& routine);

// `LetzterSatz` of the header read or written through an open file.
int32_t readLastRecord(File& file, const std::string& routine);
void writeLastRecord(File& file, int32_t last, const std::string& routine);
// The same write reporting its failure, for a shift that undoes itself.
Status storeLastRecord(File& file, int32_t last);

// Removes record `position` (at most `last`, checked by checkShiftable) of a
// file whose whole-file lock the caller holds: the records after it move
// down, the header's count goes down and the file is cut after the new last
// record. Returns the new count.
int32_t removeRecordHeld(File& file, int32_t length, int32_t position, int32_t last, const std::string& routine);

// The file a shift opens for itself on a file number of its own, shared
// with every other opener, and closed when the scope ends. Its failures
// raise at once: a shift has no error trap and asks nobody.
class OwnFile {
public:
    OwnFile(const std::string& path, const std::string& routine);
    OwnFile(const OwnFile&) = delete;
    OwnFile& operator=(const OwnFile&) = delete;
    ~OwnFile();

    File& file() const { return *file_; }
    // The first data record of the file's kind (the extension table).
    int32_t firstRecord() const { return first_; }
    // The record length of the file's kind (the extension table).
    int32_t kindLength() const { return kindLength_; }
    // `LetzterSatz` written.
    void setLastRecord(int32_t last) const;

private:
    std::string routine_;
    int16_t nr_ = 0;
    File* file_ = nullptr;
    int32_t first_ = 0;
    int32_t kindLength_ = 0;
};

}  // namespace bau
