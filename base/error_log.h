#pragma once
// The error log `Fehlerprotokoll`: one text line per report, in the file
// named like the server's own file with ".LOG", beside that file.
//
// Invariants
// - Every append with its cut happens under one exclusive lock, so appends
//   of several processes neither mix nor get lost. The lock lies on the lock
//   file beside the log (its name and ".LCK"), which is never replaced; the
//   log is opened only once the lock is held, so a writer always appends to
//   the file that has the log's name.
// - A log longer than kErrorLogLimit after an append is cut to its last
//   kErrorLogLimit bytes: the kept bytes go to a new side file (the log's
//   name, "~" and a tag nobody can guess; see platform/fs/temporary_names.h),
//   which then takes the log's place in one step. The log is never missing,
//   never half written; only its first line may begin in the middle of a
//   line. Readers take the lock shared and see a whole log.
// - The folder is shared: a link in the place of the log or its lock file
//   is refused (a log beside the server then moves to the home folder),
//   never written through.
// - Nothing here reports or throws: a line that cannot be written is lost,
//   a cut that fails is tried again after the next append.

#include "base/basic_types.h"
#include "core/status.h"

#include <cstdint>
#include <string>

namespace bau {

inline constexpr int64_t kErrorLogLimit = 102400;

// Where the log lives: beside the server's own file when it can be written
// there (the empty log is then created when missing), else, when that
// folder refuses writers, is missing, holds "?" or "*" or Windows-1252
// cannot spell it, in the server's home folder (BAUSERVER_HOME) under the
// same name. A server file name with "?" or "*", or a character
// Windows-1252 cannot spell, logs to the home under that name with "_" for
// each ("demoł" to "demo_.LOG"), told once there. "" (no log) when the
// home has no name the server can use either.
std::string errorLogPath();

// The log line of a report at the date value `when`, ended by CR LF: the
// date and the time as the locale writes them, the number, the source and
// the description (these two only when not empty).
std::string errorLogLine(Long nr, const std::string& modul, const std::string& beschreibung, double when);

// Appends the line of a report made now and cuts the log when it has grown
// past the limit.
void appendToErrorLog(Long nr, const std::string& modul, const std::string& beschreibung);

// The whole log as text (one character per byte); "" when there is none.
// A log that exists but cannot be read is an error.
Status readErrorLog(std::string& text);

}  // namespace bau
