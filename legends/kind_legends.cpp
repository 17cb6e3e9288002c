// The layouts of the per-kind resource lists ("Leg_BmZuL", "…M", "…G",
// "…A", the variant following the last letter), the goods-group list, the
// apportionment list and "Leg_PW". None reads a legend parameter.

#include "legends/k7bm_legends.h"

namespace bau::legenden {

namespace {

void bmZu(PPLegendenCls& legende) {
    static const Layout kopf = {caption(0, L, T(470)), caption(300, L, T(475)), caption(850, L, T(65)),
                                caption(1050, L, T(1365)), caption(1230, L, T(1380))};
    static const Layout lohn = {caption(1400, L, T(1560)), caption(W, R, T(1360))};
    static const Layout material = {caption(1400, L, T(1560)), caption(W, R, T(4690))};
    static const Layout geraet = {caption(1400, L, T(4695)), caption(W, R, T(4700))};
    static const Layout rest = {lineFeed(), caption(950, R, T(1840)), caption(1000, L, T(1610)),
                                caption(W, R, T(1845))};
    Paginor_4& pp = legende.PP();
    drawLayout(pp, kopf);
    const std::string& name = legende.zustand().LegendeAktuell;
    if (name == "Leg_BmZuL") drawLayout(pp, lohn);
    if (name == "Leg_BmZuM") drawLayout(pp, material);
    if (name == "Leg_BmZuG") drawLayout(pp, geraet);
    drawLayout(pp, rest);
}

void wgr(PPLegendenCls& legende) {
    static const Layout l = {caption(100, R, T(1760)), caption(200, L, T(475)), caption(1100, C, T(4075))};
    drawLayout(legende.PP(), l);
}

// The two column rules come first, from the top of the legend region; the
// last row labels the computed columns.
void uml(PPLegendenCls& legende) {
    static const Layout l = {
        pen(1, 0, 1), columnRule(1330), columnRule(1850), pen(1, 0, 2), lineFeed(),
        caption(8, L, T(45)), caption(250, L, T(50)), caption(825, L, T(65)), caption(1100, R, T(1790)),
        caption(1325, R, T(1795)), caption(1620, R, T(1800)), caption(1845, R, T(1810)), caption(2070, R, T(1815)),
        caption(2295, R, T(1820)), caption(W, R, T(1725)),
        lineFeed(), caption(1620, R, T(1805)), caption(W, R, T(6500)),
        lineFeed(), caption(1100, R, "A"), caption(1325, R, "B"), caption(1620, R, "C"), caption(1845, R, "D"),
        caption(2070, R, "E=(D-C)*A"), caption(2295, R, "F=(D-C)*B"), caption(W, R, "G=F-E")};
    drawLayout(legende.PP(), l);
}

void pw(PPLegendenCls& legende) {
    static const Layout l = {caption(0, L, T(1690)),    caption(280, L, T(475)),  caption(930, R, T(65)),
                             caption(1050, R, T(1695)), caption(1250, R, T(1700)), caption(1400, R, T(1415)),
                             caption(1600, R, T(1705)), caption(W, R, T(1710))};
    drawLayout(legende.PP(), l);
}

}  // namespace

void addKindListLayouts(LayoutChoice& choice) {
    for (const char* n : {"Leg_BmZuL", "Leg_BmZuM", "Leg_BmZuG", "Leg_BmZuA"}) choice[n] = bmZu;
    choice["Leg_WGR"] = wgr;
    choice["Leg_UML"] = uml;
    choice["Leg_PW"] = pw;
}

}  // namespace bau::legenden
