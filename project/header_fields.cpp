#include "project/header_fields.h"

#include "base/variant.h"
#include "platform/utility/number_images.h"
#include "records/field_access.h"

namespace bau {

namespace {

std::string feldBytes(const Kanal& kanal, int32_t satz, int16_t satzlaenge, Field f) {
    return DB_GetFeldBinaer(kanal, satz, satzlaenge, int16_t(f.pos), int16_t(f.width)).toString();
}

}  // namespace

std::string feldText(const Kanal& kanal, int32_t satz, int16_t satzlaenge, Field f) {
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
    std::vector<std::string> daten(std::size_t(kapazitaet) + 1);
    bloecke.assign(std::size_t(kapazitaet) + 2, 0);
    bloecke[1] = kopf;
    int16_t n = 0;
    std::string keinName;
    Kanal k = kanal;
    (void)DB_Folgedaten(folgemodus::kLesen, keinName, kPK7ChunkLength, art, "", k, anz, daten, bloecke, n);
    daten.resize(std::size_t(n) + 1);
    return daten;
}

ChainResult pk7KetteSchreiben(const Kanal& kanal, int32_t& anz, const std::string& art,
                              std::vector<std::string>& chunks, std::vector<int32_t>& bloecke) {
    int16_t n = int16_t(chunks.empty() ? 0 : chunks.size() - 1);
    std::string keinName;
    Kanal k = kanal;
    return DB_Folgedaten(folgemodus::kSchreiben, keinName, kPK7ChunkLength, art, "", k, anz, chunks, bloecke, n);
}

}  // namespace bau
