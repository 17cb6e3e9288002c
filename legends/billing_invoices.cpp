// The invoice list headings: "Leg_RE_01" and "Leg_RE_AV", "Leg_RE_08",
// "Leg_RE_02", "Leg_RE_03" and "Leg_RE_2%", and "Leg_RE_04" with one column
// per price share of the open project. None reads a legend parameter.

#include "legends/billing_legends.h"

#include "project/project_state.h"

#include <array>

namespace bau::legenden {

namespace {

void re01(const ArReAufruf& a) {
    static const Layout pos = {caption(0, L, T(45))};
    static const Layout av = {caption(300, L, T(50)), caption(930, L, T(1250))};
    static const Layout re = {caption(310, R, T(46)), caption(325, L, T(50))};
    static const Layout rest = {caption(1230, R, T(60)), caption(1240, L, T(65)), caption(1535, R, T(80)),
                                caption(W, R, T(75))};
    a.draw(pos);
    a.draw(a.name == "Leg_RE_01" ? re : av);
    a.draw(rest);
}

void re08(const ArReAufruf& a) {
    static const Layout l = {caption(0, L, T(45)),     caption(310, R, T(46)),  caption(325, L, T(50)),
                             caption(1180, R, T(60)),  caption(1190, L, T(65)), caption(1485, R, T(80)),
                             caption(W, R, T(75))};
    a.draw(l);
}

// Two lines; the first is not ended by a caption but left by h + 5 units.
void re02(const ArReAufruf& a) {
    static const Layout zeile1 = {caption(0, L, T(45)), caption(310, R, T(46)), caption(325, L, T(50))};
    static const Layout skonto = {caption(W, R, T(1335))};
    static const Layout zeile2 = {caption(550, R, T(60)), caption(570, L, T(65)), caption(1050, R, T(70))};
    static const Layout skontoBetrag = {caption(1400, R, T(1340))};
    static const Layout ende = {caption(W, R, T(75))};
    a.draw(zeile1);
    if (a.name == "Leg_RE_2%") a.draw(skonto);
    a.draw({advanceY(a.h + 5)});
    a.draw(zeile2);
    if (a.name == "Leg_RE_03") a.draw(skontoBetrag);
    a.draw(ende);
}

// The columns 2 to 6 by the price-share count; share i stands at i + 2.
std::array<int32_t, 7> anteilSpalten(int16_t anzahl) {
    switch (anzahl) {
        case 1:
        case 2: return {0, 0, 525, 1000, 1400, 0, 0};
        case 3: return {0, 0, 525, 900, 1200, 1500, 0};
        case 4: return {0, 0, 375, 700, 975, 1250, 1525};
        default: return {};
    }
}

void re04(const ArReAufruf& a) {
    const ProjektWerte& w = projektZustand().werte;
    // A count outside 1 to 4 (-1 after an empty first name) has no share columns.
    const int anzahl = w.PaCounter >= 1 && w.PaCounter <= 4 ? w.PaCounter : 0;
    const std::array<int32_t, 7> p = anteilSpalten(w.PaCounter);
    const int32_t breite = a.pp.UsableWidth();  // read once for both right ends
    Layout l = {caption(0, L, T(45)),         caption(325, L, T(50)),           caption(breite, R, T(1335), brk),
                caption(260, R, T(46)),       caption(p[2], R, T(80)),          caption(p[2], L, {" / ", T(65)})};
    for (int i = 1; i <= anzahl; ++i) l.push_back(caption(p[std::size_t(i + 2)], R, held(i)));
    l.push_back(lineFeed());
    l.push_back(caption(p[2], R, T(60)));
    l.push_back(caption(p[2], L, {" ", T(65)}));
    for (int i = 1; i <= anzahl; ++i) l.push_back(caption(p[std::size_t(i + 2)], R, {T(116), "-", held(i)}));
    l.push_back(caption(breite, R, T(1345), brk));
    l.push_back(advanceY(50));
    const std::array<std::string, 5> t{std::string(), w.EPText[1], w.EPText[2], w.EPText[3], w.EPText[4]};
    a.draw(l, t);
}

}  // namespace

void addInvoiceCases(ArReFaelle& f) {
    fallEintragen(f, "Leg_RE_01", re01);
    fallEintragen(f, "Leg_RE_AV", re01);
    fallEintragen(f, "Leg_RE_08", re08);
    fallEintragen(f, "Leg_RE_02", re02);
    fallEintragen(f, "Leg_RE_03", re02);
    fallEintragen(f, "Leg_RE_2%", re02);
    fallEintragen(f, "Leg_RE_04", re04);
}

}  // namespace bau::legenden
