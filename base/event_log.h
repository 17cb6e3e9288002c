#pragma once
// The event log `Ereignisprotokoll`: a ring of 256-byte records in the file
// ".INT" beside the project's files (or beside the server for the
// server-wide log; in the home folder where Windows-1252 cannot spell the
// server's folder, and nowhere where it cannot spell the home either).
// Record 1 is the ring header, holding the number of the record written
// last; records 2 to N hold one event each, N being the machine's
// `MaxLogEntries` (default 2000, at least 1000).
//
// Invariants
// - The header's read, increment and write-back happen under an exclusive
//   lock on record 1, so writers of several processes never take the same
//   record; the lock is waited for a bounded time, then the event is lost.
// - A header that names no event record (0, negative: an empty or foreign
//   file) counts as "nothing written yet": the next event goes to record 2,
//   never onto the header.
// - The six text fields are enciphered with a 511-character key built at
//   run time from a seed setting; the key and the seed are never written to
//   any file or trace.
// - While no project has been opened in the apartment, the project's log is
//   the server-wide log.

#include "base/basic_types.h"
#include "core/record.h"

#include <cstdint>
#include <string>

namespace bau {

inline constexpr Long kMaxLogEntriesDefault = 2000;
inline constexpr Long kMaxLogEntriesMinimum = 1000;

// Writes one event; True (-1) when it was written, False (0) otherwise.
// `serverWide` 0 writes the project's log, any other value the server-wide
// log. A failure loses the event; in the suite's debug mode it is shown.
Integer LogEvent(Long nr, const std::string& origin, const std::string& detail, Integer serverWide);

// The file of the log.
std::string eventLogPath(bool serverWide);
// N: the number of the ring's last record.
Long eventLogSize();

// The seed of the event log's key: a setting of the apartment with a
// built-in default; an empty seed brings the default back.
void setEventLogKeySeed(std::string seed);
// The 511-character key of the text fields, built from the seed. Only for
// enciphering (and for tests that decipher): never write it anywhere.
std::string eventLogKey();

// The check value of a record's plain bytes (its check field counting as 0).
int32_t eventCheckValue(const Record& satz);

}  // namespace bau
