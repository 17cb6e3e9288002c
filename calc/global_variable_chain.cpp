// The global variables of a project in its files: the chain "V" of ".PK7"
// and its head in ".PLV" record 4.

#include "calc/global_variables.h"

#include "base/variant.h"
#include "platform/textservice/textdienst.h"
#include "platform/utility/number_images.h"
#include "records/field_access.h"
#include "records/follow_chain.h"

namespace bau {

namespace {

// ".PLV" record 4: the head of the chain and the mark of a copy.
constexpr int32_t kSatz = 4;
constexpr int16_t kSatzLaenge = 384;
constexpr int16_t kKopfStart = 301;
constexpr int16_t kKopfBreite = 4;

// A chunk: the line (1-40), the value (41-48), NUL filler up to 117.
constexpr int16_t kChunkLaenge = 117;
constexpr std::size_t kTextBreite = 40;
constexpr std::size_t kWertStart = 40;
const std::string kFolgeart = "V";

// The predefined row "&LvMg": its value is 0 and nothing gives it another.
GlobVarZeile vordefinierteZeile() {
    GlobVarZeile z;
    z.text.assign("&LvMg=0 ;" + textdienst().GetText(28405));
    return z;
}

}  // namespace

void GlobVarLesen(const Kanal& plv, const Kanal& pk7, int32_t& pk7Anz, std::vector<GlobVarZeile>& zeilen) {
    zeilen.assign(1, vordefinierteZeile());
    std::vector<int32_t>& bloecke = globVarTabelle().bloecke;
    const Variant kopf = DB_GetFeldBinaer(plv, kSatz, kSatzLaenge, kKopfStart, kKopfBreite);
    bloecke.assign(2, 0);
    bloecke[1] = kopf.isString() ? util::CVL(kopf.toString()) : 0;
    // The chunk array's size is the capacity: the user rows a table holds.
    std::vector<std::string> daten(std::size_t(kMaxGlobVarZeilen - kVordefinierteZeilen) + 1);
    std::string unbenutzt;
    Kanal kanal = pk7;
    int16_t n = 0;
    if (bloecke[1] > 1)
        DB_Folgedaten(folgemodus::kLesen, unbenutzt, kChunkLaenge, kFolgeart, "", kanal, pk7Anz, daten, bloecke, n);
    for (int16_t k = 1; k <= n; ++k) {
        GlobVarZeile z;
        const std::string& chunk = daten[std::size_t(k)];
        z.text.assign(std::string_view(chunk).substr(0, kTextBreite));
        z.wert = util::CVD(std::string_view(chunk).substr(std::min(chunk.size(), kWertStart)));
        zeilen.push_back(z);
    }
}

void GlobVarSchreiben(const Kanal& plv, const Kanal& pk7, int32_t& pk7Anz,
                      const std::vector<GlobVarZeile>& zeilen) {
    std::vector<int32_t> bloecke = std::move(globVarTabelle().bloecke);
    globVarTabelle().bloecke.clear();
    if (bloecke.size() < 2) bloecke.assign(2, 0);
    std::vector<std::string> daten(1);
    for (std::size_t i = kVordefinierteZeilen; i < zeilen.size(); ++i) {
        std::string chunk = std::string(kTextBreite, ' ') + std::string(kChunkLaenge - kTextBreite, '\0');
        chunk.replace(0, kTextBreite, zeilen[i].text.view());
        chunk.replace(kWertStart, 8, util::MKD(zeilen[i].wert));
        daten.push_back(std::move(chunk));
    }
    const auto n = static_cast<int16_t>(daten.size() - 1);
    if (n == 0) {
        bloecke[1] = 0;
    } else {
        std::string unbenutzt;
        Kanal kanal = pk7;
        int16_t anzahl = n;
        const ChainResult r = DB_Folgedaten(folgemodus::kSchreiben, unbenutzt, kChunkLaenge, kFolgeart, "", kanal,
                                            pk7Anz, daten, bloecke, anzahl);
        // An abandoned write keeps the old chain: its head stays.
        if (r == ChainResult::Abandoned || r == ChainResult::TooLong) return;
    }
    DB_WriteByte(plv, kSatz, kSatzLaenge, kKopfStart, kKopfBreite, Variant(bloecke[1]));
}

}  // namespace bau
