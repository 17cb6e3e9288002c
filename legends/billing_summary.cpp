// The summary-sheet heading "Leg_SuBl01": line 1 by parameters 2 and 4,
// line 2 either the standard column heading or a key-column heading whose
// three keys (texts 1040, 705, 700) stand in the order parameter 1 names.
// Flags act only as True or False: 1 is neither.

#include "legends/billing_legends.h"

#include <array>

namespace bau::legenden {

namespace {

// Parameter 1 as an order 1 to 7 of the key columns; 0 for any other value.
int reihenfolge(const Variant& par1) {
    if (par1.isArray() || par1.isError()) return 0;
    for (int16_t k = 1; k <= 7; ++k)
        if (par1 == Variant(k)) return k;
    return 0;
}

// x of the keys 1040, 705 and 700 for the orders 1 to 7: the first key at
// 0, each further one a step of 80 or 120 to the right.
struct Schluessel {
    int32_t x1040, x705, x700;
};
constexpr std::array<Schluessel, 8> kSchluessel = {{{0, 0, 0},
                                                     {0, 80, 160},
                                                     {0, 200, 80},
                                                     {200, 0, 80},
                                                     {80, 0, 200},
                                                     {120, 200, 0},
                                                     {200, 120, 0},
                                                     {200, 120, 0}}};

void zeile1(const ArReAufruf& a) {
    static const Layout anfang = {caption(0, L, T(45)), caption(325, L, T(50))};
    static const Layout betrag = {caption(1350, R, T(80)), caption(1430, R, {" / ", T(65)})};
    static const Layout menge = {caption(1720, R, T(1115)), caption(W, R, T(65))};
    static const Layout ende = {caption(W, R, T(65))};
    a.draw(anfang);
    if (legendeParGesetzt(a.par(4))) a.draw(betrag);
    if (legendeParGesetzt(a.par(2))) a.draw(menge);
    if (legendeParGeloescht(a.par(4)) && legendeParGeloescht(a.par(2))) a.draw(ende);
    a.draw({lineFeed()});
}

// The one step sequence of the seven orders.
void schluesselKopf(const ArReAufruf& a, int ordnung) {
    const Schluessel& s = kSchluessel[std::size_t(ordnung)];
    const bool p3Geloescht = legendeParGeloescht(a.par(3));
    Layout l = {caption(s.x1040, L, T(1040)), caption(s.x705, L, T(705)), caption(s.x700, L, T(700)),
                caption(300, L, T(1020)),     caption(500, L, T(695)),    caption(1350, R, T(1021)),
                caption(1430, R, T(65))};
    if (ordnung <= 2 && p3Geloescht) l.push_back(caption(1720, R, {T(1040), "-", T(115)}));
    if (ordnung <= 2 && !p3Geloescht) l.push_back(caption(1700, R, T(500)));
    if (ordnung == 3 || ordnung == 4) l.push_back(caption(1700, R, {T(705), "-", T(115)}));
    if (ordnung == 5 || ordnung == 6) l.push_back(caption(1700, R, {T(701), "-", T(115)}));
    if (ordnung == 7) l.push_back(caption(1700, R, T(115)));
    if (p3Geloescht) l.push_back(caption(W, R, T(65), brk));
    a.draw(l);
}

void subl01(const ArReAufruf& a) {
    static const Layout standard = {caption(125, L, T(1020)), caption(325, L, T(695)),  caption(900, L, T(700)),
                                    caption(1050, L, T(1040)), caption(1125, L, T(705)), caption(1200, L, T(1615)),
                                    caption(1400, C, T(710)),  caption(1700, R, T(880)), caption(W, R, T(65), brk)};
    static const Layout zeile1605 = {caption(0, L, T(1605))};
    zeile1(a);
    const Variant par1 = a.par(1);
    if (par1 == Variant(int16_t(0)) && legendeParGesetzt(a.par(5))) a.draw(zeile1605);
    if (const int ordnung = reihenfolge(par1); ordnung != 0)
        schluesselKopf(a, ordnung);
    else
        a.draw(standard);
    a.draw({advanceY(50)});
    a.pp.SetFont(std::nullopt, std::nullopt, std::nullopt, std::nullopt, false);
}

}  // namespace

void addSummarySheetCase(ArReFaelle& f) { fallEintragen(f, "Leg_SuBl01", subl01); }

}  // namespace bau::legenden
