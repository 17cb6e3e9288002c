// The legend of the error list of a standard exchange file ("Leg_ÖNErr"),
// with a character ruler over the 88 columns of the exchange records, and
// the legends of the three resource conversion lists.

#include "base/legend_procedures.h"
#include "base/settings.h"
#include "legends/estimating_legends.h"
#include "legends/legend_literals.h"

namespace bau {

namespace {

using namespace legenden;

// Nine blanks and a digit for each ten columns; the 9 stands at column 88.
constexpr const char* kZehner =
    "         1         2         3         4         5         6         7         8       9";
constexpr const char* kEiner =
    "1234567890123456789012345678901234567890123456789012345678901234567890123456789012345678";

[[maybe_unused]] const bool gEingetragen = [] {
    legendenProzedurEintragen(LegendenProzedur::NormFehlerLegendeDrucken, NormFehlerLegendeDrucken);
    legendenProzedurEintragen(LegendenProzedur::BMUmrechLegendeDrucken, BMUmrechLegendeDrucken);
    return true;
}();

}  // namespace

// The ruler rows are set in a fixed-pitch font so each digit stands over
// its column; the list below goes on in that font.
void NormFehlerLegendeDrucken(PPLegendenCls& legende) {
    if (legende.zustand().LegendeAktuell != literal::kLegOeNErr) return;
    static const Layout titel = {caption(0, L, T(1910)), lineFeed()};
    static const Layout spalten = {caption(0, L, T(1606)),    caption(125, L, T(1607)), caption(250, L, T(1620)),
                                   caption(325, L, T(1915)),  caption(500, L, T(1920)), caption(1500, L, T(1925)),
                                   caption(W, R, T(1930), brk)};
    static const Layout lineal = {caption(0, L, kZehner), lineFeed(), caption(0, L, kEiner), lineFeed()};
    Paginor_4& pp = legende.PP();
    drawLayout(pp, titel);
    pp.SetFont(std::nullopt, std::nullopt, false);
    drawLayout(pp, spalten);
    pp.SetFont(std::string("Courier New"), std::nullopt, std::nullopt, std::nullopt, false);
    drawLayout(pp, lineal);
    pp.DrawRule(1, 0, 0, 0, 4);
}

void BMUmrechLegendeDrucken(PPLegendenCls& legende) {
    static const Layout lohn = {caption(0, L, T(1350)),    caption(275, L, T(1355)),  caption(875, L, T(65)),
                                caption(1220, C, T(1630)), caption(1675, C, T(480), brk),
                                caption(1125, R, T(1635)), caption(1350, R, T(1640)), caption(1575, R, T(1635)),
                                caption(W, R, T(1640))};
    static const Layout material = {
        caption(0, L, T(1350)),    caption(275, L, T(1355)),  caption(875, L, T(65), brk),
        caption(400, R, T(250)),   caption(800, R, T(245)),   caption(1200, R, T(1400)),
        caption(1400, R, T(1405)), caption(W, R, T(1650), brk),
        caption(200, R, T(1635)),  caption(400, R, T(1640)),  caption(600, R, T(1635)),
        caption(800, R, T(1640)),  caption(1000, R, T(1635)), caption(1200, R, T(1640)),
        caption(1300, R, T(1635)), caption(1400, R, T(1640)), caption(1600, R, T(1635)),
        caption(W, R, T(1640))};
    static const Layout geraet = {
        caption(0, L, T(1350)),    caption(275, L, T(1355)),  caption(875, L, T(65), brk),
        caption(900, R, T(1655)),  caption(1350, R, T(1660)), caption(W, R, T(1665), brk),
        caption(575, R, T(1635)),  caption(900, R, T(1640)),  caption(1125, R, T(1635)),
        caption(1350, R, T(1640)), caption(1575, R, T(1635)), caption(W, R, T(1640))};
    const std::string& name = legende.zustand().LegendeAktuell;
    if (name == "Leg_BMUmrech_Lohn") {
        Paginor_4& pp = legende.PP();
        pp.SetFont(einstellungen().glPPFont, 8.0, false, false, true);
        drawLayout(pp, lohn);
    } else if (name == "Leg_BMUmrech_Mat") {
        drawLayout(legende.PP(), material);
    } else if (name == "Leg_BMUmrech_Geraet") {
        drawLayout(legende.PP(), geraet);
    }
}

}  // namespace bau
