// The legends of the bill-of-quantities lists: "Leg_LV_01" to "Leg_LV_13"
// (opening captions when parameter 1 is False, a supplement row when
// parameter 3 is set), "Leg_LV_20" to "Leg_LV_24" and "Leg_WesPos". W is
// read once as the legend begins.

#include "base/legend_procedures.h"
#include "legends/estimating_legends.h"
#include "project/project_state.h"

#include <string>
#include <unordered_map>

namespace bau {

namespace {

using namespace legenden;

// The texts a layout takes when drawn: value(n) of the layouts below.
enum Wert : int32_t { kText1245, kEP1, kEP2, kEP3, kPar1, kPar2 };

struct Zeichnung {
    PPLegendenCls& legende;
    Paginor_4& pp;
    LayoutValues werte;
    void operator()(const Layout& l) const { drawLayout(pp, l, werte); }
    const Variant& par(std::size_t i) const { return legende.zustand().LegendePar[i]; }
};

// A parameter joined to a caption as a Variant concatenation: Null and
// Empty add nothing, a number its text form.
std::string verkettet(const Variant& p) { return p.isNull() ? std::string() : CStr(p); }

// "Leg_LV_01" to "Leg_LV_03" begin with T45 and T46, the others of the
// first group with T45 only, and none of them when parameter 1 is not False.
void eroeffnung(const Zeichnung& z, bool mitArt) {
    static const Layout nr = {caption(0, L, T(45))};
    static const Layout art = {caption(310, R, T(46))};
    if (!parFalsch(z.par(1))) return;
    z(nr);
    if (mitArt) z(art);
}

void lv01(const Zeichnung& z) {
    static const Layout a = {caption(330, L, T(50)), caption(1330, L, value(kText1245)), lineFeed()};
    static const Layout variante = {caption(0, L, T(55))};
    static const Layout b = {caption(580, R, T(60)), caption(600, L, T(65)), caption(1330, R, T(70)),
                             caption(W, R, T(75), brk)};
    eroeffnung(z, true);
    z(a);
    if (parFalsch(z.par(1)) && z.par(2) == Variant("3")) z(variante);
    z(b);
    LVLegendeZusatz(z.legende, 1);
}

// "Leg_LV_02" and "Leg_LV_03": the variant caption follows the project's
// bill-of-quantities code.
void lv02und03(const Zeichnung& z, bool anteile) {
    static const Layout a = {caption(330, L, T(50)), caption(1200, L, value(kText1245)), caption(1720, R, T(60)),
                             caption(W, R, T(65), brk)};
    static const Layout variante = {caption(0, L, T(55))};
    static const Layout ep1 = {caption(600, R, value(kEP1))};
    static const Layout ep2 = {caption(890, R, value(kEP2))};
    static const Layout ep3 = {caption(1180, R, value(kEP3))};
    static const Layout ende02 = {caption(1450, R, T(80)), caption(W, R, T(75), brk)};
    static const Layout ende03 = {caption(950, R, T(70)), caption(1405, R, T(80)), caption(W, R, T(75), brk)};
    eroeffnung(z, true);
    z(a);
    if (parFalsch(z.par(1)) && projektZustand().werte.LVKenn == "3") z(variante);
    if (anteile) {
        const int16_t n = projektZustand().werte.PaCounter;
        z(ep1);
        if (n > 1) z(ep2);
        if (n > 2) z(ep3);
        z(ende02);
    } else {
        z(ende03);
    }
    LVLegendeZusatz(z.legende, 1);
}

// The rest of the first group: T45 when parameter 1 is False, the block,
// then the supplement row of the given kind (0: none).
void ersteGruppe(const Zeichnung& z, const Layout& block, int16_t zusatz) {
    eroeffnung(z, false);
    z(block);
    if (zusatz != 0) LVLegendeZusatz(z.legende, zusatz);
}

struct Block {
    Layout layout;
    int16_t zusatz;
};

const std::unordered_map<std::string, Block>& ersteGruppeBloecke() {
    static const std::unordered_map<std::string, Block> t = {
        {"Leg_LV_04",
         {{caption(330, L, T(50)), caption(1580, L, value(kText1245)), lineFeed(), caption(580, R, T(60)),
           caption(600, L, T(65)), caption(1080, R, T(70)), caption(1450, R, T(1270)), caption(W, R, T(75), brk)},
          1}},
        {"Leg_LV_05",
         {{caption(330, L, T(50)), caption(1250, L, value(kText1245)), lineFeed(), caption(580, R, T(60)),
           caption(600, L, T(65)), caption(1180, R, T(80)), caption(W, R, T(75), brk)},
          1}},
        {"Leg_LV_06",
         {{caption(225, L, T(50)), caption(1000, R, T(60)), caption(1015, L, T(65)),
           caption(1100, L, value(kText1245)), caption(1525, R, T(80)), caption(W, R, T(75), brk)},
          2}},
        {"Leg_LV_07",
         {{caption(330, L, T(50)), caption(1200, L, value(kText1245)), caption(1720, R, T(60)),
           caption(W, R, T(65), brk)},
          1}},
        // The first two component names, whatever the number of components.
        {"Leg_LV_08",
         {{caption(330, L, T(50)), caption(940, R, T(60)), caption(965, L, T(65)), caption(1015, L, T(1275)),
           caption(1200, R, value(kEP1)), caption(1400, R, value(kEP2)), caption(1600, R, T(80)),
           caption(W, R, T(75), brk)},
          2}},
        {"Leg_LV_09", {{caption(330, L, T(50))}, 0}},
        {"Leg_LV_10",
         {{caption(330, L, T(50)), caption(1250, L, value(kText1245)), caption(1720, R, T(60)),
           caption(W, R, T(65), brk)},
          1}},
        {"Leg_LV_11", {{caption(330, L, T(50)), caption(1250, L, value(kText1245)), caption(W, R, T(75), brk)}, 0}},
        {"Leg_LV_12", {{caption(330, L, T(50)), caption(W, R, T(75))}, 0}},
        {"Leg_LV_13",
         {{caption(300, L, T(50)), caption(1100, R, T(65)), caption(1400, R, {T(80), " ", T(82)}),
           caption(1700, R, {T(80), " ", T(83)}, brk)},
          1}},
    };
    return t;
}

// The second group: one row each, no opening condition and no supplement.
const std::unordered_map<std::string, Layout>& zweiteGruppe() {
    static const std::unordered_map<std::string, Layout> t = {
        {"Leg_LV_20",
         {caption(0, L, T(45)), caption(330, L, T(50)), caption(1300, R, T(1115)), caption(1310, L, T(65)),
          caption(1580, R, T(1295)), caption(W, R, T(1300))}},
        {"Leg_LV_21",
         {caption(0, L, T(45)), caption(330, L, T(50)), caption(1300, R, T(1290)), caption(1310, L, T(65)),
          caption(1580, R, T(1295)), caption(W, R, T(1300))}},
        {"Leg_LV_22",
         {caption(0, L, T(1020)), caption(330, L, T(1025)), caption(1000, L, T(1027)), caption(1300, L, T(705)),
          caption(1400, L, T(1040)), caption(W, R, T(1300))}},
        {"Leg_LV_23",
         {caption(0, L, T(42)), caption(250, L, T(50)), caption(930, L, T(1250)), caption(1200, R, T(1255)),
          caption(1450, R, T(1260)), caption(1700, R, T(1265)), caption(W, R, T(65))}},
        {"Leg_WesPos",
         {caption(0, L, T(45)), caption(330, L, T(50)), caption(1580, L, value(kText1245)), caption(1400, R, T(60)),
          caption(1415, L, T(65))}},
        // The third caption shows parameter 1 again.
        {"Leg_LV_24",
         {caption(0, L, T(42)), caption(270, L, T(50)), caption(1000, R, T(1115)), caption(1030, L, T(65)),
          caption(1100, L, T(1065)), caption(1670, R, {T(1310), " ", value(kPar1)}),
          caption(2190, R, {T(1315), " ", value(kPar2)}), caption(W, R, {T(1320), " ", value(kPar1)}), lineFeed(),
          caption(1400, R, T(1325)), caption(1670, R, T(1330)), caption(1940, R, T(1325)),
          caption(2190, R, T(1330))}},
    };
    return t;
}

[[maybe_unused]] const bool gEingetragen = [] {
    legendenProzedurEintragen(LegendenProzedur::LVLegendeDrucken, LVLegendeDrucken);
    return true;
}();

}  // namespace

void LVLegendeDrucken(PPLegendenCls& legende) {
    Paginor_4& pp = legende.PP();
    Zeichnung z{legende, pp, {}};
    z.werte.usableWidth = pp.UsableWidth();
    const LegendenZustand& zustand = legende.zustand();
    z.werte.texts = {[&legende] { return legende.Text1245; }, [] { return epText(1); }, [] { return epText(2); },
                     [] { return epText(3); }, [&zustand] { return verkettet(zustand.LegendePar[1]); },
                     [&zustand] { return verkettet(zustand.LegendePar[2]); }};
    const std::string& name = zustand.LegendeAktuell;
    if (name == "Leg_LV_01") return lv01(z);
    if (name == "Leg_LV_02") return lv02und03(z, true);
    if (name == "Leg_LV_03") return lv02und03(z, false);
    if (const auto it = ersteGruppeBloecke().find(name); it != ersteGruppeBloecke().end())
        return ersteGruppe(z, it->second.layout, it->second.zusatz);
    if (const auto it = zweiteGruppe().find(name); it != zweiteGruppe().end()) z(it->second);
}

void LVLegendeZusatz(PPLegendenCls& legende, int16_t Art) {
    if (!legendeParGesetzt(legende.zustand().LegendePar[3])) return;
    const int32_t a = Art == 1 ? 330 : Art == 2 ? 230 : 0;
    const int32_t b = Art == 1 ? 1520 : Art == 2 ? 1420 : 0;
    drawLayout(legende.PP(), {caption(a, L, T(4705)), caption(b, R, T(880)), caption(b + 30, L, T(4710))});
}

}  // namespace bau
