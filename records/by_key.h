#pragma once
// Records named by their key: the one way a holder of a remembered record
// reads, writes or deletes it while other users insert and delete in the
// same file.
//
// Invariants of the record layer
// - A record's identity is its key, never its number. Another user's insert
//   or delete shifts every record after it by one slot, so a number a
//   holder remembered is only a hint where to look first.
// - Every change of a shared file that depends on where a record lies -- a
//   search followed by a write, a delete, a shift -- happens under the
//   whole-file lock of one opener, taken before `LetzterSatz` is read and
//   held until the last byte of the change is written. Nobody else can read
//   or write the file meanwhile (they get 70 and may retry), so no record
//   moves between finding it and changing it.
// - The routines here find the record whose key field holds the key: first
//   at the remembered number, then (a record that moved) by a search. The
//   record they change is always one that holds the key; when none does,
//   the key is gone and nothing is written.
// - A keyed file (sorted by its key) is searched by halves; any other file
//   is scanned outward from the remembered number, so the nearest record
//   with the key is taken where keys repeat.
// - A keyed file whose change was cut short by a process that died may hold
//   one record twice, next to itself; a delete by key removes every
//   adjacent copy, a write by key rewrites the first and drops the others.
// - A write or delete refuses a file whose header is damaged (a record
//   length other than the channel's, a count beyond the records the file
//   holds) before it changes anything; a delete from a keyed file also one
//   whose last record's key is all NUL (records/keyed_file.h).
// - Failures reach the caller as an AutomationError (platform number,
//   source the routine's name), as from the keyed routines.

#include "core/record.h"
#include "records/channels.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bau {

// Where the key lies in the records of a file and how they are ordered.
struct KeyPlace {
    Field key;            // positions of the key in each record
    int32_t firstRecord;  // first data record (below it: the header area)
    bool sorted;          // records ordered by the key's bytes (a keyed file)
    int32_t recordLength = 0;  // the records' length where known (else 0): a channel of another is refused
};

// The place of a keyed file kind (records/file_kinds.h): sorted, from the
// kind's first data record, records of the kind's length. Nothing for an
// unknown code.
std::optional<KeyPlace> keyPlaceOf(int16_t DateiArt);

enum class ByKey {
    Found,  // the record was at the remembered number
    Moved,  // the record was found at another number (`position`)
    Gone,   // no record holds the key; nothing was written
};

struct ByKeyResult {
    ByKey outcome = ByKey::Gone;
    int32_t position = 0;  // the record's number when found (before a delete)
};

// The key as it stands in a record: blank-padded or cut to the field width.
std::string keyOfWidth(std::string_view key, const KeyPlace& place);

// Reads the record that holds `key` into `record` (the channel's record
// length; missing bytes at the end of the file read as NUL).
ByKeyResult readByKey(const Kanal& kanal, const KeyPlace& place, std::string_view key, int32_t remembered,
                      std::string& record);

// Writes `data` into the record that holds `key`, from its byte `start`
// (1-based; 1 and a whole record replace it). The data must lie inside the
// channel's record length (else 59).
ByKeyResult writeByKey(const Kanal& kanal, const KeyPlace& place, std::string_view key, int32_t remembered,
                       std::string_view data, int start = 1);

// Reads the record that holds `key`, lets `edit` change it and writes it
// back, all under one whole-file lock: fields the editor takes from the
// stored record (another user's last write) cannot change in between. The
// editor must keep the record's length and key (else 59, nothing written).
ByKeyResult updateByKey(const Kanal& kanal, const KeyPlace& place, std::string_view key, int32_t remembered,
                        const std::function<void(std::string& record)>& edit);

// Deletes the record that holds `key`: the following records move down,
// `LetzterSatz` goes down and the file is cut after the new last record.
ByKeyResult deleteByKey(const Kanal& kanal, const KeyPlace& place, std::string_view key, int32_t remembered);

// A change of some bytes of one record: `data` from byte `start` (1-based).
struct FieldWrite {
    int start;
    std::string data;
};

// Shows every record from the place's first record to `LetzterSatz` (read
// under the lock) to `visit`, in order, with its number; the field writes
// `visit` adds are written into that record. All of it under one whole-file
// lock: every record is seen as the last writer left it, and each one gets
// exactly the bytes of its own fields, so another user's change of any
// other field survives. A field write outside the record fails with 59
// (the writes made before it stay).
void writeFieldsOfEachRecord(
    const Kanal& kanal, const KeyPlace& place,
    const std::function<void(int32_t position, std::string_view record, std::vector<FieldWrite>& writes)>& visit);

// Runs a by-key change again while another user's insert or delete holds
// the file (70), for at most `limit`: such a lock lasts only as long as its
// records move. Any other failure, and a conflict that outlasts the limit,
// goes on to the caller.
ByKeyResult waitingForFile(const std::function<ByKeyResult()>& change,
                           std::chrono::milliseconds limit = std::chrono::milliseconds(2000));

// The reads that follow a change of this process (the cursor reloading the
// record it inserted, or the one after the record it deleted): the change
// has happened, so another user holding the file meanwhile (70) is waited
// out as above instead of being reported as the change's failure.
void readAfterChange(const std::function<void()>& read,
                     std::chrono::milliseconds limit = std::chrono::milliseconds(2000));

}  // namespace bau
