#pragma once
// How the callers of a record shift end it: a change is reported done only
// once its note is cleared, and one that fails after its shift is moved
// back before the failure goes on.
//
// Every step after the shift that fails (the new record, the cut after a
// delete, the clearing of the note) undoes the shift before the first
// failure goes on; an undo the disk refuses too leaves the note for the next
// holder of the lock, which undoes the change (a delete included, from the
// record the side file keeps) and never completes it. A change that only
// grows the file (`DB_NewKey` past the last record, `DB_InsertRec` past the
// end) gives the file its old length back when its record or count is
// refused. So after a refused write the file is the old one or the new one,
// byte for byte, as reported. A clearing reported as failed that still
// reached the flag counts as done; a `RecordShift` that ends without
// `finish` (a later step raised) is undone then, and callers must report a
// failed `finish` as a failed change.
//
// Tests: the fault twin refusing or cutting short each write of `DB_NewKey`,
// `insertWholeRecord`, `DB_InsertRec` and `DB_DeleteRec` in turn
// (tests/keyed/refused_write_test.cpp), and child processes under a
// file-size limit at, past and below the file's size
// (tests/support/size_limit.h); kill loops and cut shifts in
// tests/keyed/cut_shift_test.cpp and tests/keyed/shift_note_test.cpp.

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
