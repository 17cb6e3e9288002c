// The cost rule of each resource kind: which unit amounts become the line's
// cost shares, what else the line receives, the quantity it adds to its
// resource and what it books while the calculation run is active.

#include "base/device_kinds.h"
#include "base/numbers.h"
#include "calc/k7_state.h"
#include "calc/resource_line_steps.h"
#include "calc/resource_lines.h"
#include "calc/resource_quantity_list.h"
#include "calc/run_state.h"
#include "project/project_state.h"
#include "layouts/resource_layout.h"

#include <array>
#include <cmath>

namespace bau::bmzeile {

namespace {

namespace Z = layout::BMZuschlaege;
namespace L = layout::BMLSatz;
namespace M = layout::BMMSatz;
namespace G = layout::BMGSatz;

// BMZeileRechnen's own KALKZeilenErg test: the line cursor evaluates a line.
constexpr double kCursorSchwelle = 0.000000005;

// The project surcharge of an index; an index outside the table adds none.
double zuschlag(const ProjektWerte& w, int16_t index) {
    if (index < 0 || index > 99) return 0;
    return w.ZuschlagTabelle[std::size_t(index)].ZS_Wert;
}

// The cost column of a cost share; a column outside 0 to 4 counts as 0.
std::size_t spalte(const ProjektWerte& w, int anteil) {
    const int16_t s = w.KostenartSpalte[std::size_t(anteil)];
    return s >= 0 && s <= 4 ? std::size_t(s) : 0;
}

// The device kind of an equipment record: 0 to 99, -1 when its text names
// no kind of the table.
int geraeteArt(Record& satz) {
    const std::string art = GerArtLesen(satz);
    if (art.find_first_not_of(' ') == std::string::npos) return 0;
    const double k = Val(art);
    return k >= 0 && k <= 99 ? int(k) : -1;
}

const GeraeteFaktor& faktorVon(int art) {
    static const GeraeteFaktor kKeiner{" ", std::string(40, ' '), 0, 0, 0, 0};
    if (art < 0) return kKeiner;
    return projektZustand().werte.GeraeteFaktorTabelle[std::size_t(art)];
}

void lohn(K7Zeile& zeile, double F, const Record& satz, int32_t eintrag) {
    const double E = zeile.Erg;
    const std::array<Anteil, 4> a{{{0, satz.dbl(L::KoA1.pos)}, {1, satz.dbl(L::KoA2.pos)},
                                   {2, satz.dbl(L::KoA3.pos)}, {3, satz.dbl(L::KoA4.pos)}}};
    kostenAnteile(zeile, F, satz, a.data(), int(a.size()));
    const bool produktiv = satz.int16(L::Prod.pos) == 1;
    if (produktiv) zeile.PrHr += E * F;
    const double pmf = bmRechenZustand().PosMengenFaktor;
    mengeAddieren(eintrag, 'L', E * F * pmf);
    if (!rechenlaufZustand().CORechenlauf) return;
    if (produktiv) coStundenBuchen(k7Rechenzustand().COBASNr, E * F * pmf);
    coKostenBuchen(satz.int16(Z::KoA.pos), (a[0].betrag + a[1].betrag + a[2].betrag + a[3].betrag) * F * E * pmf);
}

void material(K7Zeile& zeile, double F, const Record& satz, std::string& meldung, int32_t eintrag) {
    const double E = zeile.Erg;
    const double W = 1 + satz.int16(M::Verl.pos) / 10000.0;
    // In 32 bits: a discount below -22767 would overflow the 16-bit difference.
    const int32_t netto = 10000 - int32_t(satz.int16(M::Rab.pos));
    const double P = satz.dbl(M::LiPr.pos) * netto / 10000.0 * W;
    const double Q = satz.dbl(M::Fra.pos) * W;
    const double H = satz.dbl(M::Man.pos) * W;
    const std::array<Anteil, 3> a{{{4, P}, {5, Q}, {6, H}}};
    kostenAnteile(zeile, F, satz, a.data(), int(a.size()));
    const int16_t koa = satz.int16(Z::KoA.pos);

    const double laz = satz.dbl(M::LaZ.pos);
    if (std::fabs(laz) > 0.00001) {
        // The loading labour: the project's loading-wage resource for the
        // loading hours, costed into this line.
        const K7Zeile gemerkt = zeile;
        zeile.BNr.assign("L" + projektZustand().werte.Ladelohn);
        zeile.Erg = E * F * laz;
        int16_t aktion = 1;
        BMZeileRechnen('L', aktion, zeile, 1.0, meldung);
        zeile.BNr = gemerkt.BNr;
        zeile.Erg = gemerkt.Erg;
        zeile.Ans = gemerkt.Ans;
        zeile.Txt = gemerkt.Txt;
        zeile.EH = gemerkt.EH;
    }
    const double pmf = bmRechenZustand().PosMengenFaktor;
    mengeAddieren(eintrag, 'M', E * F * pmf);
    if (rechenlaufZustand().CORechenlauf) coKostenBuchen(koa, (P + Q + H) * F * E * pmf);
}

void geraet(K7Zeile& zeile, double F, Record& satz, int32_t eintrag) {
    const double E = zeile.Erg;
    const GeraeteFaktor& gf = faktorVon(geraeteArt(satz));
    double RW = 0, RM = 0, V = 0;
    if (gf.GF_VorHr > 0) {
        RW = satz.dbl(G::Rep.pos) * gf.GF_RepLohn / 100 / gf.GF_VorHr;
        RM = satz.dbl(G::Rep.pos) * gf.GF_RepMat / 100 / gf.GF_VorHr;
        V = satz.dbl(G::AV.pos) * gf.GF_AuV / 100 / gf.GF_VorHr;
    }
    const std::array<Anteil, 3> a{{{7, RW}, {8, RM}, {9, V}}};
    kostenAnteile(zeile, F, satz, a.data(), int(a.size()));
    const double pmf = bmRechenZustand().PosMengenFaktor;
    // Counted in provision periods; a kind without one (0 hours, the state
    // of an unset kind) adds no quantity instead of dividing by zero.
    mengeAddieren(eintrag, 'G', gf.GF_VorHr > 0 ? E * F * pmf / gf.GF_VorHr : 0.0);
    if (!rechenlaufZustand().CORechenlauf) return;
    const int16_t koa = satz.int16(Z::KoA.pos);
    if (koa > 0 && satz.int16(G::KoAL.pos) == 0 && satz.int16(G::KoAM.pos) == 0) {
        satz.setInt16(G::KoAL.pos, koa);
        satz.setInt16(G::KoAM.pos, koa);
    }
    coKostenBuchen(koa, V * F * E * pmf);
    coKostenBuchen(satz.int16(G::KoAL.pos), RW * F * E * pmf);
    coKostenBuchen(satz.int16(G::KoAM.pos), RM * F * E * pmf);
}

}  // namespace

void kostenAnteile(K7Zeile& zeile, double faktor, const Record& satz, const Anteil* anteile, int n) {
    const ProjektWerte& w = projektZustand().werte;
    const double E = zeile.Erg;
    double summe = 0;
    for (int i = 0; i < n; ++i) {
        zeile.Ko[spalte(w, anteile[i].spalteIndex)] += anteile[i].betrag * E * faktor;
        summe += anteile[i].betrag;
    }
    const double z = 1 + (zuschlag(w, satz.int16(Z::Zu1.pos)) + zuschlag(w, satz.int16(Z::Zu2.pos)) +
                          zuschlag(w, satz.int16(Z::Zu3.pos))) /
                             100;
    for (int i = 0; i < n; ++i) zeile.Pr[spalte(w, anteile[i].spalteIndex)] += anteile[i].betrag * z * E * faktor;
    if (std::fabs(k7Rechenzustand().KALKZeilenErg) > kCursorSchwelle) {
        zeile.BKo += summe * E * faktor;
        zeile.BPr += summe * z * E * faktor;
    }
}

void mengeAddieren(int32_t eintrag, char kind, double menge) {
    if (eintrag < 1) return;
    BMMengenListe& l = BMMengenListeVon(kind);
    if (bmRechenZustand().MengenZielWp)
        l.summeWp[std::size_t(eintrag)] += menge;
    else
        l.summe[std::size_t(eintrag)] += menge;
}

bool geraetMitKalkulation(Record& satz) { return faktorVon(geraeteArt(satz)).GF_Art == "L"; }

void kostenregel(const BMArt& art, K7Zeile& zeile, double faktor, std::string& meldung, int32_t eintrag) {
    Record& satz = art.satz();
    switch (art.letter) {
    case 'L': lohn(zeile, faktor, satz, eintrag); break;
    case 'M': material(zeile, faktor, satz, meldung, eintrag); break;
    case 'G': geraet(zeile, faktor, satz, eintrag); break;
    default: mengeAddieren(eintrag, art.letter, zeile.Erg * faktor * bmRechenZustand().PosMengenFaktor); break;
    }
}

}  // namespace bau::bmzeile
