// The five line stores of an apartment, `K7ZeilenLaden` and
// `K7ZeilenSpeichern`.

#include "calc/k7_store.h"

#include "calc/k7_evaluator.h"
#include "core/apartment.h"
#include "core/automation_error.h"
#include "core/status.h"
#include "project/project_state.h"
#include "records/chain_packers.h"
#include "resources/resource_files.h"

namespace bau {

namespace {

struct Speicher {
    K7Zeilen LV, BML, BMM, BMG, BMA;
    bool K7Gelesen = false;
    uint64_t lvGeneration = 0;
};

PerApartment<Speicher> gSpeicher;

// The side file a kind's chains lie in: ".BMF" for the resource kinds,
// ".PK7" for the positions; nullptr for any other kind.
struct Seitendatei {
    const Kanal* kanal = nullptr;
    int32_t* anzahl = nullptr;
};

Seitendatei seitendateiDer(std::string_view art) {
    if (art == "L" || art == "M" || art == "G" || art == "A") {
        BMDatei& bmf = bmDateien().BMF;
        return {&bmf.kanal, &bmf.Anz};
    }
    if (art == "LV") {
        ProjektZustand& p = projektZustand();
        return {&p.PK7Kan, &p.PK7Ind};
    }
    return {};
}

const K7Zeile kLeereZeile{};

// The owner key of a "K" chain is 15 characters wide in both files: the
// chunk's place in the block depends on it.
std::string eigentuemer(const std::string& schluessel) {
    std::string k = schluessel.substr(0, 15);
    k.resize(15, ' ');
    return k;
}

}  // namespace

void K7Zeilen::neu() {
    zeilen.assign(kK7TableSize, kLeereZeile);
    bloecke.assign(kK7BlockListLast + 1, 0);
    anzahl = 0;
    aktuell = 0;
}

K7Zeilen& LVK7Zeilen() { return gSpeicher->LV; }
K7Zeilen& BMLK7Zeilen() { return gSpeicher->BML; }
K7Zeilen& BMMK7Zeilen() { return gSpeicher->BMM; }
K7Zeilen& BMGK7Zeilen() { return gSpeicher->BMG; }
K7Zeilen& BMAK7Zeilen() { return gSpeicher->BMA; }

K7Zeilen& k7Speicher(char art) {
    switch (art) {
    case 'L': return BMLK7Zeilen();
    case 'M': return BMMK7Zeilen();
    case 'G': return BMGK7Zeilen();
    case 'A': return BMAK7Zeilen();
    default: throw AutomationError(err::kIllegalCall, "k7Speicher", errorText(err::kIllegalCall));
    }
}

bool& K7Gelesen() { return gSpeicher->K7Gelesen; }
uint64_t& lvK7Generation() { return gSpeicher->lvGeneration; }

ChainResult K7ZeilenLaden(int32_t Kopf, int16_t& Anzahl, std::vector<K7Zeile>& Tabelle,
                          std::vector<int32_t>& Bloecke, std::string_view Art, const std::string& Schluessel) {
    Tabelle.assign(kK7TableSize, kLeereZeile);
    Bloecke.assign(kK7BlockListLast + 1, 0);
    Anzahl = 0;
    if (Kopf < 2) return ChainResult::Complete;
    Bloecke[1] = Kopf;
    const Seitendatei datei = seitendateiDer(Art);
    if (!datei.kanal) return ChainResult::Complete;
    const ChainResult r =
        DB_FolgeK7Zeilen(folgemodus::kLesen, "K", eigentuemer(Schluessel), *datei.kanal, *datei.anzahl, Tabelle, Bloecke, Anzahl);
    const int n = k7Spalten();
    for (int i = 1; i <= Anzahl; ++i) {
        K7Zeile& z = Tabelle[std::size_t(i)];
        if (z.BNr.view() <= std::string_view("               ")) continue;
        z.PrHr = 0;
        for (int k = 0; k <= n; ++k) {
            z.Ko[std::size_t(k)] = 0;
            z.Pr[std::size_t(k)] = 0;
        }
        std::string meldung;
        K7ZeileAuswerten(1, true, Tabelle, i, 1.0, meldung);
    }
    return r;
}

ChainResult K7ZeilenSpeichern(int32_t& Kopf, int16_t Anzahl, std::vector<K7Zeile>& Tabelle,
                              std::vector<int32_t>& Bloecke, std::string_view Art, const std::string& Schluessel) {
    const Seitendatei datei = seitendateiDer(Art);
    if (!datei.kanal) return ChainResult::Complete;
    // The chain routine hands back whether a reference line was written in
    // the count: it gets a copy.
    int16_t n = Anzahl;
    const ChainResult r =
        DB_FolgeK7Zeilen(folgemodus::kSchreiben, "K", eigentuemer(Schluessel), *datei.kanal, *datei.anzahl, Tabelle, Bloecke, n);
    Kopf = Bloecke[1];
    return r;
}

}  // namespace bau
