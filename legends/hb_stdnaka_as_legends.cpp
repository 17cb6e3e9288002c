// The page blocks of three office lists: `HBLegendeDrucken` (surety
// letters, fixed captions), `StdNaKaLegendeDrucken` (hours lists and the
// week plan with its grid of rules in the list body) and `ASLegendeDrucken`
// (the AS lists). None reads a legend value.

#include "legends/office_legends.h"

#include "base/basic_types.h"
#include "base/legend_procedures.h"
#include "base/settings.h"
#include "base/strings.h"
#include "legends/layout_rows.h"
#include "platform/textservice/textdienst.h"

#include <limits>
#include <unordered_map>

namespace bau {

namespace {

using namespace legenden;

// The literal captions with a non-ASCII letter, as Windows-1252 bytes.
constexpr const char* kBeguenstigter = "Beg\xFCnstigter";            // "Begünstigter"
// The hex escape ends at the "n", which is no hex digit. A letter from a to f directly after such
// an escape would be read as part of it, so a text of that kind has to be split into two literals.
constexpr const char* kBeguenstigterName1 = "Beg\xFCnstigter Name 1";

// Built on the first call and shared afterwards. The keys are the legend names themselves, so a
// new surety list needs only an entry here.
const std::unordered_map<std::string, Layout>& hbLayouts() {
    static const std::unordered_map<std::string, Layout> t = [] {
        std::unordered_map<std::string, Layout> m;
        // Each brk closes a heading line, so "Leg_HB1" and "Leg_HB2" take three lines and
        // "Leg_HB3" takes five. The last caption of each has no brk and leaves its line open.
        m["Leg_HB1"] = {caption(0, L, "Haftbriefnr."),    caption(200, L, "Bauvorhaben"),
                        caption(550, L, "Baubezeichnung"), caption(W, R, "Ablauf AG", brk),
                        caption(550, L, "Bauleiter"),      caption(W, R, "Ablauf AN", brk),
                        caption(200, L, "Gewerk"),         caption(550, L, "Gewerkbezeichnung"),
                        caption(1300, L, "Art"),           caption(W, R, "Betrag")};
        m["Leg_HB2"] = {caption(0, L, "Haftbriefnr."),       caption(150, L, "Baubezeichnung"),
                        caption(750, L, "HBrDatum"),         caption(925, L, "HBrAblauf"),
                        caption(1100, L, "Gw.Ablf-AG"),      caption(1275, L, "Gw.Ablf-AN"),
                        caption(W, R, "Haftungsbetrag", brk), caption(150, L, kBeguenstigterName1),
                        caption(750, L, "Bank"),             caption(925, L, "Bankbezeichnung"),
                        caption(W, R, "Art", brk),           caption(150, L, "Gewerk"),
                        caption(250, L, "Gewerkbezeichnung"), caption(925, L, "Bauleiter")};
        m["Leg_HB3"] = {caption(0, L, "Haftbriefnr."),       caption(200, L, "Banknr."),
                        caption(350, L, "Bankbezeichnung"),  caption(1000, L, "Art"),
                        caption(W, R, "Haftungsbetrag", brk), caption(200, L, "Bauvorhaben"),
                        caption(550, L, "Baubezeichnung"),   caption(W, R, "Bauleiter", brk),
                        caption(200, L, "Gewerk"),           caption(550, L, "Gewerkbezeichnung", brk),
                        caption(400, L, "Firma"),            caption(1100, L, kBeguenstigter, brk),
                        caption(200, L, "HBrDatum"),         caption(550, L, "HBrAblauf"),
                        caption(900, L, "Gw.Ablf-AG"),       caption(1250, L, "Gw.Ablf-AN")};
        return m;
    }();
    return t;
}

// The grid's edges are summed in 64 bits and checked here, so an extreme height raises an overflow
// rather than wrapping to a wrong coordinate.
int32_t lang(int64_t v) {
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) raiseOverflow();
    return static_cast<int32_t>(v);
}

// The week plan: twelve day columns of width 100 between 1250 and 2450,
// cut from text 1825 two characters each, and their rules through legend
// and body (area 4, from above the body's top).
void wochenplan(Paginor_4& pp) {
    // The day names are fetched anew for each page, while the fixed captions around them are
    // static layouts.
    const std::string tage = textdienst().GetDruckText(1825);
    static const Layout kopf = {caption(8, L, T(470)), caption(300, L, T(475)), caption(1190, R, T(1830)),
                                caption(1200, L, T(65))};
    drawLayout(pp, kopf, Face::Caption);
    // Each name is centred in its column: i = 1 takes characters 1 and 2 at x 1300, between the
    // rules at 1250 and 1350, and i = 12 takes characters 23 and 24 at x 2400. Text 1825 therefore
    // has to keep exactly two characters per day. No caption ends the line here, so all twelve
    // stay beside the headings already drawn.
    for (int32_t i = 1; i <= 12; ++i)
        pp.PrintCaption(1200 + 100 * i, Mid(tage, 2 * i - 1, 2), C, false, -1, 0, std::string());
    // The last caption of the heading line; its brk ends the line that the first layout and the
    // day names left open.
    drawLayout(pp, {caption(2460, L, T(1835), brk)}, Face::Caption);
    pp.AdvanceY(30);
    // The y is negative because the rules are drawn in body coordinates but begin above the
    // legend: a legend height of 120 gives -170.
    const int32_t oben = lang(-(int64_t(pp.LegendHeight()) + 50));
    const int32_t unten = lang(int64_t(pp.BodyHeight()) + 50);
    // The two outer sides run 40 further down than the column rules: a body height of 2000 gives
    // 2050 for the columns and 2090 for the sides.
    const int32_t untenRahmen = lang(int64_t(unten) + 40);
    pp.SetPen(1, 0, 1);
    // Draws the eleven inner rules from x 1350 to 2350; the edges at 1250 and 2450 are left to the
    // next pen.
    for (int32_t i = 1; i <= 11; ++i) pp.DrawLine(1250 + 100 * i, oben, 1250 + 100 * i, unten, kAreaBody);
    pp.SetPen(1, 0, 3);
    // The edges of the day grid and its middle. The rule at 1850 was already drawn by the loop
    // above (i = 6) and is drawn over here, parting the twelve columns into two groups of six.
    for (int32_t x : {2450, 1250, 1850}) pp.DrawLine(x, oben, x, unten, kAreaBody);
    pp.DrawLine(0, oben, 0, untenRahmen, kAreaBody);
    const int32_t x1 = pp.UsableWidth();
    const int32_t x2 = pp.UsableWidth();
    pp.DrawLine(x1, oben, x2, untenRahmen, kAreaBody);
    pp.AdvanceLines(1.0);
}

// Each of the three layouts ends its own line, so the optional middle one can be left out without
// shifting captions into a neighbouring line: two lines without it, three with it.
void stundenliste(Paginor_4& pp, bool mitBAS) {
    static const Layout kopf = {caption(0, L, T(45)), caption(325, L, T(50)), caption(1640, R, T(1865)),
                                caption(1950, R, T(1870), brk)};
    static const Layout bas = {caption(325, L, T(370)), caption(425, L, T(1875)), caption(1100, R, T(1880)),
                               caption(1325, R, T(1100)), caption(1640, R, T(1885), brk)};
    static const Layout fuss = {caption(650, R, T(1115)),  caption(1000, R, T(1290)), caption(1330, R, T(1890)),
                                caption(1640, R, T(1866)), caption(1950, R, T(1895)), caption(2125, R, T(1900)),
                                caption(2300, R, T(1100)), caption(W, R, T(1905), brk)};
    drawLayout(pp, kopf, Face::Caption);
    if (mitBAS) drawLayout(pp, bas, Face::Caption);
    drawLayout(pp, fuss, Face::Caption);
}

// Registers all three procedures while the program's statics are initialised; the value itself is
// not used.
[[maybe_unused]] const bool gEingetragen = [] {
    legendenProzedurEintragen(LegendenProzedur::HBLegendeDrucken, HBLegendeDrucken);
    legendenProzedurEintragen(LegendenProzedur::StdNaKaLegendeDrucken, StdNaKaLegendeDrucken);
    legendenProzedurEintragen(LegendenProzedur::ASLegendeDrucken, ASLegendeDrucken);
    return true;
}();

}  // namespace

