// `BTLegendeDrucken`: the site diary's column headings ("Leg_BT01" to
// "Leg_BT05c", print texts and one literal) and its letterhead "BTB"
// (bt_letterhead.cpp). The headings keep the legend font the page end set.

#include "legends/bt_letterhead.h"
#include "legends/office_legends.h"

#include "base/legend_procedures.h"
#include "core/apartment.h"
#include "legends/layout_rows.h"

#include <unordered_map>

namespace bau {

namespace {

using namespace legenden;

// Chooses what to draw by the legend's current name: a name in the layout table is drawn as one
// fixed sequence of steps, "BTB" goes to the letterhead code, and other names draw nothing. The
// procedure enters itself in the procedure table during static initialisation. The picture names
// are kept here, one set per apartment, and the letterhead fetches them through btBildNamen() for
// its logo and footer pictures.
PerApartment<BTBildNamen> gBildNamen;

// The lambda fills the table on the first call; later calls get a reference to the same table,
// which is not changed again.
const std::unordered_map<std::string, Layout>& spaltenKoepfe() {
    static const std::unordered_map<std::string, Layout> t = [] {
        std::unordered_map<std::string, Layout> m;
        m["Leg_BT01"] = {caption(0, L, T(45)), caption(270, L, T(50)), lineFeed(), caption(270, L, T(1585)),
                         caption(W - 100, R, T(60)), caption(W, R, T(65))};
        m["Leg_BT02"] = {caption(0, L, T(1950)),   caption(250, L, T(1955)), caption(650, L, T(1960)),
                         caption(1100, R, T(60)), caption(1130, L, T(700)), caption(1250, L, T(475))};
        m["Leg_BT03"] = {caption(0, L, T(1965)), caption(150, L, T(180)), caption(350, L, T(1970)),
                         caption(1200, C, T(4110))};
        m["Leg_BT04"] = {caption(0, L, T(1965)),    caption(150, L, T(45)),      caption(450, L, T(50)),
                         lineFeed(),                caption(450, L, T(1585)),    caption(W - 100, R, T(60)),
                         caption(W, R, T(65))};
        // The line feed splits the heading in two: three captions above, five below. The x
        // positions start again at 0 after it.
        m["Leg_BT05a"] = {caption(0, L, T(1965)),  caption(300, L, T(180)),  caption(550, L, T(1970)),
                          lineFeed(),              caption(0, L, T(1350)),   caption(300, L, T(1355)),
                          caption(890, L, T(1585)), caption(1750, R, T(1860)), caption(W, R, T(65))};
        m["Leg_BT05b"] = {caption(0, L, T(1350)),   caption(300, L, T(1355)), caption(1230, R, T(60)),
                          caption(1250, L, T(65)), caption(1500, R, T(480)), caption(W, R, T(500))};
        m["Leg_BT05c"] = {caption(0, L, T(1975)), caption(300, L, T(1980)), caption(W, R, "Betrag")};
        return m;
    }();
    return t;
}

// The bool exists only so that its initialiser runs and registers the procedure before a legend
// asks for it.
[[maybe_unused]] const bool gEingetragen = [] {
    legendenProzedurEintragen(LegendenProzedur::BTLegendeDrucken, BTLegendeDrucken);
    return true;
}();

}  // namespace

BTBildNamen& btBildNamen() { return gBildNamen.get(); }

void BTLegendeDrucken(PPLegendenCls& legende) {
    const std::string name = legende.zustand().LegendeAktuell;
    const auto it = spaltenKoepfe().find(name);
    if (it != spaltenKoepfe().end()) {
        drawLayout(legende.PP(), it->second, Face::Caption);
    } else if (name == "BTB") {
        legenden::btBriefkopf(legende);
    }
}

}  // namespace bau
