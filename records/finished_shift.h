#pragma once
// How the callers of a record shift end it: a change is reported done only
// once its note is cleared, and one that fails after its shift is moved
// back before the failure goes on.

#include "records/record_shift.h"

#include <string>

namespace bau {

// Undoes `shift` and raises `failure`. The change is reported failed either
// way: an undo that fails too keeps the note, and the next holder of the
// lock undoes the rest.
[[noreturn]] void undoAndRaise(RecordShift& shift, const Status& failure, const std::string& routine);
// Clears the note of a shift whose whole change is in the file; when that
// fails, the change is undone and the failure raised.
void finishOrUndo(RecordShift& shift, const std::string& routine);
// A file grown by a change that then failed gets its old length back, so
// that the file is byte for byte as before; a cut that fails is left to
// the report of the first failure (the bytes past the count are no record).
void cutBackTo(File& file, int64_t sizeBefore);

}  // namespace bau