// A name outside the table draws nothing and raises no error.
void HBLegendeDrucken(PPLegendenCls& legende) {
    const std::string name = legende.zustand().LegendeAktuell;
    const auto it = hbLayouts().find(name);
    if (it != hbLayouts().end()) drawLayout(legende.PP(), it->second, Face::Caption);
}

void StdNaKaLegendeDrucken(PPLegendenCls& legende) {
    const std::string name = legende.zustand().LegendeAktuell;
    if (name == "Leg_WoPl") {
        wochenplan(legende.PP());
    } else if (name == "Leg_StdNaKa" || name == "Leg_StdNaKamBAS") {
        // Both hours lists share one drawer; the name is compared again only to decide whether the
        // additional line is drawn.
        stundenliste(legende.PP(), name == "Leg_StdNaKamBAS");
    }
}

void ASLegendeDrucken(PPLegendenCls& legende) {
    const std::string name = legende.zustand().LegendeAktuell;
    // Leaves before the font is set, so an unknown name changes nothing on the page.
    if (name != "Leg_AS_01" && name != "Leg_AS_02") return;
    Paginor_4& pp = legende.PP();
    // The legend font again, as the page end sets it.
    pp.SetFont(einstellungen().glPPFont, 8.0, false, false, true);
    static const Layout kopf = {caption(0, L, T(45)), caption(250, L, T(50)), caption(1000, C, T(1250)),
                                caption(1280, R, T(1255))};
    // Drawn between the other two layouts because all three form one line: kopf and this caption
    // leave it open, and only the last caption of fuss ends it. Without it the space between 1280
    // and 1720 carries no caption of its own.
    static const Layout as02 = {caption(1500, R, T(1260))};
    static const Layout fuss = {caption(1720, R, T(1265)), caption(W, R, T(65), brk)};
    drawLayout(pp, kopf, Face::Caption);
    if (name == "Leg_AS_02") drawLayout(pp, as02, Face::Caption);
    drawLayout(pp, fuss, Face::Caption);
}

}  // namespace bau
