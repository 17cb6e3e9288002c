#include "calc/composites.h"

#include "base/settings.h"
#include "calc/k7_evaluator.h"
#include "calc/k7_state.h"
#include "core/apartment.h"
#include "project/project_state.h"
#include "records/chain_packers.h"
#include "records/follow_chain.h"
#include "resources/resource_files.h"
#include "layouts/resource_layout.h"

#include <memory>
#include <vector>

namespace bau {

namespace {

// The sheets of the expansions in progress: one table per nesting level,
// kept for the next expansion at that level instead of building 501 lines
// each time. Expansions nest strictly, so they are taken and given back in
// stack order.
struct Blatt {
    std::vector<K7Zeile> zeilen = std::vector<K7Zeile>(kK7TableSize);
    std::vector<int32_t> bloecke = std::vector<int32_t>(kK7BlockListLast + 1, 0);
};

struct AufloesZustand {
    std::vector<std::unique_ptr<Blatt>> blaetter;
    std::size_t belegt = 0;
};

PerApartment<AufloesZustand> gZustand;

// Takes a sheet for one expansion and gives it back on every way out.
class BlattAusleihe {
public:
    BlattAusleihe() : z_(gZustand.get()) {
        if (z_.belegt == z_.blaetter.size()) z_.blaetter.push_back(std::make_unique<Blatt>());
        blatt_ = z_.blaetter[z_.belegt++].get();
        std::fill(blatt_->zeilen.begin(), blatt_->zeilen.end(), K7Zeile{});
        std::fill(blatt_->bloecke.begin(), blatt_->bloecke.end(), 0);
    }
    ~BlattAusleihe() { --z_.belegt; }
    BlattAusleihe(const BlattAusleihe&) = delete;
    BlattAusleihe& operator=(const BlattAusleihe&) = delete;
    Blatt& blatt() { return *blatt_; }

private:
    AufloesZustand& z_;
    Blatt* blatt_;
};

}  // namespace

void BMKalkulationAufloesen(int16_t& Aktion, const Kanal& kanal, int32_t Kopf, K7Zeile& Zeile,
                            std::string& Meldung) {
    int32_t anz = 0;
    DB_GetAnz(anz, kanal);
    BlattAusleihe ausleihe;
    Blatt& blatt = ausleihe.blatt();
    blatt.bloecke[1] = Kopf;
    int16_t n = 0;
    (void)DB_FolgeK7Zeilen(folgemodus::kLesen, "K", std::string(15, ' '), kanal, anz, blatt.zeilen,
                           blatt.bloecke, n);
    const int paCounter = projektZustand().werte.PaCounter;
    std::vector<K7Zeile>& z = blatt.zeilen;
    for (int b = 1; b <= n; ++b) {
        // One level deeper for this line; restored however its evaluation ends.
        TiefeHalten schritt(k7Rechenzustand().AufloesTiefe);
        if (schritt.jetzt() > kMaxAufloesTiefe) {
            Meldung = "AKT-OVER";
            return;
        }
        K7Zeile& l = z[std::size_t(b)];
        for (int c = 1; c <= paCounter; ++c) {
            l.Ko[std::size_t(c)] = 0;
            l.Pr[std::size_t(c)] = 0;
        }
        l.PrHr = 0;
        l.BPr = 0;
        l.BKo = 0;
        K7ZeileAuswerten(Aktion, false, z, int16_t(b), Zeile.Erg, Meldung);
    }
    const K7Zeile& summe = z[0];
    for (int c = 1; c <= paCounter; ++c) {
        Zeile.Ko[std::size_t(c)] += summe.Ko[std::size_t(c)];
        Zeile.Pr[std::size_t(c)] += summe.Pr[std::size_t(c)];
    }
    Zeile.PrHr += summe.PrHr;
    Zeile.BPr += summe.BPr;
    Zeile.BKo += summe.BKo;
}

void BMFolgedatenKopieren(int32_t& Kopf, const std::string& Art, const std::string& Schluessel) {
    if (Kopf < 1) return;
    BMDateienZustand& z = bmDateien();
    const int16_t chunk = int16_t(layout::kBMF.chunkLength);
    std::vector<std::string> daten(std::size_t(kMaxAnnouncedChunks) + 1);
    std::vector<int32_t> bloecke(daten.size() + 1, 0);
    bloecke[1] = Kopf;
    int16_t n = 0;
    if (z.StammBMF.kanal.nr > 0) {
        std::string stammPfad = einstellungen().glStmPf + z.StammDatenName + ".BMF";
        (void)DB_Folgedaten(folgemodus::kLesen, stammPfad, chunk, Art, Schluessel, z.StammBMF.kanal,
                            z.StammBMF.Anz, daten, bloecke, n);
    }
    // Nothing read: the head would name a block of the master's file.
    Kopf = 0;
    if (n < 1 || z.BMF.kanal.nr < 1) return;
    std::fill(bloecke.begin(), bloecke.begin() + n + 1, 0);
    std::string projektPfad = AktPrjPfad() + ".BMF";
    if (DB_Folgedaten(folgemodus::kSchreiben, projektPfad, chunk, Art, Schluessel, z.BMF.kanal, z.BMF.Anz, daten,
                      bloecke, n) == ChainResult::Complete)
        Kopf = bloecke[1];
}

}  // namespace bau
