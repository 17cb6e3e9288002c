// The legends of the goods-category lists ("Leg_WK_…"), the ABC analyses
// of resources and positions ("Leg_ABC_…") and the joint-venture list
// ("Leg_ARGE"), which has one column per partner.

#include "base/legend_procedures.h"
#include "core/automation_error.h"
#include "core/status.h"
#include "legends/estimating_legends.h"
#include "project/project_state.h"

#include <array>
#include <string>
#include <unordered_map>

namespace bau {

namespace {

using namespace legenden;

void wkKO(PPLegendenCls& legende) {
    static const Layout kopf = {caption(0, L, T(1350)), caption(300, L, T(1355)), caption(1220, R, T(60)),
                                caption(1230, L, T(65))};
    static const Layout kurz = {caption(1520, R, {T(485), "/", T(65)})};
    static const Layout lang = {caption(W - 900, R, {T(480), "/", T(65)}), caption(W - 600, R, {T(485), "/", T(65)}),
                                caption(W - 300, R, T(1565))};
    static const Layout summe = {caption(W, R, T(1570))};
    Paginor_4& pp = legende.PP();
    drawLayout(pp, kopf);
    drawLayout(pp, parFalsch(legende.zustand().LegendePar[1]) ? kurz : lang);
    drawLayout(pp, summe);
}

void wkGR(PPLegendenCls& legende) {
    static const Layout l = {caption(0, L, T(1555)),  caption(300, L, T(1560)), lineFeed(),
                             caption(0, L, T(1350)),  caption(300, L, T(1355)), lineFeed(),
                             caption(600, R, T(60)),  caption(610, L, T(65)),   caption(970, R, {T(480), "/", T(65)}),
                             caption(1250, R, {T(485), "/", T(65)}), caption(1520, R, T(1565)),
                             caption(W, R, T(1570))};
    drawLayout(legende.PP(), l);
}

void wkGRZuSt(PPLegendenCls& legende) {
    static const Layout l = {caption(0, L, T(1555)), caption(130, L, T(1560)), caption(1200, R, T(485)),
                             caption(1400, R, {T(1575), " %"})};
    drawLayout(legende.PP(), l);
}

// The ABC layouts differ only in the amount their fourth column sums.
Layout abc(int32_t betrag) {
    return {caption(0, L, T(470)),    caption(270, L, T(475)),  caption(1090, R, T(60)),
            caption(1100, L, T(65)),  caption(1380, R, {T(betrag), " ", T(495)}),
            caption(1600, R, T(500)), caption(1700, R, T(505)), caption(W, R, T(510))};
}

void abcKosten(PPLegendenCls& legende) {
    static const Layout l = abc(480);
    drawLayout(legende.PP(), l);
}
void abcPreis(PPLegendenCls& legende) {
    static const Layout l = abc(485);
    drawLayout(legende.PP(), l);
}
void abcStunden(PPLegendenCls& legende) {
    static const Layout l = abc(490);
    drawLayout(legende.PP(), l);
}

// The partner columns: parameters 1 to n hold the names (cut to the column
// and stored back, so every page prints the same), 7 the count n, 8 a flag
// and 10 the x of the first column. So n is at most 6: a greater count
// would print the count, the flag and the start as names and overwrite them.
void arge(PPLegendenCls& legende) {
    static const Layout kopf = {caption(10, L, T(42)), caption(240, L, T(50))};
    static const Layout rahmen = {pen(1, 0, 2), rule(0, 0, W, 0), rule(0, 0, 0, H + 40), rule(W, 0, W, H + 40),
                                  lineFeed(), caption(80, R, T(1625))};
    Paginor_4& pp = legende.PP();
    std::array<Variant, 11>& par = legende.zustand().LegendePar;
    const int16_t n = CInt(par[7]);
    const int32_t d = CLng(par[10]);
    drawLayout(pp, kopf);
    schritt(pp, caption(lng(int64_t(d) - 275), R, T(1115)));
    schritt(pp, caption(lng(int64_t(d) - 265), L, T(65)));
    if (parFalsch(par[8])) schritt(pp, caption(lng(int64_t(d) - 10), R, {T(490), "/", T(65)}));

    const int32_t breite = lng(int64_t(pp.UsableWidth()) - d);
    // No partner: no column width (a division by zero, never computed).
    if (n == 0) throw AutomationError(err::kDivisionByZero, "PPLegendenCls", errorText(err::kDivisionByZero));
    const int16_t w = CInt(double(breite) / n);
    const int16_t x0 = CInt(double(d));
    if (n > 6) indexFehler();
    pp.SetPen(1, 0, 1);
    for (int16_t i = 1; i <= n; ++i) {
        const int16_t x = integer(int32_t(x0) + integer(int32_t(w) * (i - 1)));
        schritt(pp, columnRule(x));
        Variant& name = par[std::size_t(i)];
        name = Variant(pp.FitText(CStr(name), integer(int32_t(w) - 15)));
        beschriften(pp, integer(int32_t(x) + 8), CStr(name), L);
    }

    drawLayout(pp, rahmen);
    const int16_t anteile = projektZustand().werte.PaCounter;
    // Component i right-aligned at 75 + 225 × i, in Integer arithmetic.
    auto spalte = [](int32_t i) { return integer(75 + int32_t(integer(225 * i))); };
    for (int16_t i = 1; i <= anteile; ++i) beschriften(pp, spalte(i), epText(i), R);
    schritt(pp, caption(spalte(integer(int32_t(anteile) + 1)), R, T(80)));
    schritt(pp, caption(lng(int64_t(d) - 200), R, T(75)));
    if (parFalsch(par[8])) schritt(pp, caption(lng(int64_t(d) - 10), R, T(1302)));
}

const std::unordered_map<std::string, void (*)(PPLegendenCls&)>& auswahl() {
    static const std::unordered_map<std::string, void (*)(PPLegendenCls&)> t = {
        {"Leg_WK_KO", wkKO},
        {"Leg_WK_GR", wkGR},
        {"Leg_WK_GR_ZuSt", wkGRZuSt},
        {"Leg_ABC_BM_Kosten", abcKosten},
        {"Leg_ABC_LV_Kosten", abcKosten},
        {"Leg_ABC_BM_Preis", abcPreis},
        {"Leg_ABC_LV_Preis", abcPreis},
        {"Leg_ABC_LV_Stunden", abcStunden},
        {"Leg_ARGE", arge},
    };
    return t;
}

[[maybe_unused]] const bool gEingetragen = [] {
    legendenProzedurEintragen(LegendenProzedur::WKABCLegendeDrucken, WKABCLegendeDrucken);
    return true;
}();

}  // namespace

void WKABCLegendeDrucken(PPLegendenCls& legende) {
    const auto& t = auswahl();
    const auto it = t.find(legende.zustand().LegendeAktuell);
    if (it != t.end()) it->second(legende);
}

}  // namespace bau
