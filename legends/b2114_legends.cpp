// The two lists of the data exchange after ÖNORM B 2114, cases of
// `Leg_AR_RE`: the export list's ruled heading of four lines with its
// footer box ("Leg_B2114_Exp") and the single caption line "Leg_B2114M0".
// After the export list the legend font at 9 point and the thin pen stay
// set, and the position stays in the page footer.

#include "legends/billing_legends.h"

#include "base/date_value.h"
#include "base/format.h"
#include "base/settings.h"
#include "platform/textservice/textdienst.h"
#include "project/project_state.h"

#include <array>

namespace bau::legenden {

namespace {

void exportKopfRegeln(Paginor_4& pp) {
    static const Layout l = [] {
        Layout r = {pen(0, 0, 1), rule(0, 110, W, 110), rule(0, 180, W, 180), rule(0, 250, W, 250)};
        for (int32_t x : {430, 540, 620, 1280, 1350}) r.push_back(rule(x, 110, x, 180));
        for (int32_t x : {300, 390, 660, 850, 1040, 1230}) r.push_back(rule(x, 180, x, 250));
        for (int32_t x : {150, 1420}) r.push_back(rule(x, 110, x, 250));
        return r;
    }();
    drawLayout(pp, l, Face::Caption);
}

// Project, today's date and the page; the host's three values.
void exportKopfZeilen(const ArReAufruf& a) {
    Paginor_4& pp = a.pp;
    const std::string& font = einstellungen().glPPFont;
    pp.SetFont(font, 10.0, false, false, false);
    const std::array<std::string, 1> projekt = {projektZustand().werte.Bez1};
    a.draw({caption(0, L, {T(85), ": ", held(0)})}, projekt);
    pp.PrintCaption(1250, FormatDate(Now(), "dd.mm.yyyy"), 0, false, -1, 0, std::string());
    const int32_t x = pp.UsableWidth() - 10;
    pp.PrintCaption(x, textdienst().GetDruckText(90) + ": " + Format(pp.PageNumber(), "####"), R, false, -1, 0,
                    std::string());
    pp.AdvanceLines(1.0);
    // Variant concatenation: Empty and Null print as nothing.
    std::array<std::string, 3> werte;
    for (std::size_t i = 0; i < 3; ++i) werte[i] = Concat(Variant(std::string()), a.par(int(i) + 1)).toString();
    static const Layout hostWerte = {caption(0, L, {T(800), ": ", held(0)}), caption(800, L, {T(805), ": ", held(1)}),
                                     caption(1300, L, {T(810), ": ", held(2)})};
    a.draw(hostWerte, werte);
}

void exportSpalten(const ArReAufruf& a) {
    static const Layout zeile1 = {caption(180, L, T(820)), caption(450, L, T(825)), caption(550, L, T(830)),
                                  caption(650, L, T(835)), caption(1360, L, T(65))};
    static const Layout zeile2 = {caption(0, L, T(840)),           caption(160, L, T(845)),
                                  caption(310, L, T(850)),         caption(650, R, {T(855), " 1"}),
                                  caption(840, R, {T(855), " 2"}), caption(1030, R, {T(855), " 3"}),
                                  caption(1220, R, {T(855), " 4"}), caption(1410, R, {T(855), " 5"}),
                                  caption(W - 10, R, T(880))};
    a.pp.AdvanceLines(1.8);
    a.draw(zeile1);
    a.pp.AdvanceLines(1.9);
    a.draw(zeile2);
}

void exportFuss(const ArReAufruf& a) {
    Paginor_4& pp = a.pp;
    pp.DrawLine(0, 0, pp.UsableWidth(), 0, kAreaFooter);
    pp.DrawLine(0, 200, pp.UsableWidth(), 200, kAreaFooter);
    pp.DrawLine(700, 0, 700, 200, kAreaFooter);
    pp.DrawLine(1450, 0, 1450, 200, kAreaFooter);
    const std::string& font = einstellungen().glPPFont;
    pp.SetFont(font, 9.0, false);
    pp.SetCurrentY(10, kAreaFooter);
    static const Layout l = {caption(0, L, T(720)),   caption(750, L, T(730)), caption(1500, L, T(1200)),
                             advanceY(140),           caption(0, L, T(1205)), caption(750, L, T(1210))};
    a.draw(l);
}

void exportListe(const ArReAufruf& a) {
    exportKopfRegeln(a.pp);
    exportKopfZeilen(a);
    exportSpalten(a);
    exportFuss(a);
}

void m0Liste(const ArReAufruf& a) {
    static const Layout l = {caption(0, L, T(1620)), caption(100, L, T(45)), caption(400, L, {T(825), "/", T(701)}),
                             caption(550, L, T(830)), caption(900, R, {T(60), " (*1000)"}, brk)};
    a.draw(l);
}

}  // namespace

void addExchangeListCases(ArReFaelle& faelle) {
    fallEintragen(faelle, "Leg_B2114_Exp", exportListe);
    fallEintragen(faelle, "Leg_B2114M0", m0Liste);
}

}  // namespace bau::legenden
