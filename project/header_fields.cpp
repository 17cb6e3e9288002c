/*
 * Reads and writes single typed fields and unkeyed chunk chains through the record layer. A field
 * read first asks `kopfsatz` for a copy of the record held in memory and goes to the channel when
 * there is none; the numeric reads decode the raw bytes that `feldBytes` returns. The copies sit
 * in one state per apartment, which `KopfsaetzeEinmalLesen` switches on and off and
 * `feldSchreiben` prunes. The chain functions do not use the copies.
 */
#include "project/header_fields.h"

#include "base/strings.h"
#include "base/variant.h"
#include "core/apartment.h"
#include "platform/utility/number_images.h"
#include "records/field_access.h"

#include <map>

namespace bau {

namespace {

// A request that names another record length bypasses the copies.
constexpr int16_t kKopfsatzLaenge = 384;

// The header records read once while a `KopfsaetzeEinmalLesen` is alive.
struct GelieseneKopfsaetze {
    bool aktiv = false;
    Kanal kanal;
    std::map<int32_t, std::string> saetze;
};

PerApartment<GelieseneKopfsaetze> gKopfsaetze;

// The record's copy when one applies and could be read; else nullptr, and
// the field is read as always (which reports a failed read).
const std::string* kopfsatz(const Kanal& kanal, int32_t satz, int16_t satzlaenge) {
    GelieseneKopfsaetze& g = gKopfsaetze.get();
    // A channel that is not open must take the ordinary path, which defines what such a read
    // gives.
    if (!g.aktiv || kanal.nr < 1 || !(kanal == g.kanal) || satzlaenge != kKopfsatzLaenge) return nullptr;
    auto at = g.saetze.find(satz);
    if (at != g.saetze.end()) return &at->second;
    std::string bytes;
    // A failed read stores nothing, so the next field of this record tries again.
    if (!readRecord(kanal, satz, bytes, satzlaenge).ok()) return nullptr;
    // Map nodes do not move, so the pointer survives later insertions; it ends when the record is
    // erased or the map cleared.
    return &g.saetze.emplace(satz, std::move(bytes)).first->second;
}

// The bytes stay untrimmed because a number can end in a byte that looks like a blank: the integer
// 8192 is stored as 00 20 hex, and a trim would cut its high byte.
std::string feldBytes(const Kanal& kanal, int32_t satz, int16_t satzlaenge, Field f) {
    if (const std::string* s = kopfsatz(kanal, satz, satzlaenge)) return Mid(*s, f.pos, f.width);
    return DB_GetFeldBinaer(kanal, satz, satzlaenge, int16_t(f.pos), int16_t(f.width)).toString();
}

}  // namespace

// There is one state per apartment, so these objects must not overlap: a second one takes over the
// channel and empties the copies, and the first destructor ends the reuse for both.
KopfsaetzeEinmalLesen::KopfsaetzeEinmalLesen(const Kanal& kanal) {
    GelieseneKopfsaetze& g = gKopfsaetze.get();
    g.aktiv = true;
    g.kanal = kanal;
    g.saetze.clear();
}

KopfsaetzeEinmalLesen::~KopfsaetzeEinmalLesen() {
    GelieseneKopfsaetze& g = gKopfsaetze.get();
    g.aktiv = false;
    g.saetze.clear();
}

std::string feldText(const Kanal& kanal, int32_t satz, int16_t satzlaenge, Field f) {
    if (const std::string* s = kopfsatz(kanal, satz, satzlaenge)) return RTrim(Mid(*s, f.pos, f.width));
    return DB_GetFeld(kanal, satz, satzlaenge, int16_t(f.pos), int16_t(f.width)).toString();
}

int16_t feldInteger(const Kanal& kanal, int32_t satz, int16_t satzlaenge, Field f) {
    return util::CVI(feldBytes(kanal, satz, satzlaenge, f));
}

int32_t feldLong(const Kanal& kanal, int32_t satz, int16_t satzlaenge, Field f) {
    return util::CVL(feldBytes(kanal, satz, satzlaenge, f));
}

double feldDouble(const Kanal& kanal, int32_t satz, int16_t satzlaenge, Field f) {
    return util::CVD(feldBytes(kanal, satz, satzlaenge, f));
}

bool feldSchreiben(const Kanal& kanal, int32_t satz, int16_t satzlaenge, Field f, const Variant& wert) {
    // Dropped before the write and whatever its outcome, so the next read fetches the record
    // again.
    if (GelieseneKopfsaetze& g = gKopfsaetze.get(); g.aktiv && kanal == g.kanal) g.saetze.erase(satz);
    return DB_WriteByte(kanal, satz, satzlaenge, int16_t(f.pos), int16_t(f.width), wert);
}

void seitendateiOeffnen(std::string name, Kanal& kanal, int32_t& anz, bool& warOffen) {
    // The open takes neither chunk length nor key: each read and write names
    // its own.
    std::vector<std::string> keineDaten;
    std::vector<int32_t> keineBloecke;
    int16_t n = 0;
    (void)DB_Folgedaten(folgemodus::kOeffnen, name, 0, "", "", kanal, anz, keineDaten, keineBloecke, n, &warOffen);
}

std::vector<std::string> pk7KetteLesen(const Kanal& kanal, int32_t& anz, const std::string& art, int32_t kopf,
                                       int16_t kapazitaet, std::vector<int32_t>& bloecke) {
    // Both lists count from 1. A capacity of 20 gives 21 texts and 22 block entries, with the head
    // in entry 1.
    std::vector<std::string> daten(std::size_t(kapazitaet) + 1);
    bloecke.assign(std::size_t(kapazitaet) + 2, 0);
    bloecke[1] = kopf;
    int16_t n = 0;
    std::string keinName;
    Kanal k = kanal;
    (void)DB_Folgedaten(folgemodus::kLesen, keinName, kPK7ChunkLength, art, "", k, anz, daten, bloecke, n);
    // `n` now holds the number of chunks read: 3 chunks leave 4 elements, and 0 leaves only the
    // unused one.
    daten.resize(std::size_t(n) + 1);
    return daten;
}

ChainResult pk7KetteSchreiben(const Kanal& kanal, int32_t& anz, const std::string& art,
                              std::vector<std::string>& chunks, std::vector<int32_t>& bloecke) {
    // Element 0 is not a chunk. The empty case is split off because `size() - 1` would wrap round.
    int16_t n = int16_t(chunks.empty() ? 0 : chunks.size() - 1);
    std::string keinName;
    Kanal k = kanal;
    return DB_Folgedaten(folgemodus::kSchreiben, keinName, kPK7ChunkLength, art, "", k, anz, chunks, bloecke, n);
}

}  // namespace bau
