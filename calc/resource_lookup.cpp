// Finding the resource of a line: the quantity list's record number, the
// project file by key, the master file; and the take-over of a master
// resource into the project.

#include "base/rounding.h"
#include "calc/composites.h"
#include "calc/k7_state.h"
#include "calc/resource_line_steps.h"
#include "calc/resource_lines.h"
#include "calc/resource_quantity_list.h"
#include "records/by_key.h"
#include "records/keyed_file.h"
#include "records/record_shift.h"
#include "records/record_window.h"
#include "layouts/resource_layout.h"

#include <array>
#include <optional>
#include <string_view>

namespace bau::bmzeile {

namespace {

namespace S = layout::BMSatz;

constexpr int16_t kStammOhneUebernahme = 8;

bool haelt(const Record& satz, const std::string& nr) { return satz.text(S::Nr) == nr; }

// Searches `nr` by key in the file on `datei`; true with the record in
// `satz` and its position in `pos` when found.
bool perSchluessel(const BMArt& art, const BMDatei& datei, int32_t anz, const std::string& nr, Record& satz,
                   int32_t& pos) {
    if (datei.kanal.nr < 1 || anz < 2) return false;
    std::string schluessel = nr;
    bool gefunden = false;
    DB_SearchKey(schluessel, anz, art.dateiArt, datei.kanal, pos, gefunden, false);
    if (!gefunden) return false;
    if (!haelt(satz, nr)) raiseIfFailed(readRecord(datei.kanal, pos, satz.bytes()), "BMZeileRechnen");
    return haelt(satz, nr);
}

// The project file's count as its header holds it now: another user may
// have inserted since the set was opened.
int32_t aktuelleAnzahl(BMDatei& datei) {
    if (datei.kanal.nr < 1) return 0;
    DB_GetAnz(datei.Anz, datei.kanal);
    return datei.Anz;
}

// The project record of `nr` from the run's one read of the project file of
// the kind (made at the first lookup); false when the file held none then.
bool ausAbbild(BMDatei& projekt, BMMengenListe& liste, const std::string& nr, Record& satz, int32_t& pos) {
    if (projekt.kanal.nr < 1) return false;
    std::optional<BMMengenListe::Abbild>& abbild = liste.projektAbbild;
    if (!abbild || abbild->kanal != projekt.kanal) {
        BMMengenListe::Abbild gelesen{projekt.kanal, {}};
        (void)scanRecords(projekt.kanal, S::kLength, S::kFirstDataRecord, aktuelleAnzahl(projekt), "BMZeileRechnen",
                          [&](int32_t r, std::string_view daten) {
                              gelesen.saetze.try_emplace(std::string(daten.substr(std::size_t(S::Nr.pos - 1),
                                                                                  std::size_t(S::Nr.width))),
                                                         r, std::string(daten));
                              return true;
                          });
        abbild = std::move(gelesen);
    }
    const auto it = abbild->saetze.find(nr);
    if (it == abbild->saetze.end()) return false;
    pos = it->second.first;
    satz.bytes() = it->second.second;
    return true;
}

void preiseRunden(char kind, Record& satz) {
    static constexpr std::array<Field, 4> kLohn{layout::BMLSatz::KoA1, layout::BMLSatz::KoA2,
                                                 layout::BMLSatz::KoA3, layout::BMLSatz::KoA4};
    static constexpr std::array<Field, 3> kMaterial{layout::BMMSatz::LiPr, layout::BMMSatz::Fra,
                                                    layout::BMMSatz::Man};
    static constexpr std::array<Field, 3> kGeraet{layout::BMGSatz::NeuWe, layout::BMGSatz::AV, layout::BMGSatz::Rep};
    const std::string d = std::to_string(BMPreisDezimalen());
    auto runden = [&](const auto& felder) {
        for (const Field& f : felder) satz.setDbl(f.pos, G_Runden(satz.dbl(f.pos), d));
    };
    if (kind == 'L') runden(kLohn);
    if (kind == 'M') runden(kMaterial);
    if (kind == 'G') runden(kGeraet);
}

}  // namespace

Fund suchen(const BMArt& art, const std::string& nr, int16_t aktion) {
    Fund fund;
    BMDateienZustand& z = bmDateien();
    BMDatei& projekt = z.*art.projekt;
    BMMengenListe& liste = BMMengenListeVon(art.letter);
    Record& satz = art.satz();
    if (satz.length() != std::size_t(S::kLength)) satz = Record(std::size_t(S::kLength), '\0');

    const int32_t k = liste.suchen(nr);
    int32_t pos = k > 0 ? liste.satzNr[std::size_t(k)] : 0;
    // A run reads each resource record once: the record its entry keeps.
    const bool imLauf = k7Rechenzustand().K7RechenlaufAktiv;
    if (imLauf && k > 0 && projekt.kanal.nr > 0 && !liste.gelesen[std::size_t(k)].empty()) {
        satz.bytes() = liste.gelesen[std::size_t(k)];
        Fund gemerkt;
        gemerkt.gefunden = true;
        gemerkt.eintrag = aktion == kStammOhneUebernahme ? 0 : k;
        return gemerkt;
    }
    bool imProjekt = false;
    if (pos > 0 && projekt.kanal.nr > 0) {
        raiseIfFailed(readRecord(projekt.kanal, pos, satz.bytes()), "BMZeileRechnen");
        imProjekt = haelt(satz, nr);
    }
    if (!imProjekt && imLauf) imProjekt = ausAbbild(projekt, liste, nr, satz, pos);
    if (!imProjekt) imProjekt = perSchluessel(art, projekt, aktuelleAnzahl(projekt), nr, satz, pos);
    if (!imProjekt) {
        BMDatei& stamm = z.*art.stamm;
        int32_t stammPos = 0;
        if (!perSchluessel(art, stamm, stamm.Anz, nr, satz, stammPos)) return fund;
        if (aktion == kStammOhneUebernahme) {
            fund.gefunden = true;
            fund.ausStamm = true;
            return fund;
        }
        pos = uebernehmen(art, nr, stammPos);
        if (pos < 1) return fund;
    }
    fund.gefunden = true;
    if (aktion == kStammOhneUebernahme) return fund;
    if (k == 0) {
        fund.eintrag = liste.anfuegen(nr, pos);
    } else {
        liste.satzNr[std::size_t(k)] = pos;
        fund.eintrag = k;
    }
    if (imLauf) liste.gelesen[std::size_t(fund.eintrag)] = satz.bytes();
    return fund;
}

int32_t uebernehmen(const BMArt& art, const std::string& nr, int32_t stammPos) {
    BMDateienZustand& z = bmDateien();
    BMDatei& projekt = z.*art.projekt;
    Record& satz = art.satz();
    if (projekt.kanal.nr < 1) return 0;

    std::string pfad;
    DB_KanalInfo(projekt.kanal.nr, &pfad);
    std::string schluessel = nr;
    int32_t pos = 0;
    bool ok = false;
    DB_NewKey(pfad, schluessel, art.dateiArt, projekt.kanal, projekt.Anz, pos, ok);
    if (!ok) {
        // Another user took it over (or entered it) since the search: that
        // record is the project's resource; nothing is written or shifted.
        int32_t gefunden = 0;
        return perSchluessel(art, projekt, aktuelleAnzahl(projekt), nr, satz, gefunden) ? gefunden : 0;
    }
    BMMengenListeVon(art.letter).verschieben(pos);

    raiseIfFailed(readRecord((z.*art.stamm).kanal, stammPos, satz.bytes()), "BMZeileRechnen");
    const std::string eigner = std::string(1, art.letter) + nr;
    for (const auto& [kette, feld] : {std::pair{"K", S::linesHead}, std::pair{"T", S::textHead},
                                      std::pair{"A", S::remarkHead}}) {
        int32_t kopf = satz.int32(feld.pos);
        BMFolgedatenKopieren(kopf, kette, eigner);
        satz.setInt32(feld.pos, kopf);
    }
    preiseRunden(art.letter, satz);
    satz.setText(S::Nr, schluessel);
    // By key: another user's insert since ours may have moved the new record.
    const ByKeyResult r = writeByKey(projekt.kanal, *keyPlaceOf(art.dateiArt), schluessel, pos, satz.bytes());
    return r.outcome == ByKey::Gone ? 0 : r.position;
}

}  // namespace bau::bmzeile
