#pragma once
// Keyed files: data files whose data records stay sorted by a key field, so
// that a key is found by binary search and a new key goes in by opening a
// slot at its place (file kinds in records/file_kinds.h).
//
// Invariants
// - Keys compare byte by byte (case-sensitive) after padding with blanks to
//   the key width; `DB_NewKey` upper-cases its key first.
// - Every change of a keyed file's records -- the shift, the new record and
//   the new `LetzterSatz` -- happens under the whole-file lock of one
//   opener, taken before the count is read. `DB_NewKey` holds it on the
//   caller's channel from reading the count through the search to the header
//   update, so two users inserting at once never find the same slot; while
//   it is held, another user's read or write of the file fails with 70.
// - A record whose key field is all NUL holds no key: every search looks
//   past it and the user is told (records/keyless_records.h). As the last
//   counted record (an append a power cut cut short) it refuses every
//   change placed by key: new key, keyed insert, removal by key (62, the
//   file named). The record shifts by number do as asked whatever the last
//   record holds: their caller, not a key, places what they move.
// - A shift that fails part-way is moved back before the error goes on; the
//   lock is released and a channel of the routine's own is closed. These
//   routines have no error trap: every failure, a lock conflict included,
//   reaches the caller as an AutomationError (platform number, source the
//   routine's name).

#include "base/variant.h"
#include "records/channels.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace bau {

// `SchluesselTeile`: the parts of the one composite key (code 52: element 0
// the 43-character site, element 1 the 15-character trade). Null and Empty
// elements add nothing.
std::array<Variant, 15>& SchluesselTeile();
// Sets all 15 key parts to Null.
void DB_KeyTeileLeeren();

// Binary search from the kind's first data record to `Anz`. `Schluessel`
// comes back padded to the key width (code 52: match code, site and trade).
// Not found: `Position` is the record before which the key belongs, or
// `Anz` when that lies past `Anz` and `BisAnzPlusEins` is false. A record
// whose key is all NUL is looked past and told (records/keyless_records.h).
// Codes 1 to 4 and 102 read every probed record into the shared resource
// record.
void DB_SearchKey(std::string& Schluessel, int32_t Anz, int16_t DateiArt, const Kanal& kanal,
                  int32_t& Position, bool& Gefunden, bool BisAnzPlusEins);

// Inserts a new record with the key into the file open on `kanal` (a
// writable record channel of `Dateiname`). `Anz` is read afresh and comes
// back with the new count; `Ok` is false, with the message 18990 shown,
// when the key exists, and false without a word for a code that takes no
// inserts. A channel whose record length is not the kind's fails with 59.
void DB_NewKey(const std::string& Dateiname, std::string& Schluessel, int16_t DateiArt, const Kanal& kanal,
               int32_t& Anz, int32_t& Position, bool& Ok);

// DB_NewKey with the whole new record: `record` (cut or NUL-padded to the
// kind's length) goes in with the key written into its key field, as one
// change with the shift, so that a process killed at any moment leaves the
// record whole or absent -- never a record holding only its key.
void insertWholeRecord(std::string& Schluessel, std::string_view record, int16_t DateiArt, const Kanal& kanal,
                       int32_t& Anz, int32_t& Position, bool& Ok);

// Opens an empty slot at record `Position` (records `Position` to
// `LetzterSatz` move up one); past the end only raises `LetzterSatz` to
// `Position`. The slot keeps the bytes that were there.
void DB_InsertRec(const std::string& Dateiname, int32_t& Position, int16_t Satzlaenge);

// Removes record `Position` (the following records move down one) and cuts
// the file after the new last record. Past the end: `Position` becomes
// `LetzterSatz` and no record changes.
void DB_DeleteRec(const std::string& Dateiname, int32_t& Position);

// The record of the bill-of-quantities position `Positionsnummer` in
// `Projektpfad` + ".PLV", or 0; binary search when the file is sorted (the
// sort flag of the project header is -1), else the first equal number.
int32_t DB_FindPosNr(std::string& Positionsnummer, const std::string& Projektpfad, int16_t Modus,
                     int32_t& Anz);
// The same search through a channel the caller holds open on the bill (the
// project's own), up to `Anz`: no open or close of its own, and another
// user's lock reaches the caller as 70, for a retry.
int32_t DB_FindPosNr(std::string& Positionsnummer, const Kanal& kanal, int32_t& Anz);

}  // namespace bau
