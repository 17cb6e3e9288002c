#pragma once
// Fields read and written by their position in a record of an open file:
// header settings, chain heads, counters and single fields that no record
// layout of the caller describes. The caller names the record by number,
// its length (one of 128, 200, 220, 256, 384, 512, 520, 768; any other
// length reads Empty and writes nothing), the field's start (1-based) and
// width. Numbers are stored as the little-endian images of MKI/MKL/MKD.

#include "base/variant.h"
#include "records/channels.h"

#include <cstdint>

namespace bau {

// The field as a String without its trailing blanks; Empty for channel
// number below 1 or an unknown record length. A failing read raises
// AutomationError (59 for a record length above the channel's).
Variant DB_GetFeld(const Kanal& kanal, int32_t satzNr, int16_t satzlaenge, int16_t start, int16_t breite);
// The same read, returning the field's bytes as stored at their full width
// (fewer when the record ends first): the read for every field that holds a
// number image.
Variant DB_GetFeldBinaer(const Kanal& kanal, int32_t satzNr, int16_t satzlaenge, int16_t start, int16_t breite);

// The chain head stored in the field, checked against `anz`, the highest
// block in use of the side file the chain lives in. A head of 1 (the side
// file's header) or beyond the last block is set to 0 in the file and the
// user is told (message 19015 with `text`), and 0 is returned. Before it
// repairs, the count is read afresh from the side file's header through
// `seitenDatei` (when given): another user may have appended blocks since
// the caller read its count, and a head that points at one of them is sound.
// `blocklaenge` is not used.
int32_t DB_GetFolgePtr(int32_t anz, const Kanal& kanal, int32_t satzNr, int16_t satzlaenge, int16_t start,
                       int16_t breite, int16_t blocklaenge, const Variant& text = Variant(),
                       const Kanal& seitenDatei = Kanal{});

// Writes the value's image into the field: Integer 2, Long 4, Double 8
// bytes, a String blank-padded or cut to the width, a Boolean as Integer -1
// or 0; at most the width, and nothing past the record. Only the field's own
// bytes are written, so a concurrent change to another field of the record
// survives. Any other type, or an unknown record length, writes nothing.
// A channel without write access (75) ends it silently; any other failure
// asks the user (Abbrechen, Wiederholen, Ignorieren). True only when the
// field was written.
bool DB_WriteByte(const Kanal& kanal, int32_t satzNr, int16_t satzlaenge, int16_t start, int16_t breite,
                  const Variant& wert);

}  // namespace bau
