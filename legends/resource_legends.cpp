// The layouts of the resource lists and of the sheets K4, K5 and K6: the
// legend names that begin "Leg_BM_".

#include "legends/k7bm_legends.h"

namespace bau::legenden {

namespace {

// Drawn at the end of the "…_WeitKos" lists; its last row carries the
// three cost captions.
const Layout& weitereKosten() {
    // The leading line feed leaves the row that the calling layout left open: the layouts of lo,
    // ma and ge and the head of ak end without a break, so without it T(1780) would print over
    // their last row.
    static const Layout l = {lineFeed(),
                             font(8),
                             caption(0, L, T(1780)),
                             caption(300, L, T(475)),
                             lineFeed(),
                             caption(300, L, T(1585)),
                             caption(1180, R, T(880)),
                             caption(1185, L, T(65)),
                             caption(1400, R, T(490)),
                             caption(1600, R, T(480)),
                             caption(W, R, T(485))};
    return l;
}

// Four caption rows, each closed by brk on its last caption, then the grid. Where a rule closes a
// column on the right, the caption ends 5 units before it: 1245 for the rule at 1250, 2295 for
// 2300, W - 5 for W. Move such a caption and its rule together.
void k4_1999(PPLegendenCls& legende) {
    // A pen holds for the rules listed after it, so the order matters: the pen of 5 is set again
    // for the right edge because the column rules changed it to 3. The rules at 1450 and 1850 take
    // the offset 45 of the horizontal rule from 1250 to 2050 and so divide the pairs 1250 to 1650
    // and 1650 to 2050 below it.
    static const Layout l = {
        caption(50, C, T(3080)), caption(105, L, {T(475), " / ", T(1385)}), caption(1150, L, T(3085)),
        caption(1260, L, T(3090)), caption(1800, L, T(3095)), caption(2295, R, T(3100)),
        caption(W - 5, R, T(3105), brk),
        caption(750, R, T(3110)), caption(1000, R, T(3115)), caption(1245, R, T(3100)), caption(1445, R, T(3120)),
        caption(1645, R, T(3125)), caption(1845, R, "% "), caption(2045, R, T(3125)), caption(2295, R, T(1280)),
        caption(W - 5, R, T(1280), brk),
        caption(1000, R, T(3130)), caption(1245, R, T(1545)), caption(2045, R, T(1280)), caption(2295, R, T(1285)),
        caption(W - 5, R, T(1285), brk),
        caption(2045, R, T(1285)), caption(2295, R, T(1345)), caption(W - 5, R, T(1345), brk),
        pen(0, 0, 0), rule(1250, 45, 2050, 45),
        pen(0, 0, 5), rule(0, 0, W, 0), rule(0, 150, W, 150), rule(0, 0, 0, H + 40),
        pen(0, 0, 3), columnRule(100), columnRule(1250), columnRule(1450, 45), columnRule(1650),
        columnRule(1850, 45), columnRule(2050), columnRule(2300),
        pen(0, 0, 5), rule(W, 0, W, H + 40)};
    drawLayout(legende.PP(), l);
}

// Two groups, 1150 to 1850 and 1850 to W, repeat the texts 490, 1280 and 1285 in the second row.
// The rules inside a group (1350, 1600, 2050, 2300) take the offset 45 of the horizontal rule
// under the group captions; the rules at 1150 and 1850, where the groups begin, take none.
void k5_1999(PPLegendenCls& legende) {
    static const Layout l = {
        caption(5, L, T(475)), caption(1100, C, T(65)), caption(1500, L, T(3135)), caption(2150, L, T(3140)),
        lineFeed(),
        caption(5, L, T(3145)), caption(1045, R, T(1585)), caption(1345, R, T(490)), caption(1595, R, T(1280)),
        caption(1845, R, T(1285)), caption(2045, R, T(490)), caption(2295, R, T(1280)), caption(W - 5, R, T(1285)),
        pen(0, 0, 0), rule(1150, 45, W, 45), rule(0, 0, W, 0),
        pen(1, 0, 5), rule(0, 90, W, 90), rule(0, 0, 0, H + 40),
        pen(1, 0, 2), columnRule(1050), columnRule(1150), columnRule(1350, 45), columnRule(1600, 45),
        columnRule(1850), columnRule(2050, 45), columnRule(2300, 45),
        pen(1, 0, 5), rule(W, 0, W, H + 40)};
    drawLayout(legende.PP(), l);
}

// Serves two names that differ only in the first row. The test is for "Leg_BM_K4" alone, so
// another name entered for this function would get the head with T(1350). Both heads leave their
// row open, and the line feed that opens the second layout closes it.
void k4(PPLegendenCls& legende) {
    static const Layout k4 = {caption(0, L, T(1355)), caption(900, L, T(65))};
    static const Layout waLi = {caption(0, L, T(1350)), caption(300, L, T(1355)), caption(1200, L, T(65))};
    static const Layout rest = {lineFeed(),
                                caption(0, L, T(1385)),
                                caption(470, R, T(1410)),
                                caption(700, R, T(1415)),
                                caption(980, R, T(245)),
                                caption(1150, R, T(1420)),
                                caption(1300, R, {T(1425), "%"}),
                                caption(1550, R, T(255)),
                                caption(W, R, T(1430), brk)};
    Paginor_4& pp = legende.PP();
    drawLayout(pp, legende.zustand().LegendeAktuell == "Leg_BM_K4" ? k4 : waLi);
    drawLayout(pp, rest);
}

// The optional captions must be drawn between head and rest, while the first row is still open.
// They are centred at 1100 and 1690 like T(1540) and T(1545) in the row below, so each stands
// above its column; 1100 is the middle of the rules at 975 and 1225.
void pa(PPLegendenCls& legende) {
    static const Layout kopf = {caption(0, L, T(1350)), caption(300, L, T(1355))};
    static const Layout par1 = {caption(1100, C, T(480)), caption(1690, C, T(480))};
    static const Layout rest = {
        lineFeed(),
        caption(520, R, T(60)), caption(550, L, T(65)), caption(800, C, T(1385)), caption(1100, C, T(1540)),
        caption(1300, C, {T(1405), "  %"}), caption(1470, C, T(1415)), caption(1690, C, T(1545)),
        pen(0, 0, 1), rule(0, 0, W, 0), columnRule(975), columnRule(1225), columnRule(1375), columnRule(1575),
        columnRule(W),
        pen(1, 0, 2), rule(0, 0, 0, H + 40), rule(W, 0, W, H + 40)};
    Paginor_4& pp = legende.PP();
    drawLayout(pp, kopf);
    if (legendeParGesetzt(legende.zustand().LegendePar[1])) drawLayout(pp, par1);
    drawLayout(pp, rest);
}

// A list layout, followed by the further-costs block for the "…_WeitKos" names.
void mitWeiterenKosten(PPLegendenCls& legende, const Layout& l) {
    Paginor_4& pp = legende.PP();
    drawLayout(pp, l);
    const std::string& name = legende.zustand().LegendeAktuell;
    // The suffix has 8 characters. The length test comes first because the unsigned subtraction
    // would wrap for a shorter name and compare would throw. "Leg_BM_LO_WeitKos" has 17 characters
    // and is compared from index 9; "Leg_BM_LO" is compared from index 1 and does not match.
    if (name.size() > 8 && name.compare(name.size() - 8, 8, "_WeitKos") == 0) drawLayout(pp, weitereKosten());
}

void lo(PPLegendenCls& legende) {
    static const Layout l = {caption(0, L, T(1350)),    caption(300, L, T(1355)),
                             caption(1000, L, T(65)),   caption(1090, C, T(1360)),
                             caption(1130, L, T(1365)), caption(1500, R, {T(1370), " 1-4"}),
                             caption(W, R, T(1375))};
    mitWeiterenKosten(legende, l);
}

// The break after T(1395) parts the two rows. The second stays open, as the further-costs block
// brings its own line feed.
void ma(PPLegendenCls& legende) {
    static const Layout l = {
        caption(0, L, T(1350)), caption(280, L, T(1355)), caption(900, L, T(65)), caption(980, L, T(1366)),
        caption(1180, C, T(1380)), caption(1310, C, T(1385)), caption(1530, R, T(1390)), caption(W, R, T(1395), brk),
        caption(350, R, T(1400)), caption(480, R, {T(1405), "%"}), caption(680, R, T(1410)),
        caption(880, R, T(1415)), caption(1080, R, T(245)), caption(1230, R, T(1420)),
        caption(1350, R, {T(1425), "%"}), caption(1550, R, T(255)), caption(W, R, T(1430))};
    mitWeiterenKosten(legende, l);
}

void ge(PPLegendenCls& legende) {
    static const Layout l = {
        caption(0, L, T(1350)), caption(270, L, T(1355)), caption(900, L, T(65)), caption(970, L, T(1366)),
        caption(1350, R, T(1435)), caption(1520, R, T(1440)), caption(W, R, T(1395), brk),
        caption(100, L, T(1445)), caption(480, R, T(1450)), caption(680, R, T(1455)), caption(880, R, T(1460)),
        caption(1120, R, T(1465)), caption(1360, R, T(1470)), caption(1580, R, T(1475)),
        caption(W, R, {T(1480), "/", T(65)})};
    mitWeiterenKosten(legende, l);
}

// Three rows: the line feed ends the first, the break after T(1515) the second. The edges 360, 560
// and 760 recur in the second and third rows, so those captions stack and have to move together.
void k6(PPLegendenCls& legende) {
    static const Layout l = {
        caption(100, R, T(1485)), caption(150, L, T(1350)), caption(430, L, T(1355)), caption(1250, L, T(1445)),
        lineFeed(),
        caption(360, R, T(1490)), caption(560, R, T(1495)), caption(760, R, T(1500)), caption(880, R, T(1505)),
        caption(1100, C, T(1480)), caption(1440, C, T(1510)), caption(1690, C, T(1515), brk),
        caption(360, R, T(1520)), caption(560, R, {T(1525), " ", T(1530)}),
        caption(760, R, {T(1525), " ", up(1345)}), caption(1100, R, T(400)), caption(1310, R, T(1535)),
        caption(1420, R, T(1530)), caption(1550, R, up(1345)), caption(1670, R, T(1530)), caption(W, R, up(1345))};
    drawLayout(legende.PP(), l);
}

// Does not use mitWeiterenKosten, because here the plain form has captions that the "_WeitKos"
// form drops. The texts 490, 480 and 485 end at 1400, 1600 and W in both forms, so the cost
// columns below fit either heading.
void ak(PPLegendenCls& legende) {
    static const Layout kopf = {caption(0, L, T(1350)), caption(300, L, T(1355)), caption(1000, L, T(65))};
    static const Layout kosten = {caption(1400, R, T(490)), caption(1600, R, T(480)), caption(W, R, T(485))};
    drawLayout(legende.PP(), kopf);
    // "Leg_BM_AK_WeitKos" carries the cost captions in the further-costs block instead.
    if (legende.zustand().LegendeAktuell == "Leg_BM_AK_WeitKos")
        drawLayout(legende.PP(), weitereKosten());
    else
        drawLayout(legende.PP(), kosten);
}

}  // namespace

// Names that share a function are told apart again inside it by LegendeAktuell, so renaming a key
// also means changing the comparison in k4, ak or mitWeiterenKosten.
void addResourceListLayouts(LayoutChoice& choice) {
    choice["Leg_BM_K4_1999"] = k4_1999;
    choice["Leg_BM_K5_1999"] = k5_1999;
    choice["Leg_BM_K4"] = k4;
    choice["Leg_BM_K4_WaLi"] = k4;
    choice["Leg_BM_PA"] = pa;
    choice["Leg_BM_LO"] = lo;
    choice["Leg_BM_LO_WeitKos"] = lo;
    choice["Leg_BM_MA"] = ma;
    choice["Leg_BM_MA_WeitKos"] = ma;
    choice["Leg_BM_GE"] = ge;
    choice["Leg_BM_GE_WeitKos"] = ge;
    choice["Leg_BM_K6"] = k6;
    choice["Leg_BM_AK"] = ak;
    // Drawn by ak with the same captions as "Leg_BM_AK"; k5_1999 serves only the name with the
    // year.
    choice["Leg_BM_K5"] = ak;
    choice["Leg_BM_AK_WeitKos"] = ak;
}

}  // namespace bau::legenden
