// `K7LegendeDrucken`: the column headings of the calculation-sheet legends
// "Leg_K7" (ruled and book sheet) and "Leg_K7_Buch", drawn on the sheet's
// print object.

#include "base/page_legend.h"
#include "base/strings.h"
#include "core/automation_error.h"
#include "core/status.h"
#include "legends/k7_sheet_print.h"
#include "platform/textservice/textdienst.h"
#include "project/project_state.h"

#include <limits>

namespace bau {

namespace {

// Draws the column headings of the two sheet legends on the print object held in the print state.
// `K7LegendeDrucken` checks that state, measures legend and body, and passes a `Kopf` to the
// routine for the current legend name. Both routines take their x positions from `K7Spalten`, the
// table the row print uses too, so captions stand over their columns. The caller must have set
// print object and column table before.
bool an(int16_t flag) { return flag != 0; }

// Callers add in 64 bits and narrow here, so a position outside the 32-bit range raises an
// overflow instead of wrapping to the other side of the page.
int32_t summe(int64_t v) {
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        throw AutomationError(err::kOverflow, "K7LegendeDrucken", errorText(err::kOverflow));
    return static_cast<int32_t>(v);
}

// The component captions are the project's names right-trimmed (they are
// stored blank-padded to 10 characters).
struct Kopf {
    // Both are references into the print state: `K7DruckObjekt` must not be replaced while a
    // heading is being drawn.
    Paginor_4& pp;
    const K7DruckZustand& z;
    int32_t legendHoehe = 0;
    int32_t hoehe = 0;  // H: legend, body and two gaps

