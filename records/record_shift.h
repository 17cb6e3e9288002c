#pragma once
// The machinery under the keyed routines: moving records of a file up or
// down by one slot in large pieces, with every move undone when a later
// step fails; the whole-file lock of a channel held for a scope; and the
// one way their failures leave the record layer, as an AutomationError.

#include "platform/fs/file_system.h"

#include <cstdint>
#include <string>

namespace bau {

// The piece in which records are moved: large, for the speed of a plain
// copy; a shift holds no more than one piece in memory.
inline constexpr int64_t kShiftPiece = int64_t{1} << 20;

// Raises the failure as the run-time error it stands for; a routine without
// an error trap passes it to its caller this way.
[[noreturn]] void raiseIoError(const Status& failure, const std::string& routine);
// Raises a failed status, does nothing for a good one.
void raiseIfFailed(const Status& s, const std::string& routine);

// One record shift of a file of records of length L (record r at byte
// (r - 1) * L). A shift that fails part-way moves back what it moved before
// it reports; `undo` reverses a shift that completed, when a later step of
// the same change fails.
class RecordShift {
public:
    RecordShift(File& file, int32_t recordLength) : file_(file), length_(recordLength) {}

    // Records `position` to `last` move up by one; record `position` keeps
    // its bytes. Nothing moves when `position` > `last`.
    Status openSlot(int32_t position, int32_t last);
    // Records `position` + 1 to `last` move down by one over record `position`,
    // whose bytes are kept for an undo.
    Status removeRecord(int32_t position, int32_t last);
    // Puts every record back where it was before the shift; a file the shift
    // made longer gets its old length back. Returns the first failure.
    Status undo();

private:
    Status move(int64_t from, int64_t to, int64_t length);
    // Moves the first `done` bytes of the move back and rewrites what the
    // move overwrote.
    Status restore(int64_t done);

    File& file_;
    int32_t length_;
    bool moved_ = false;
    int64_t from_ = 0, to_ = 0, bytes_ = 0;  // the completed move
    int64_t sizeBefore_ = -1;                // file length before an upward move
    std::string removed_;                    // the record a removal overwrote
    int64_t removedAt_ = 0;
};

// The whole-file lock of an open file for a scope: released when the scope
// ends, whatever way it ends. Exclusive on a file open for writing, shared
// (others may still read) on one open for reading.
class WholeFileLock {
public:
    explicit WholeFileLock(File& file) : file_(file) {}
    WholeFileLock(const WholeFileLock&) = delete;
    WholeFileLock& operator=(const WholeFileLock&) = delete;
    ~WholeFileLock() { release(); }

    Status take();
    void release();

private:
    File& file_;
    bool held_ = false;
};

// `LetzterSatz` of the header read or written through an open file.
int32_t readLastRecord(File& file, const std::string& routine);
void writeLastRecord(File& file, int32_t last, const std::string& routine);

// Removes record `position` (at most `last`) of a file whose whole-file lock
// the caller holds: the records after it move down, the header's count goes
// down and the file is cut after the new last record. A failure before the
// count is written moves the records back. Returns the new count.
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
    // `LetzterSatz` and `Satzlaenge` of the header, and `LetzterSatz` written.
    int32_t lastRecord() const;
    int16_t recordLength() const;
    void setLastRecord(int32_t last) const;

private:
    std::string routine_;
    int16_t nr_ = 0;
    File* file_ = nullptr;
    int32_t first_ = 0;
};

}  // namespace bau
