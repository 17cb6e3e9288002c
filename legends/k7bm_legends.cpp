// The choice of `K7BMLegendeDrucken` and the two calculation-sheet list layouts.

#include "legends/k7bm_legends.h"

#include "base/legend_procedures.h"
#include "legends/k7_sheet_print.h"

namespace bau {

namespace {

using namespace legenden;

// Chooses and draws the legend that belongs to the current legend name. `K7BMLegendeDrucken` is
// entered as a legend procedure at load time and looks the name up in a table built on first use.
// The entries either draw fixed caption layouts or, for the two sheet heads, go on to
// `K7LegendeDrucken`.
const Layout& chkK7Kopf() {
    static const Layout l = {caption(0, L, T(45)), caption(300, L, T(50)), caption(1300, L, T(1250)),
                             caption(1710, R, T(1115)), caption(1720, L, T(65)), lineFeed()};
    return l;
}
const Layout& chkK7Par1() {
    static const Layout l = {caption(300, L, T(1850)), caption(500, L, T(1855)), lineFeed()};
    return l;
}
const Layout& chkK7Par2() {
    static const Layout l = {caption(300, L, T(2435)), lineFeed()};
    return l;
}
// The break on the last caption ends this row, where the rows above it close with a line feed of
// their own.
const Layout& chkK7Fuss() {
    static const Layout l = {caption(100, R, T(1840)), caption(300, L, T(1781)), caption(500, L, T(1610)),
                             caption(1500, R, T(1860), brk)};
    return l;
}

// The two optional rows are independent: none, either or both, in this order.
void chkK7(PPLegendenCls& legende) {
    Paginor_4& pp = legende.PP();
    const LegendenZustand& z = legende.zustand();
    drawLayout(pp, chkK7Kopf());
    if (legendeParGesetzt(z.LegendePar[1])) drawLayout(pp, chkK7Par1());
    if (legendeParGesetzt(z.LegendePar[2])) drawLayout(pp, chkK7Par2());
    drawLayout(pp, chkK7Fuss());
}

// One layout holds both heading rows: the break on the fifth caption starts the second row, and x
// begins again at 50.
void k7Rck(PPLegendenCls& legende) {
    static const Layout l = {
        caption(0, L, T(45)),    caption(300, L, T(50)),   caption(1100, L, T(65)),
        caption(1550, R, T(1115)), caption(W, R, T(80), brk),
        caption(50, L, T(1580)), caption(1080, R, T(1115)), caption(1325, R, T(1585)),
        caption(1550, R, {T(1585), "*", T(60)}), caption(W, R, T(500), brk)};
    drawLayout(legende.PP(), l);
}

const LayoutChoice& auswahl() {
    static const LayoutChoice choice = [] {
        LayoutChoice c;
        // The sheet heads are drawn by the sheet print, on its own print object.
        c["Leg_K7"] = [](PPLegendenCls&) { K7LegendeDrucken(); };
        c["Leg_K7_Buch"] = [](PPLegendenCls&) { K7LegendeDrucken(); };
        // Entries are assigned by name, so a sheet list layout entered under a name already
        // present replaces the earlier one.
        addSheetListLayouts(c);
        addResourceListLayouts(c);
        addKindListLayouts(c);
        return c;
    }();
    return choice;
}

// The constant exists for its initialiser, which enters the procedure without any call from
// elsewhere.
[[maybe_unused]] const bool gEingetragen = [] {
    legendenProzedurEintragen(LegendenProzedur::K7BMLegendeDrucken, K7BMLegendeDrucken);
    return true;
}();

}  // namespace

void K7BMLegendeDrucken(PPLegendenCls& legende) {
    const LayoutChoice& c = auswahl();
    const auto it = c.find(legende.zustand().LegendeAktuell);
    // A name without an entry draws nothing and raises nothing.
    if (it != c.end()) it->second(legende);
}

namespace legenden {

void addSheetListLayouts(LayoutChoice& choice) {
    choice["Leg_ChkK7"] = chkK7;
    choice["Leg_K7Rck"] = k7Rck;
}

}  // namespace legenden
}  // namespace bau
