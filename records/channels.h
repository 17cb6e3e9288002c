#pragma once
// Data files and channels.
//
// Invariants
// - A channel is the number 1 to 50 under which a data file is open, with one
//   entry per apartment in the channel table (`KanalTabelle`). Channel numbers
//   come from the apartment's pool of file numbers (lowest free first), which
//   every file user of the server shares; a number above 50 has no entry.
// - An entry never names a closed file: whatever closes a file number frees
//   its entry too.
// - Every open gives the entry a fresh serial. A holder keeps the `Kanal`
//   handle (number + serial) it got; after the channel was closed (by its
//   first opener or by `DB_CloseAll`) the handle is dead: every read or write
//   through it fails like one on a closed file (52) and can never reach the
//   file that a later open gave the same number.
// - Record modes (100-103) address record r as bytes (r - 1) * F .. r * F - 1
//   with F the entry's record length; byte modes (200-203) address byte
//   positions from 1.

#include "core/status.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace bau {

class File;

// Access modes of DB_Open.
namespace access {
inline constexpr int16_t kRecordsShared = 100;        // records, shared (read-only when not writable)
inline constexpr int16_t kRecordsShared2 = 101;       // the same
inline constexpr int16_t kRecordsReadOnly = 102;       // records, read-only, shared
inline constexpr int16_t kRecordsDenyWrite = 103;       // records, others may read but not write
inline constexpr int16_t kBytesShared = 200;
inline constexpr int16_t kBytesShared2 = 201;
inline constexpr int16_t kBytesReadOnly = 202;
inline constexpr int16_t kBytesDenyWrite = 203;
}  // namespace access

// A holder's handle on an open channel. A default handle (number 0) is no
// channel; serial 0 never matches an open entry.
struct Kanal {
    int16_t nr = 0;
    uint64_t serial = 0;
    bool operator==(const Kanal&) const = default;
};

// --- The public routines of the record layer -------------------------------
// DB_Open asks the user through the input/output error dialog and returns
// channel 0 when it gives up. DB_Close, DB_KanalInfo, DB_PutAnz and
// DB_GetAnz raise AutomationError: 9 for a number above 50, else the
// platform's error of the read or write.

void DB_Open(std::string& Name, int16_t Accessmode, Kanal& kanal, int32_t& Anz, bool& KanWasOpen);
// A dead handle closes nothing (its number may hold another file by now).
void DB_Close(Kanal& kanal, bool KanWasOpen);
void DB_CloseAll();
// Fields of the entry of a channel number (Pfad with its 200-character padding).
void DB_KanalInfo(int16_t Kanal, std::string* Pfad = nullptr, int16_t* Satzlaenge = nullptr,
                  int16_t* Modus = nullptr, int16_t* ErsterDatensatz = nullptr,
                  int16_t* Formatwert = nullptr);
void DB_PutAnz(int32_t Anz, const Kanal& kanal);
void DB_GetAnz(int32_t& Anz, const Kanal& kanal, bool ViaProjekt = false, const std::string& Endung = "");
// Modus 2 closes the number directly and frees its entry; both modes leave
// `kanal` 0.
void DB_KillFile(int16_t Modus, const std::string& Pfad, Kanal& kanal);

// --- Access through a channel, for the record layer and its users ----------
// Every call checks the handle first (no channel, dead or closed: 52; number
// below 0 or above 50: 9) and returns the platform's error otherwise. Writes
// through a channel opened for reading fail with 75, as the platform's do.

// The live handle of an open channel number (for reports and tests).
Kanal channelFor(int16_t nr);

// Record r (63 below 1) of `length` bytes: in record modes at (r - 1) * F,
// in byte modes at byte position r, as the platform's Get and Put count
// (record 1 is the header in both). `length` 0 means F; in record modes a
// length above F is error 59. Reading past the end of the file yields NUL
// bytes for the missing part, as the platform's random-access read does.
Status readRecord(const Kanal& kanal, int32_t record, std::string& data, int length = 0);
Status writeRecord(const Kanal& kanal, int32_t record, std::string_view data);
// Writes `data` into record r from its byte `start` (1-based), leaving every
// other byte of the record as it is; the record is `length` bytes (0: F; in
// record modes at most F, else 59) and the data must lie inside it (else 5).
Status writeInRecord(const Kanal& kanal, int32_t record, int start, std::string_view data, int length = 0);
// Byte access from position 1 (both modes); reads are NUL-padded past the end.
Status readBytes(const Kanal& kanal, int64_t position, std::size_t count, std::string& data);
Status writeBytes(const Kanal& kanal, int64_t position, std::string_view data);
Status fileLength(const Kanal& kanal, int64_t& bytes);
Status truncateFile(const Kanal& kanal, int64_t bytes);
// Locks of `count` units from unit `record` (records of F bytes in record
// modes, bytes in byte modes; count 0 is one unit) or of the whole file
// (record 0, count 0). Exclusive on a writable channel, shared (others may
// still read) on a read-only one. A conflict is 70, for the caller to retry.
Status lockRange(const Kanal& kanal, int32_t record = 0, int32_t count = 0);
Status unlockRange(const Kanal& kanal, int32_t record = 0, int32_t count = 0);
// The open file of a live handle, or nullptr.
File* channelFile(const Kanal& kanal);

}  // namespace bau
