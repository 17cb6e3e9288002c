// The legends of the price comparison lists: the fixed blocks of
// "Leg_PV_PROT", "Leg_PV_PROTZUS" and "Leg_PV_AbwAnaly", and the comparison
// heading of "Leg_PV" and "Leg_PVZus": one of five list kinds, for four of
// them one column per bidder, placed from the values the list's printing
// code leaves in `ListenLegendenWerte`. "Leg_PVZus" draws only the first
// row and the bidder names.

#include "base/legend_procedures.h"
#include "base/strings.h"
#include "legends/estimating_legends.h"
#include "legends/legend_literals.h"
#include "project/project_state.h"

#include <optional>

namespace bau {

namespace {

using namespace legenden;

enum Wert : int32_t { kText1245, kEP1, kEP2, kEP3, kEP4 };

LayoutValues werte(const PPLegendenCls& legende) {
    LayoutValues v;
    v.texts = {[&legende] { return legende.Text1245; }, [] { return epText(1); }, [] { return epText(2); },
               [] { return epText(3); }, [] { return epText(4); }};
    return v;
}

// All four component names, whatever the number of components.
void prot(PPLegendenCls& legende) {
    static const Layout l = {caption(0, L, T(45)),        caption(300, L, T(50)),       caption(1400, R, T(60)),
                             caption(1415, L, T(65)),     caption(1500, L, T(1250)),    lineFeed(),
                             caption(360, R, value(kEP1)), caption(640, R, value(kEP2)), caption(920, R, value(kEP3)),
                             caption(1200, R, value(kEP4)), caption(1500, R, T(80)),     caption(W, R, T(1330))};
    drawLayout(legende.PP(), l, werte(legende));
}

void protZus(PPLegendenCls& legende) {
    static const Layout l = {caption(0, L, T(1735)),    caption(70, L, T(470)),    caption(220, L, T(475)),
                             caption(1000, R, T(1740)), caption(1300, R, T(1745)), caption(1600, R, T(1750))};
    drawLayout(legende.PP(), l);
}

// Parameters 1 and 2 are tested for the number 1 (a Boolean True is -1):
// each adds a pair of captions, the second on its own line when both do.
void abwAnaly(PPLegendenCls& legende) {
    static const Layout kopf = {caption(0, L, T(45)),    caption(330, L, T(50)),
                                caption(1400, R, T(60)), caption(1415, L, T(65)),
                                caption(1580, L, value(kText1245)), lineFeed(),
                                caption(500, R, T(3015))};
    static const Layout mittel = {caption(1000, R, T(1715)), caption(W, R, T(3025))};
    static const Layout hoechst = {caption(1000, R, T(3020)), caption(W, R, T(3026))};
    static const Layout zeile = {lineFeed()};
    Paginor_4& pp = legende.PP();
    const auto& par = legende.zustand().LegendePar;
    const Variant eins(int16_t(1));
    drawLayout(pp, kopf, werte(legende));
    if (par[1] == eins) drawLayout(pp, mittel);
    if (par[1] == eins && par[2] == eins) drawLayout(pp, zeile);
    if (par[2] == eins) drawLayout(pp, hoechst);
}

struct Kopf {
    PPLegendenCls& legende;
    Paginor_4& pp;
    bool pv;       // "Leg_PV"; "Leg_PVZus" draws less
    int16_t art;   // `PVListenArt`
    int32_t th;    // one text line
    int32_t y0;    // top line of the bidder columns
    const Variant& par(std::size_t i) const { return legende.zustand().LegendePar[i]; }
};

// One column per bidder, right-aligned 10 units inside its right edge:
// the name (cut to the column in kinds 2 and 3) and, for "Leg_PV", two
// captions under it; then the captions of the third line.
void bieterSpalten(const Kopf& k) {
    const ListenLegendenWerte& g = listenLegendenWerte();
    std::optional<int32_t> y9;
    const int16_t anzahl = g.PVBieterAnzahl;
    for (int32_t i = 1; i <= anzahl; ++i) {
        const int16_t produkt = integer(i * int32_t(g.PVSpaltenBreite));
        const int32_t x = lng(int64_t(lng(int64_t(g.PVSpaltenStart) + produkt)) - 10);
        k.pp.SetPosition(k.y0, kAreaBody);
        k.pp.SetX(x);
        // The names end at 99: a greater count stops here, never reading past them.
        if (i >= int32_t(g.PVBieterName.size())) indexFehler();
        std::string name = RTrim(g.PVBieterName[std::size_t(i)]);
        if (k.art == 2) name = k.pp.FitText(name, 210);
        if (k.art == 3) name = k.pp.FitText(name, 190);
        beschriften(k.pp, x, name, R, true);
        if (!k.pv) continue;
        schritt(k.pp, caption(x, R, T(1325), brk));
        y9 = k.pp.GetPosition(kAreaBody);
        schritt(k.pp, caption(x, R, T(1935), brk));
    }
    // Without a column the captions stand where the columns would put them.
    auto dritteZeile = [&] { return y9 ? *y9 : lng(int64_t(k.y0) + lng(2 * int64_t(k.th))); };
    if (k.pv && legendeParGesetzt(k.par(3))) {
        k.pp.SetPosition(dritteZeile(), kAreaBody);
        if (k.art == 0) schritt(k.pp, caption(450, R, "Kosten"));
        if (k.art == 1) schritt(k.pp, caption(320, R, "Kosten"));
    }
    if (k.pv && (k.art == 0 || k.art == 1) && legendeParGesetzt(k.par(2))) {
        k.pp.SetPosition(dritteZeile(), kAreaBody);
        schritt(k.pp, caption(800, R, T(1940)));
    }
    k.pp.MoveDown(50);
}

const Layout& ersteZeile() {
    static const Layout l = {caption(0, L, T(45)), caption(250, L, T(50))};
    return l;
}

void art01(Kopf& k) {
    static const Layout zeile = {caption(380, R, T(60)), caption(400, L, T(65)), caption(480, L, T(1251))};
    static const Layout abw = {caption(800, R, T(1715))};
    drawLayout(k.pp, ersteZeile());
    if (k.pv) {
        k.pp.SetPosition(lng(int64_t(k.y0) + k.th), kAreaBody);
        drawLayout(k.pp, zeile);
        if (legendeParGesetzt(k.par(1))) drawLayout(k.pp, abw);
    }
    bieterSpalten(k);
}

void art23(Kopf& k) {
    static const Layout zeile = {caption(1300, R, T(60)), caption(1350, L, T(65)), caption(1420, L, T(1251))};
    static const Layout abw = {caption(W, R, T(1715), brk)};
    static const Layout vorschub = {lineFeed()};
    drawLayout(k.pp, ersteZeile());
    if (k.pv) {
        drawLayout(k.pp, zeile);
        if (legendeParGesetzt(k.par(1))) drawLayout(k.pp, abw);
    }
    drawLayout(k.pp, vorschub);
    k.y0 = k.pp.GetPosition(kAreaBody);
    bieterSpalten(k);
}

// No bidder columns: one column per unit-price component, placed by their number.
void art4(Kopf& k) {
    static const Layout kopf = {caption(0, L, T(45)),    caption(250, L, T(50)), caption(1300, R, T(60)),
                                caption(1350, L, T(65)), caption(1420, L, T(1251))};
    static const Layout abw = {caption(W, R, T(1715))};
    static const Layout vorschub = {lineFeed()};
    static const Layout anfang = {caption(0, L, T(370)), caption(50, L, T(1720))};
    static const Layout drei = {caption(525, R, value(kEP1)), caption(775, R, value(kEP2)),
                                caption(1025, R, value(kEP3))};
    static const Layout vier = {caption(500, R, value(kEP1)), caption(700, R, value(kEP2)),
                                caption(900, R, value(kEP3)), caption(1100, R, value(kEP4))};
    static const Layout sonst = {caption(775, R, value(kEP1)), caption(1025, R, value(kEP2))};
    static const Layout ep1275 = {caption(1275, R, T(1325))};
    static const Layout ep1300 = {caption(1300, R, T(1325))};
    static const Layout ende = {caption(1525, R, T(1345)), caption(1675, R, T(1725)), caption(W, R, T(1730), brk)};
    if (k.pv) {
        drawLayout(k.pp, kopf);
        if (legendeParGesetzt(k.par(1))) drawLayout(k.pp, abw);
        drawLayout(k.pp, vorschub);
    }
    const int16_t n = projektZustand().werte.PaCounter;
    drawLayout(k.pp, anfang);
    drawLayout(k.pp, n == 3 ? drei : n == 4 ? vier : sonst, werte(k.legende));
    if (k.pv) drawLayout(k.pp, n == 4 ? ep1300 : ep1275);
    drawLayout(k.pp, ende);
    k.pp.MoveDown(20);
}

void vergleichsKopf(PPLegendenCls& legende, bool pv) {
    Paginor_4& pp = legende.PP();
    const int32_t th = CLng(pp.TextHeight(literal::kZeilenhoeheProbe));
    Kopf k{legende, pp, pv, 0, th, pp.GetPosition(kAreaBody)};
    k.art = listenLegendenWerte().PVListenArt;
    switch (k.art) {
        case 0:
        case 1: art01(k); break;
        case 2:
        case 3: art23(k); break;
        case 4: art4(k); break;
        default: break;
    }
}

[[maybe_unused]] const bool gEingetragen = [] {
    legendenProzedurEintragen(LegendenProzedur::PVLegendeDrucken, PVLegendeDrucken);
    return true;
}();

}  // namespace

void PVLegendeDrucken(PPLegendenCls& legende) {
    const std::string& name = legende.zustand().LegendeAktuell;
    if (name == "Leg_PV_PROT") prot(legende);
    if (name == "Leg_PV_PROTZUS") protZus(legende);
    if (name == "Leg_PV_AbwAnaly") abwAnaly(legende);
    if (name == "Leg_PV") vergleichsKopf(legende, true);
    if (name == "Leg_PVZus") vergleichsKopf(legende, false);
}

}  // namespace bau
