// The four resource-line routines: the steps every kind shares, around the
// lookup (resource_lookup.cpp), the cost rule (cost_rules.cpp) and the
// composite expansion (composites.cpp).

#include "calc/resource_lines.h"

#include "calc/composites.h"
#include "calc/k7_evaluator.h"
#include "calc/k7_print_hook.h"
#include "calc/resource_line_steps.h"
#include "project/project_state.h"
#include "records/channels.h"
#include "layouts/resource_layout.h"

namespace bau {

namespace {

namespace S = layout::BMSatz;

constexpr int16_t kNurSuchen = 0;

// A text field of the resource record, read in place; a record too short
// for it raises 9 through `Record::text` as before.
std::string_view feld(const Record& satz, Field f) {
    const std::string& b = satz.bytes();
    if (f.pos >= 1 && std::size_t(f.pos - 1) + std::size_t(f.width) <= b.size())
        return std::string_view(b).substr(std::size_t(f.pos - 1), std::size_t(f.width));
    (void)satz.text(f);
    return {};
}
constexpr int16_t kDrucken = 2;

// The evaluator's rule for resource lines, for every apartment.
[[maybe_unused]] const bool gRegelGesetzt = [] {
    setBMZeileRechnenVorgabe([](char art, int16_t aktion, K7Zeile& zeile, double faktor, std::string& meldung) {
        BMZeileRechnen(art, aktion, zeile, faktor, meldung);
    });
    return true;
}();

}  // namespace

void BMZeileRechnen(char kind, int16_t& Aktion, K7Zeile& Zeile, double Faktor, std::string& Meldung) {
    const BMArt* art = bmArt(kind);
    if (art == nullptr) return;
    if (bmzeile::istPass(kind, Aktion)) {
        bmzeile::pass(*art, Aktion);
        return;
    }
    const std::string nr(Zeile.BNr.view().substr(1, 14));
    const bmzeile::Fund fund = bmzeile::suchen(*art, nr, Aktion);
    if (!fund.gefunden) {
        Meldung = std::string(1, kind) + nr;
        return;
    }
    Record& satz = art->satz();
    Zeile.EH.assign(feld(satz, S::EH));
    Zeile.Txt.assign(feld(satz, S::Bez));
    if (Aktion == kNurSuchen) return;

    // The sheet's head and whether it is expanded are taken before the cost
    // rule: the loading labour of a material may expand a labour sheet whose
    // lines read other resources into this kind's shared record.
    const BMDateienZustand& z = bmDateien();
    const Kanal bmf = fund.ausStamm ? z.StammBMF.kanal : z.BMF.kanal;
    const int32_t kopf = satz.int32(S::linesHead.pos);
    const bool erweitern = kopf > 1 && bmf.nr > 0 && (kind != 'G' || bmzeile::geraetMitKalkulation(satz));

    bmzeile::kostenregel(*art, Zeile, Faktor, Meldung, fund.eintrag);

    if (erweitern) {
        const int16_t gegeben = Aktion;
        if (Aktion == kDrucken) Aktion = 1;
        const K7Zeile gemerkt = Zeile;
        Zeile.Erg = Zeile.Erg * Faktor;
        BMKalkulationAufloesen(Aktion, bmf, kopf, Zeile, Meldung);
        Zeile.BNr = gemerkt.BNr;
        Zeile.Erg = gemerkt.Erg;
        Zeile.Ans = gemerkt.Ans;
        Zeile.Txt = gemerkt.Txt;
        Zeile.EH = gemerkt.EH;
        Aktion = gegeben;
    }
    // The print action: the line as a row of the printed sheet.
    if (Aktion == kDrucken) k7ZeileDruckenAufrufen(Zeile, Faktor);
}

int16_t BMPreisDezimalen() {
    const BMDatei& bml = bmDateien().BML;
    std::string kopf;
    if (bml.kanal.nr < 1 || !readRecord(bml.kanal, 1, kopf).ok()) return 2;
    const int16_t d = Record(kopf).int16(layout::BMLKopf::decimals.pos);
    return d >= 2 && d <= 4 ? d : 2;
}

void BMZeileRechnenL(int16_t& Aktion, K7Zeile& Zeile, double Faktor, std::string& Meldung) {
    BMZeileRechnen('L', Aktion, Zeile, Faktor, Meldung);
}
void BMZeileRechnenM(int16_t& Aktion, K7Zeile& Zeile, double Faktor, std::string& Meldung) {
    BMZeileRechnen('M', Aktion, Zeile, Faktor, Meldung);
}
void BMZeileRechnenG(int16_t& Aktion, K7Zeile& Zeile, double Faktor, std::string& Meldung) {
    BMZeileRechnen('G', Aktion, Zeile, Faktor, Meldung);
}
void BMZeileRechnenA(int16_t& Aktion, K7Zeile& Zeile, double Faktor, std::string& Meldung) {
    BMZeileRechnen('A', Aktion, Zeile, Faktor, Meldung);
}

}  // namespace bau
