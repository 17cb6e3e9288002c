// `BalkenplanLegendeDrucken`: the heading of the schedule bar chart. Three
// column captions, the chart's frame rules, one column per month with its
// initial, heavier rules at quarters and years, and the years centred over
// their months. "Leg_PL" belongs to the same procedure and draws nothing.
//
// Month numbers, years, the column count and width are 16-bit values as the
// chart's parameters are: a column offset (i - 1) × w or a year that leaves
// that range stops the drawing with error 6 at that column, never wraps.

#include "legends/office_legends.h"

#include "base/basic_types.h"
#include "base/legend_procedures.h"
#include "base/numbers.h"
#include "base/qv4.h"
#include "base/strings.h"
#include "legends/layout_rows.h"

#include <array>
#include <limits>

namespace bau {

namespace {

using namespace legenden;

constexpr const char* kMessText = "\xC4g";  // "Äg", the line height's measure

constexpr std::array<const char*, 13> kMonatsBuchstabe = {"", "J", "F", "M", "A", "M", "J",
                                                          "J", "A", "S", "O", "N", "D"};

int16_t ganz16(int64_t v) {
    if (v < std::numeric_limits<int16_t>::min() || v > std::numeric_limits<int16_t>::max()) raiseOverflow();
    return static_cast<int16_t>(v);
}

int32_t ganz32(int64_t v) {
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) raiseOverflow();
    return static_cast<int32_t>(v);
}

// The chart's parameters, converted once on entry.
struct Plan {
    int16_t monat = 0;  // the month before the first column
    int16_t jahr = 0;
    int16_t n = 0;      // month columns
    int32_t l = 0;      // x of the first column
    int16_t w = 0;      // column width
    int16_t h = 0;      // line height
};

Plan planLesen(PPLegendenCls& legende) {
    const auto& par = legende.zustand().LegendePar;
    Plan p;
    const std::string erster = par[1].toString();  // "mm.yyyy"
    p.monat = CInt(Val(Left(erster, 2)) - 1);
    p.jahr = CInt(Val(Right(erster, 4)));
    p.n = par[2].toInteger();
    p.l = par[3].toLong();
    p.w = par[4].toInteger();
    return p;
}

// Chart bottom: body, two gaps and the legend, read anew at each use.
int32_t unten(Paginor_4& pp) {
    const int64_t body = pp.BodyHeight();
    const int64_t gap = pp.AreaGap();
    const int64_t legend = pp.LegendHeight();
    return ganz32(body + 2 * gap + legend);
}

void caption(Paginor_4& pp, int32_t x, const std::string& text, int32_t align) {
    pp.PrintCaption(x, text, align, false, -1, 0, std::string());
}

// A frame rule from the current line of the body down to the chart bottom.
void rahmenRegel(Paginor_4& pp, int32_t x) {
    const int32_t y = pp.GetCurrentY(kAreaBody);
    pp.DrawLine(x, y, x, unten(pp), kAreaLegend);
}

void rahmen(Paginor_4& pp, PPLegendenCls& legende, const Plan& p) {
    caption(pp, 10, "Gr.", L);
    caption(pp, 80, "Positionsnummer", L);
    caption(pp, 410, "Positionstext", L);
    pp.SetCurrentY(0, kAreaBody);
    const int32_t y1 = pp.GetCurrentY(kAreaBody);
    const int32_t x2 = pp.UsableWidth();
    pp.DrawLine(0, y1, x2, pp.GetCurrentY(kAreaBody), kAreaLegend);
    for (int32_t x : {0, 70, 400}) rahmenRegel(pp, x);
    // The parameter itself once more, as the chart's own rule.
    rahmenRegel(pp, legende.zustand().LegendePar[3].toLong());
    pp.SetPen(0, 0, 7);
    rahmenRegel(pp, p.l);
    pp.AdvanceLines(1.0);
    const int32_t ya = ganz32(int64_t(p.h) + pp.GetCurrentY(kAreaBody));
    const int32_t xb = pp.UsableWidth();
    const int32_t yb = ganz32(int64_t(p.h) + pp.GetCurrentY(kAreaBody));
    pp.DrawLine(0, ya, xb, yb, kAreaLegend);
}

// The month columns; returns the x of the last January rule (l when none).
int32_t monate(Paginor_4& pp, Plan& p) {
    int32_t letzterJanuar = p.l;
    std::string buchstabe;
    for (int32_t i = 1; i <= p.n; ++i) {
        p.monat = ganz16(int32_t(p.monat) + 1);
        if (p.monat > 12) {
            p.monat = 1;
            p.jahr = ganz16(int32_t(p.jahr) + 1);
        }
        if (p.monat >= 1 && p.monat <= 12) buchstabe = kMonatsBuchstabe[std::size_t(p.monat)];
        const int32_t x = ganz32(int64_t(p.l) + ganz16(int64_t(i - 1) * p.w));
        pp.SetCurrentY(p.h, kAreaLegend);
        caption(pp, CLng(double(x) + p.w / 2.0), buchstabe, C);
        if (p.monat == 1) {
            pp.SetPen(3, 0, 7);
            pp.DrawLine(x, 0, x, unten(pp), kAreaLegend);
            const double mitte = letzterJanuar + (double(x) - letzterJanuar) / 2.0;
            if (mitte > p.l) {
                pp.SetCurrentY(0, kAreaLegend);
                caption(pp, CLng(mitte), std::to_string(ganz16(int32_t(p.jahr) - 1)), C);
                pp.SetCurrentY(p.h, kAreaLegend);
            }
            letzterJanuar = x;
        } else {
            const bool quartal = p.monat == 4 || p.monat == 7 || p.monat == 10;
            pp.SetPen(3, 0, quartal ? 3 : 1);
            pp.DrawLine(x, p.h, x, unten(pp), kAreaLegend);
        }
    }
    // The 16-bit counter steps past its range after a last column of 32767.
    if (p.n == std::numeric_limits<int16_t>::max()) raiseOverflow();
    return letzterJanuar;
}

void balkenplan(PPLegendenCls& legende) {
    Paginor_4& pp = legende.PP();
    Plan p = planLesen(legende);
    p.h = CInt(pp.TextHeight(kMessText));
    rahmen(pp, legende, p);
    pp.SetCurrentY(pp.HeaderHeight(), kAreaHeader);
    const int32_t letzterJanuar = monate(pp, p);
    pp.SetCurrentY(0, kAreaLegend);
    const int32_t xe = p.n >= 1 ? ganz32(int64_t(p.l) + ganz16(int32_t(p.n) * p.w)) : p.l;
    caption(pp, CLng(letzterJanuar + (double(xe) - letzterJanuar) / 2.0), std::to_string(p.jahr), C);
}

[[maybe_unused]] const bool gEingetragen = [] {
    legendenProzedurEintragen(LegendenProzedur::BalkenplanLegendeDrucken, BalkenplanLegendeDrucken);
    return true;
}();

}  // namespace

void BalkenplanLegendeDrucken(PPLegendenCls& legende) {
    const std::string name = legende.zustand().LegendeAktuell;
    if (name == "Planung_Balkenplan") {
        balkenplan(legende);
    } else if (name == "Leg_PL") {
        LeerProzedur0();
    }
}

}  // namespace bau
