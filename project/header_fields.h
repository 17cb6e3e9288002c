#pragma once
// Single fields of header records and unkeyed chains of the calculation
// store, as the project's routines read and write them. Reads go through
// the record layer's field readers: a channel that is not open (number 0)
// reads as an empty text or 0; a dead channel fails (52). Writes go through
// `DB_WriteByte`, which writes only the field's bytes, so another user's
// change to another field of the same record survives.

#include "core/record.h"
#include "records/channels.h"
#include "records/follow_chain.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bau {

class Variant;

// A text field without its trailing blanks.
std::string feldText(const Kanal& kanal, int32_t satz, int16_t satzlaenge, Field f);
int16_t feldInteger(const Kanal& kanal, int32_t satz, int16_t satzlaenge, Field f);
int32_t feldLong(const Kanal& kanal, int32_t satz, int16_t satzlaenge, Field f);
double feldDouble(const Kanal& kanal, int32_t satz, int16_t satzlaenge, Field f);
bool feldSchreiben(const Kanal& kanal, int32_t satz, int16_t satzlaenge, Field f, const Variant& wert);

// While one is alive, the field reads above on `kanal` read each header
// record of 384 bytes once and take the fields from that copy; a field
// written through `feldSchreiben` drops its record's copy. Only for reads
// under a shared hold of the file (the project's values at its open), so
// that no other user can change a record meanwhile, and only where no
// other routine writes a field that is read again afterwards.
class KopfsaetzeEinmalLesen {
public:
    explicit KopfsaetzeEinmalLesen(const Kanal& kanal);
    ~KopfsaetzeEinmalLesen();
    KopfsaetzeEinmalLesen(const KopfsaetzeEinmalLesen&) = delete;
    KopfsaetzeEinmalLesen& operator=(const KopfsaetzeEinmalLesen&) = delete;
};

// An unkeyed chain of ".PK7" (chunk length 117): chunks 1..n of the chain
// at `kopf` (up to `kapazitaet`), element 0 unused; the block each came
// from in `bloecke` (head in element 1).
std::vector<std::string> pk7KetteLesen(const Kanal& kanal, int32_t& anz, const std::string& art, int32_t kopf,
                                       int16_t kapazitaet, std::vector<int32_t>& bloecke);
// Writes chunks 1..n as the chain into the blocks of `bloecke` (new blocks
// where it names none) and returns the result; the head is `bloecke[1]`.
ChainResult pk7KetteSchreiben(const Kanal& kanal, int32_t& anz, const std::string& art,
                              std::vector<std::string>& chunks, std::vector<int32_t>& bloecke);

inline constexpr int16_t kPK7ChunkLength = 117;

// Opens the side file `name` (block chains) shared, or hands out the
// channel the apartment holds on it already (`warOffen` then true). A
// channel of number 0 when the user gave the open up.
void seitendateiOeffnen(std::string name, Kanal& kanal, int32_t& anz, bool& warOffen);

// Whether a chain write left a head worth storing: not when the user
// abandoned it or the chain was refused as too long (the owner keeps its
// old head and so its old content).
inline bool kopfGilt(ChainResult r) { return r == ChainResult::Complete || r == ChainResult::Damaged; }

}  // namespace bau
