// The measurement-sheet headings: "Leg_Ambl01", "Leg_Ambl01P", "Leg_Ambl02",
// "Leg_Ambl02Z", "Leg_Ambl03", "Leg_Ambl03Q", "Leg_Ambl04", "Leg_AMBL_V1"
// and "Leg_AMBL_V2". Only parameters 1 and 10 and the preview's layout
// mode change what is drawn.

#include "legends/billing_legends.h"

#include <array>

namespace bau::legenden {

namespace {

// Both sheets share the first line; the second differs by name, and the
// plain sheet ("P") chooses its right end by parameter 10.
void ambl01(const ArReAufruf& a) {
    static const Layout zeile1 = {caption(0, L, T(45)), caption(330, L, T(50), brk)};
    static const Layout blatt = {caption(150, L, T(1590)), caption(1720, R, T(880)), caption(W, R, T(65))};
    static const Layout plan = {caption(0, L, T(1590)), caption(1210, R, T(880)), caption(W - 520, R, T(65))};
    static const Layout betrag = {caption(W - 280, R, T(80)), caption(W, R, T(500))};
    static const Layout menge = {caption(W - 280, R, {T(1595), "/", T(65)}), caption(W, R, T(1645))};
    a.draw(zeile1);
    if (a.name == "Leg_Ambl01") a.draw(blatt);
    if (a.name != "Leg_Ambl01P") return;
    a.draw(plan);
    if (a.par(10) == Variant(int16_t(2))) a.draw(betrag);
    if (a.par(10) == Variant(int16_t(3))) a.draw(menge);
}

void ambl02(const ArReAufruf& a) {
    static const Layout kopf = {caption(0, L, T(1020)),    caption(330, L, T(695)),  caption(1100, L, T(700)),
                                caption(1300, R, T(705)),  caption(1400, R, T(1040)), caption(W, R, T(1600), brk),
                                caption(0, L, T(1605)),    caption(100, L, T(42))};
    static const Layout form0 = {caption(400, L, T(1610)), caption(1680, R, T(60)), caption(1700, L, T(65))};
    static const Layout form1 = {caption(400, L, T(50)), caption(1100, L, T(1610)), caption(W - 120, R, T(60)),
                                 caption(W - 100, L, T(65))};
    a.draw(kopf);
    a.draw(a.pp.LayoutMode() == 0 ? form0 : form1);
}

void ambl02Z(const ArReAufruf& a) {
    static const Layout l = {caption(0, L, T(42)), caption(300, L, T(50))};
    static const Layout betrag = {caption(W - 300, R, T(80)), caption(W, R, T(500))};
    a.draw(l);
    if (legendeParGesetzt(a.par(1))) a.draw(betrag);
}

// The column positions 1, 2, 4, 5, 7 and 9, filled at every call before
// the first caption; the usable width is read once, as the table is filled.
// A sheet "Leg_Ambl03" that shows amounts takes the right column of the
// quantity sheet: its own column has no place for them.
using Spalten = std::array<int32_t, 10>;

Spalten ambl03Spalten(const ArReAufruf& a, bool betraege) {
    const int32_t w = a.pp.UsableWidth();
    Spalten p{};
    if (a.name == "Leg_Ambl03" && !betraege) {
        p[2] = 300, p[4] = 1700, p[5] = w;
    } else if (a.name == "Leg_Ambl03Q" && legendeParGeloescht(a.par(1))) {
        p[1] = 300, p[2] = 1000, p[4] = 2460, p[5] = w;
    } else {
        p[1] = 300, p[2] = 850, p[4] = 2000, p[5] = 2090, p[7] = 2300, p[9] = w;
    }
    return p;
}

void ambl03(const ArReAufruf& a) {
    const bool betraege = legendeParGesetzt(a.par(1));
    const Spalten p = ambl03Spalten(a, betraege);
    Layout l = {caption(0, L, T(45))};
    if (a.name == "Leg_Ambl03Q") l.push_back(caption(p[1], L, T(50)));
    l.push_back(caption(p[2], L, T(1590)));
    l.push_back(caption(p[4], R, T(880)));
    l.push_back(caption(p[5], R, T(65)));
    if (betraege) {
        l.push_back(caption(p[7], R, T(80)));
        l.push_back(caption(p[9], R, T(500)));
    }
    a.draw(l);
}

void ambl04(const ArReAufruf& a) {
    static const Layout l = {caption(0, L, T(1020)),   caption(330, L, T(695)),   caption(1100, L, T(700)),
                             caption(1300, R, T(705)), caption(1400, R, T(1040)), caption(W, R, T(1600), brk),
                             caption(0, L, T(1606)),   caption(70, L, T(42)),     caption(330, L, T(1610)),
                             caption(1700, R, T(60)),  caption(W, R, T(65))};
    a.draw(l);
}

void amblV1(const ArReAufruf& a) {
    static const Layout l = {caption(0, L, T(1760)),    caption(150, L, T(695)),   caption(880, L, T(701)),
                             caption(980, L, T(705)),   caption(1080, L, T(1040)), caption(1180, L, T(1045)),
                             caption(1280, L, T(1050)), caption(1380, L, T(1055)), caption(1480, L, T(1060)),
                             caption(1580, L, T(1070)), caption(1620, L, T(180))};
    a.draw(l);
}

void amblV2(const ArReAufruf& a) {
    static const Layout l = {caption(200, L, T(1020)), caption(350, L, T(695))};
    a.draw(l);
}

}  // namespace

void addMeasurementSheetCases(ArReFaelle& f) {
    fallEintragen(f, "Leg_Ambl01", ambl01);
    fallEintragen(f, "Leg_Ambl01P", ambl01);
    fallEintragen(f, "Leg_Ambl02", ambl02);
    fallEintragen(f, "Leg_Ambl02Z", ambl02Z);
    fallEintragen(f, "Leg_Ambl03", ambl03);
    fallEintragen(f, "Leg_Ambl03Q", ambl03);
    fallEintragen(f, "Leg_Ambl04", ambl04);
    fallEintragen(f, "Leg_AMBL_V1", amblV1);
    fallEintragen(f, "Leg_AMBL_V2", amblV2);
}

}  // namespace bau::legenden
