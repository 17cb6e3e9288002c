// The legends of the unit-price database lists "Leg_BD01" to "Leg_BD08":
// literal captions, no print texts. "Leg_BD01" to "Leg_BD06" share their
// rows and differ in the last two captions; "Leg_BD08" ends with the column
// title the list's printing code leaves in `BDSpaltentitel`.

#include "base/legend_procedures.h"
#include "legends/estimating_legends.h"
#include "legends/legend_literals.h"

#include <string>

namespace bau {

namespace {

using namespace legenden;
namespace lit = legenden::literal;

// Draws in two calls that form one heading: "Art" carries no brk, so the two captions from the
// arguments continue on its line. A brk there would push them a line down.
void gemeinsam(Paginor_4& pp, const char* menge, const char* preis) {
    // Static because these captions are the same for all six names: built on the first call, then
    // reused.
    static const Layout l = {caption(0, L, "Positionsnummer"), caption(300, L, "Positionstext"),
                             caption(W, R, "EH", brk),         caption(300, L, "Proj-Nr"),
                             caption(500, L, "Projektbezeichnung"), caption(1050, L, "Preisbasis"),
                             caption(1250, L, "Art")};
    drawLayout(pp, l);
    // Built anew at each call, since a static layout would keep the first caller's captions. For
    // "Leg_BD01" it sets "AR-Menge" with its right end at 1550 and "Ist-Stunden" at the right
    // edge.
    drawLayout(pp, {caption(1550, R, menge), caption(W, R, preis)});
}

// 2548, not 2550: the last caption stands there whatever the usable width.
void bd07(Paginor_4& pp) {
    // Three lines, each closed by a brk. The second and third repeat the positions 1450, 1475,
    // 1800, 2050 and 2300 so that their captions stand in the same columns; move such a position
    // in both lines.
    static const Layout l = {
        caption(0, L, "Positionsnummer"), caption(300, L, "Positionstext"), caption(W, R, "EH", brk),
        caption(100, L, "Proj-Nr"), caption(300, L, "Projektbezeichnung"), caption(1450, R, "LV-Menge"),
        caption(1475, L, "EH"), caption(1800, R, "SOLL-Stunden"), caption(2050, R, "Eigener-EP"),
        caption(2300, R, lit::kSchaetzpreisMinus1, brk),
        caption(300, L, "Art"), caption(550, R, lit::kGroesse), caption(575, L, "Preisbasis"),
        caption(750, L, "Zone"), caption(950, L, "Bauherr"), caption(1250, R, "Index%"),
        caption(1450, R, "AR-Menge"), caption(1475, L, "EH"), caption(1800, R, "IST-Stunden"),
        caption(2050, R, "Vergabepreis"), caption(2300, R, lit::kSchaetzpreisMinus2), caption(2548, R, "Frei", brk)};
    drawLayout(pp, l);
}

void bd08(Paginor_4& pp) {
    // The static layout keeps only the index in value(0), not the title, which may differ from one
    // drawing to the next.
    static const Layout l = {caption(0, L, "Positionsnummer"), caption(250, L, "Positionstext"),
                             caption(W, R, "EH", brk),         caption(250, L, "Proj-Nr"),
                             caption(500, L, "Projektbezeichnung"), caption(1150, R, lit::kGroesse),
                             caption(1200, L, "Preisbasis"),   caption(1400, L, "Art"),
                             caption(W, R, value(0))};
    LayoutValues v;
    // Entry 0 answers value(0), so the order here must follow the indices in the layout. The title
    // is fetched through the function during this call, not when the layout is first built.
    v.texts = {[] { return listenLegendenWerte().BDSpaltentitel; }};
    drawLayout(pp, l, v);
}

// The initializer runs for its side effect when the program's static objects are set up; nothing
// reads the flag itself.
[[maybe_unused]] const bool gEingetragen = [] {
    legendenProzedurEintragen(LegendenProzedur::BDLegendeDrucken, BDLegendeDrucken);
    return true;
}();

}  // namespace

void BDLegendeDrucken(PPLegendenCls& legende) {
    struct Ende {
        const char* name;
        const char* menge;
        const char* preis;
    };
    // A further list with the same rows needs only a line here.
    static const Ende enden[] = {{"Leg_BD01", "AR-Menge", "Ist-Stunden"},
                                 {"Leg_BD02", "LV-Menge", "Einheitspreis"},
                                 {"Leg_BD03", "LV-Menge", "Vergabepreis"},
                                 {"Leg_BD04", "LV-Menge", lit::kSchaetzpreis1},
                                 {"Leg_BD05", "LV-Menge", lit::kSchaetzpreis2},
                                 {"Leg_BD06", "LV-Menge", "Frei"}};
    const std::string& name = legende.zustand().LegendeAktuell;
    // The comparison is by content, exact and case-sensitive. A hit returns at once; a name that
    // matches neither the table nor the two tests below draws nothing.
    for (const Ende& e : enden)
        if (name == e.name) return gemeinsam(legende.PP(), e.menge, e.preis);
    if (name == "Leg_BD07") bd07(legende.PP());
    if (name == "Leg_BD08") bd08(legende.PP());
}

}  // namespace bau