    // `K7LegendeDrucken` only rules out an empty table. A table that is too short is caught here;
    // the book sheet's heading at column 14 needs 15 entries.
    int32_t S(int i) const {
        if (i < 0 || std::size_t(i) >= z.K7Spalten.size())
            throw AutomationError(err::kSubscript, "K7Spalten", errorText(err::kSubscript));
        return z.K7Spalten[std::size_t(i)];
    }
    // The offset keeps captions clear of the rule at the column's x: with column 3 at 900, `S(3,
    // -8)` puts the caption at 892.
    int32_t S(int i, int32_t d) const { return summe(int64_t(S(i)) + d); }
    void text(int32_t x, const std::string& t, int32_t a, bool umbruch = false) {
        pp.PrintText(x, t, a, umbruch, int16_t(-1), 0, std::string());
    }
    std::string T(int32_t n) { return textdienst().GetDruckText(n); }
    void linie(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t region = kAreaLegend) {
        pp.DrawLine(x1, y1, x2, y2, region);
    }
};

void legK7(Kopf& k) {
    const K7DruckZustand& z = k.z;
    const ProjektWerte& w = projektZustand().werte;
    // The components own columns 5 to 8. A fifth would land on column 9, which holds the total, so
    // higher counts are cut to 4; with 0 the loops draw nothing.
    const int n = w.PaCounter > 4 ? 4 : w.PaCounter;
    Paginor_4& pp = k.pp;
    pp.SetFont(std::nullopt, 8.0, false, false, true);
    k.text(10, k.T(45), 1);
    k.text(k.S(1), k.T(835), 1);
    k.text(k.S(13, 8), k.T(65), 1);
    if (z.K7Blattart != "0") {
        k.text(k.S(13, -8), k.T(1115), 2);
        k.text(k.S(14, -8), k.T(1250), 2, true);
    } else {
        // In the other branch the last caption carries the line break. Without those captions the
        // feed has to be made here, or the second heading row would print over the first.
        pp.LineFeed(1.0);
    }
    if (an(z.K7DruckBMNummer)) k.text(10, k.T(1781), 1);
    // Formula and description share column 10, so their captions are joined: both flags on give
    // the two texts with " / " between them, one flag gives its text alone, none prints nothing.
    std::string spalte;
    if (an(z.K7DruckAnsatz)) spalte = k.T(1610);
    if (an(z.K7DruckBMText)) spalte += (spalte.empty() ? "" : " / ") + k.T(1355);
    if (!spalte.empty()) k.text(k.S(10), spalte, 1);
    if (an(z.K7DruckBAS)) k.text(k.S(2, -20), k.T(1080), 2);
    k.text(k.S(3, -8), k.T(1845), 2);
    k.text(k.S(4, -8), z.K7WaehrungText + "/" + k.T(65), 2);
    for (int i = 1; i <= n; ++i) k.text(k.S(4 + i, -8), RTrim(w.EPText[std::size_t(i)]) + " (" + w.Waeh + ")", 2);
    k.text(k.S(9, -8), k.T(80) + " (" + w.Waeh + ")", 2, true);
    pp.SetFont(std::nullopt, std::nullopt, std::nullopt, std::nullopt, false);

    const int32_t lh = k.legendHoehe;
    pp.SetPen(0, 0, 1);
    k.linie(0, lh, pp.UsableWidth(), lh);
    pp.SetPen(0, 0, 3);
    // The outer sides run 40 units further down than the column rules. With legend 100, body 2000
    // and gaps of 10, `hoehe` is 2120 and the frame ends at 2160.
    const int32_t rahmen = summe(int64_t(k.hoehe) + 40);
    k.linie(0, 0, 0, rahmen);
    const int32_t w1 = pp.UsableWidth();
    k.linie(w1, 0, w1, rahmen);
    pp.SetPen(0, 2, 1);
    // The rules start at the top of the legend area and run on through the body, so one stroke
    // serves heading and rows.
    auto spaltenlinie = [&](int32_t x) { k.linie(x, 0, x, k.hoehe); };
    if (an(z.K7DruckBMNummer)) spaltenlinie(k.S(1, -8));
    spaltenlinie(k.S(3));
    for (int i = 1; i <= n; ++i) spaltenlinie(k.S(4 + i));
    pp.SetPen(0, 0, 3);
    if (z.K7Blattformat == "Q") spaltenlinie(k.S(2));
    spaltenlinie(k.S(4));
}

void legK7Buch(Kopf& k) {
    const K7DruckZustand& z = k.z;
    const ProjektWerte& w = projektZustand().werte;
    const int n = w.PaCounter > 4 ? 4 : w.PaCounter;
    Paginor_4& pp = k.pp;
    pp.SetPosition(0, kAreaLegend);
    pp.SetPen(0, 5, 5);
    pp.SetFill(0, 15790320, 0);
    // The band hangs on the body's current position, not on the legend's, which was just set to 0.
    const int32_t y = pp.GetPosition(kAreaBody);
    // A light grey band without border across the page.
    const int32_t breite = pp.UsableWidth();
    pp.DrawBox(0, y, breite, summe(int64_t(y) + 70), kAreaBody);
    pp.SetFill(0, 0, 0);
    pp.SetFont(std::nullopt, 8.0, false, false, true);
    k.text(8, "Positionsnummer", 1);
    k.text(k.S(1), "Positionsstichwort", 1);
    if (z.K7Blattart != "0") {
        k.text(k.S(13, 8), "EH", 1);
        k.text(k.S(13, -8), "LV-Menge", 2);
        k.text(k.S(14, -8), "PZZA", 2, true);
    } else {
        k.text(k.S(4, -8), "Pos-EH", 2, true);
    }
    if (an(z.K7DruckBMNummer)) k.text(8, "BM-Nummer", 1);
    if (an(z.K7DruckBMText)) k.text(k.S(10), "Betriebsmittelbezeichnung", 1);
    if (an(z.K7DruckAnsatz)) {
        // Equal x positions mean that formula and description share a column. The formula heading
        // then moves 360 units to the right behind a slash; with both at 400 it stands at 760.
        if (k.S(11) == k.S(10))
            k.text(k.S(10, 360), "/  Ansatzformel", 1);
        else
            k.text(k.S(11), "Ansatzformel", 1);
    }
    if (an(z.K7DruckBAS)) k.text(k.S(2, -20), "BASNr", 2);
    k.text(k.S(3, -8), "Ansatzmenge", 2);
    k.text(k.S(4, -8), z.K7WaehrungText + "/EH", 2);
    for (int i = 1; i <= n; ++i) k.text(k.S(4 + i, -8), RTrim(w.EPText[std::size_t(i)]), 2);
    k.text(k.S(9, -8), "Einheitspreis", 2);
    pp.SetFont(std::nullopt, std::nullopt, std::nullopt, std::nullopt, false);
    pp.SetPen(0, 0, 3);
    k.linie(0, 0, pp.UsableWidth(), 0, kAreaFooter);  // top of the footer
    pp.SetFont(std::nullopt, 6.0);
    pp.SetPosition(10, kAreaFooter);
    pp.SetFill(std::nullopt, std::nullopt, 0);
    const std::string version = pp.VersionText();
    const std::string text2 = pp.FooterText2();
    const std::string text3 = pp.FooterText3();
    // The footer's top rule is already drawn at this point, so with three empty texts it stays
    // without a caption.
    if (version.empty() && text2.empty() && text3.empty()) return;
    const int32_t rechts = pp.UsableWidth();
    k.text(rechts, k.T(95) + " " + version, 2, true);
}

}  // namespace

void K7LegendeDrucken() {
    const K7DruckZustand& z = k7DruckZustand();
    const std::string& name = legendenZustand().LegendeAktuell;
    // Any other legend name leaves before the state is checked, so it raises nothing when no sheet
    // print is set up.
    if (name != "Leg_K7" && name != "Leg_K7_Buch") return;
    if (!z.K7DruckObjekt || z.K7Spalten.empty())
        throw AutomationError(err::kObjectNotSet, "K7LegendeDrucken", errorText(err::kObjectNotSet));
    Kopf k{*z.K7DruckObjekt, z};
    const int64_t legende = k.pp.LegendHeight();
    const int64_t abstand = k.pp.RegionGap();
    const int64_t rumpf = k.pp.BodyHeight();
    k.legendHoehe = int32_t(legende);
    k.hoehe = summe(legende + rumpf + 2 * abstand);
    if (name == "Leg_K7")
        legK7(k);
    else
        legK7Buch(k);
}

}  // namespace bau
