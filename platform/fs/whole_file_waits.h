#pragma once
// The whole-file lock [0, kWholeFile) that a reader of a whole file and a
// save written in place take for one piece of work, and the refusal a
// user hears when its wait runs out; and the record of this program's own
// holds of it, which the record layer's works (a sort, a channel's open,
// a copy and the repair before it, a shift) keep too.
//
// Rules
// - A reader takes it shared, a saver exclusive; either waits out the
//   other's hold for `wait`, at least share::kHoldWait (as File::lock
//   waits), cut as far as share::allowedWait says.
// - A wait that runs out (70) is refused in the user's words: the file
//   named, what holds it (another user, or this program itself at another
//   of its works: OFD locks name no holder, so this program's holds are
//   recorded), how long it waited, that nothing was read or saved, and to
//   try again shortly. Every other failure passes as it is.
// - The record is process-wide (apartments are threads of one program),
//   by device and inode (File::identity; a file without one is not
//   recorded), kept from the grant until `unlockWholeFile`. A forked child
//   starts with none: the holds it inherits stay its parent's.
// - Every whole-file hold of this program is taken here, by lockWholeFile
//   or holdWholeFile, and given back by unlockWholeFile before its File
//   closes: a hold taken past this record is blamed on another user, and a
//   record outliving its hold blames this program for another user's.

#include "core/status.h"
#include "platform/fs/file_system.h"

#include <chrono>

namespace bau {

// The whole-file lock of `file` for one piece of work: shared for a
// reader, exclusive for a saver (rules above).
Status lockWholeFile(File& file, LockKind kind, std::chrono::milliseconds wait);
// The same lock for another work of this program (the record layer's),
// recorded alike; its failures pass as File::lock's, for the work to
// report in its own way. `wait` as File::lock's.
Status holdWholeFile(File& file, LockKind kind, std::chrono::milliseconds wait = {});
// One attempt at it, waiting for nobody: `acquired` when it was free.
Status tryHoldWholeFile(File& file, LockKind kind, bool& acquired);
// Gives it back and ends its record, also where the file's unlock fails,
// which is tried once more: a lock left behind stops every later change
// of the file (the close drops it then). False when it was not given back.
// Every granted lock is given back here.
bool unlockWholeFile(File& file);

}  // namespace bau
