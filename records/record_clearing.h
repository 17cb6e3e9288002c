#pragma once
// The clearing routines: one per record type, each putting a buffer into the
// empty state of its type, which is also what a new record of that type
// holds on disk. Texts become blanks, numbers 0, the filler that ends a
// record NUL characters; each routine's departures from that rule are in
// its plan (record_clearing.cpp, generic_clearing.cpp).
//
// Every routine takes a buffer of its record's length; a buffer of another
// length raises error 9 (source: the routine's name) and stays untouched.
// None reads or writes a file.

#include "layouts/k7_line.h"
#include "layouts/measurement_layout.h"
#include "core/record.h"

#include <cstdint>
#include <span>

namespace bau {

// Records of the subsystems' own layouts.
void LVSatzLeeren(Record& r);     // 384; NUL flags at 101-108
void ABBSatzLeeren(Record& r);    // 512; NUL at 403-502
void BMLSatzLeeren(Record& r);    // 220; "L", Zu1..Zu3 = -1
void BMMSatzLeeren(Record& r);    // 220; "M", Zu1..Zu3 = -1, NUL `RGTNr`
void BMGSatzLeeren(Record& r);    // 220; "G", Zu1..Zu3 = -1
void BMASatzLeeren(Record& r);    // 220; "A"
void PELSatzLeeren(Record& r);    // 128
void POKSatzLeeren(Record& r);    // 256
void SatzLeeren10(Record& r);     // `ABVSatz`, 128; blank kind letter, NUL `KzBits`
void ADRV3SatzLeeren(Record& r);  // 896
void ADRSatzLeeren(Record& r);    // 502

// One measurement row: blank texts, NUL in `Res97` and `Res109`, numbers 0.
void ABFSatzLeeren(ABFZeile& row);

// Line `index` of a line table: blank texts and zero numbers, but `BPr` and
// `BKo` keep their values. An index outside the table raises error 9.
void K7ZeileLeeren(std::span<K7Zeile> table, int index);

// Records of the file kinds that only the clients read and write.
void SatzLeeren40(Record& r);   // 512
void SatzLeeren60(Record& r);   // 768
void SatzLeeren111(Record& r);  // 128
void SatzLeeren130(Record& r);  // 512
void SatzLeeren140(Record& r);  // 256
void SatzLeeren141(Record& r);  // 640
void SatzLeeren150(Record& r);  // 256
void SatzLeeren160(Record& r);  // 512
void SatzLeeren170(Record& r);  // 128
void SatzLeeren180(Record& r);  // 1024
void SatzLeeren190(Record& r);  // 768; keeps 7-12 and every number
void SatzLeeren200(Record& r);  // 256

using ClearingRoutine = void (*)(Record&);

// The clearing routine of a file-kind code (`DateiArt`) as the keyed insert
// uses it: 1 and 102 labour, 2 material, 3 equipment, 4 fourth kind, 10
// measurement sheets, 20 offer register, 51 address master, 70 elements,
// the client kinds 40 to 200; the kinds 100, 101, 103 and 104 get a routine
// that leaves the record as it is. Any other code (among them 50, 52, 90,
// whose new records the keyed insert builds itself or refuses) gives nullptr.
ClearingRoutine clearingRoutineFor(int16_t kind);

// Clears r by the routine of the kind; false, and r untouched, for a kind
// without one.
bool clearRecordOfKind(int16_t kind, Record& r);

}  // namespace bau
