#pragma once
// The whole-file lock [0, kWholeFile) that a reader of a whole file and a
// save written in place take for one piece of work, and the refusal a
// user hears when its wait runs out.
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

#include "core/status.h"
#include "platform/fs/file_system.h"

#include <chrono>

namespace bau {

// The whole-file lock of `file` for one piece of work: shared for a
// reader, exclusive for a saver (rules above).
Status lockWholeFile(File& file, LockKind kind, std::chrono::milliseconds wait);
// Gives it back and ends its record, also where the file's unlock fails
// (the close drops the lock then). Every granted lock is given back here.
void unlockWholeFile(File& file);

}  // namespace bau
