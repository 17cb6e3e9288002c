// The legends of the controlling lists of cost types ("Leg_KOA_1" to
// "Leg_KOA_5") and of BAS hours ("Leg_BAS_1" to "Leg_BAS_6"). "Leg_KOA_6"
// reaches this procedure too and has no legend.

#include "base/legend_procedures.h"
#include "base/settings.h"
#include "legends/estimating_legends.h"

namespace bau {

namespace {

using namespace legenden;

// The cost-type and quantity columns move left when parameter 1 asks for
// the cost column at the right edge.
const Layout& koaZweiteZeile(bool koa4, bool kosten) {
    // All four rows start and end with a line feed, and the two koa4 rows sit 200 units further
    // right than their koa3 counterparts. With T480 at the right edge, T65 moves 70 units and T60
    // moves 100 units to the left: for koa4 from 1400 to 1330 and from 1700 to 1600.
    static const Layout koa4Ohne = {lineFeed(), caption(325, L, T(1780)), caption(675, L, T(1785)),
                                    caption(1400, L, T(65)), caption(1700, R, T(60)), lineFeed()};
    static const Layout koa4Mit = {lineFeed(),          caption(325, L, T(1780)), caption(675, L, T(1785)),
                                   caption(1330, L, T(65)), caption(1600, R, T(60)), caption(W, R, T(480)),
                                   lineFeed()};
    static const Layout koa3Ohne = {lineFeed(), caption(125, L, T(1780)), caption(475, L, T(1785)),
                                    caption(1200, L, T(65)), caption(1500, R, T(60)), lineFeed()};
    static const Layout koa3Mit = {lineFeed(),          caption(125, L, T(1780)), caption(475, L, T(1785)),
                                   caption(1130, L, T(65)), caption(1400, R, T(60)), caption(W, R, T(480)),
                                   lineFeed()};
    if (koa4) return kosten ? koa4Mit : koa4Ohne;
    return kosten ? koa3Mit : koa3Ohne;
}

// Builds the legend from pieces picked by the digit: '2' gets the heading alone, '3' the heading,
// T1135 and the second row, '4' the heading and the second row without T1135.
void koa(PPLegendenCls& legende, char nr) {
    static const Layout kopf = {caption(100, R, T(1760)), caption(125, L, T(475))};
    static const Layout kostenstelle = {caption(1050, L, T(1135))};
    static const Layout koa5 = {caption(1000, R, T(1765)), caption(1300, R, T(1770)), caption(1600, R, T(1775)),
                                caption(W, R, T(1100), brk)};
    Paginor_4& pp = legende.PP();
    drawLayout(pp, kopf);
    if (nr == '1' || nr == '3') drawLayout(pp, kostenstelle);
    if (nr == '5') drawLayout(pp, koa5);
    // Drawn last because the row opens with its own line feed, which has to follow the captions of
    // the first line. Parameter 1 is read for these two digits only.
    if (nr == '3' || nr == '4')
        drawLayout(pp, koaZweiteZeile(nr == '4', legendeParGesetzt(legende.zustand().LegendePar[1])));
}

// T1090 stands at 1380 among the four columns of '1' and '2' and alone there for '4', but at the
// right edge for '5'. '3' gets the heading alone; '2' and '5' add the second row.
void bas(PPLegendenCls& legende, char nr) {
    static const Layout kopf = {caption(0, L, T(1080)), caption(130, L, T(475))};
    static const Layout sollIst = {caption(1130, R, T(1085)), caption(1380, R, T(1090)), caption(1630, R, T(1095)),
                                   caption(W, R, T(1100))};
    static const Layout ist = {caption(1380, R, T(1090))};
    static const Layout istRechts = {caption(W, R, T(1090))};
    static const Layout zweite = {lineFeed(), caption(125, L, T(45)), caption(450, L, T(50))};
    Paginor_4& pp = legende.PP();
    drawLayout(pp, kopf);
    if (nr == '1' || nr == '2') drawLayout(pp, sollIst);
    if (nr == '4') drawLayout(pp, ist);
    if (nr == '5') drawLayout(pp, istRechts);
    if (nr == '2' || nr == '5') drawLayout(pp, zweite);
}

// Shares no piece with the other BAS legends. The font is set before the first caption so that
// both rows use it; the break on T1250 ends the first row.
void bas6(PPLegendenCls& legende) {
    static const Layout l = {caption(0, L, T(45)),      caption(310, L, T(50)),  caption(1360, R, T(1115)),
                             caption(1370, L, T(65)),   caption(1460, L, T(1250), brk),
                             caption(200, L, T(1081)),  caption(310, L, T(475)), caption(1100, R, T(1755)),
                             caption(W, R, T(1090), brk)};
    Paginor_4& pp = legende.PP();
    pp.SetFont(einstellungen().glPPFont, 8.0, false, false, true);
    drawLayout(pp, l);
}

// The lambda runs while the program's static objects are initialised, which registers the
// procedure without an explicit call; the bool exists only to trigger it.
[[maybe_unused]] const bool gEingetragen = [] {
    legendenProzedurEintragen(LegendenProzedur::KOABASLegendeDrucken, KOABASLegendeDrucken);
    return true;
}();

}  // namespace

void KOABASLegendeDrucken(PPLegendenCls& legende) {
    const std::string& name = legende.zustand().LegendeAktuell;
    // "Leg_KOA_1" … "Leg_KOA_5", "Leg_BAS_1" … "Leg_BAS_6": one digit after the prefix.
    if (name.size() != 9) return;
    // The length check above makes index 8 valid: "Leg_KOA_3" has nine characters and gives '3'.
    const char nr = name[8];
    if (name.compare(0, 8, "Leg_KOA_") == 0 && nr >= '1' && nr <= '5') koa(legende, nr);
    // The digit 6 is outside both ranges, so "Leg_BAS_6" reaches only its own procedure below and
    // "Leg_KOA_6" draws nothing.
    if (name.compare(0, 8, "Leg_BAS_") == 0 && nr >= '1' && nr <= '5') bas(legende, nr);
    if (name == "Leg_BAS_6") bas6(legende);
}

}  // namespace bau
