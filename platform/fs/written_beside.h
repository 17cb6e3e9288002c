#pragma once
// Files the server writes whole (a saved document, an export, a printed
// page) are written beside their target under a new name and put in its
// place only once complete: a writer that dies or fails half-way leaves the
// target as it was, and nobody ever finds it empty or cut.
//
// Rules
// - The new file is "<target>.neu<tag>" (an unguessable tag), made
//   exclusively and never through a link, and held open by its writer until
//   it is put in place. One that nobody holds is a dead writer's: it goes
//   with the next write to the same target.
// - The target is refused as an open for writing would refuse it: a link
//   in its place, a file with a second name or anything but a regular file
//   (75), a file another user holds against writing (70), one the user may
//   not write. Whatever is put under its name meanwhile is replaced, never
//   written through.
// - Putting in place is one rename: a reader holding the old file keeps
//   reading the old file.

#include "core/status.h"
#include "platform/fs/file_system.h"

#include <string>
#include <string_view>

namespace bau {

inline constexpr std::string_view kBesideMarker = ".neu";

// How the new file is opened: read-write, created only new, not through a link.
OpenMode besideMode();

// Checks the target as above and names a new file (not yet made) beside it.
// A writer that replaces whatever has the name (a file deleted before it is
// written) checks nothing: what lies there is replaced, never written
// through.
Status prepareBeside(const std::string& target, std::string& name, bool replacesAnything = false);

// Once the new file is made (and held): removes what dead writers of the
// same target left beside it.
void removeDeadBeside(const File& made);

// Puts the new file, closed by now, in the target's place. On failure it is
// removed and the target stays as it was.
Status putInPlace(const std::string& name, const std::string& target);

// The bytes as the target's new content, through the steps above.
Status writeBeside(const std::string& target, std::string_view bytes);

}  // namespace bau
