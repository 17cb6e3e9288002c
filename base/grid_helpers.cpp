/*
 * Measures, sizes and formats a spreadsheet grid by reading and writing its numbered members. The
 * working state is the grid's own: a routine points the row and column members at a target and
 * then writes attributes or triggers kAction. SS_BlockFormat opens a block, applies one change
 * directly or through the local helpers, closes the block and puts the pointers back. The width
 * routines rely on the grid to convert between column units and twips.
 */
#include "base/grid_helpers.h"

#include "base/numbers.h"
#include "platform/dialog/desktop.h"

#include <cmath>

namespace bau {

namespace {

constexpr double kMindestBreite = 3;

double zahl(const GridModel& g, int32_t member) { return dispNumber(g.get(member)); }

// "Value True": the value must equal True (-1); 1 is not True.
bool istWahr(const Variant& v) { return !v.isMissing() && v.isNumeric() && v.toDouble() == -1; }

// Sets the row height of a row to a multiple of the column-head row's.
void zeilenHoehe(GridModel& g, Long zeile, double mal) {
    g.put(grid::kRowHeight, dispNumber(g.get(grid::kRowHeight, 0)) * mal, zeile);
}

// Writes the attribute only when the value differs from what the block's
// first cell had.
void schalter(GridModel& g, int32_t member, const Variant& wert, bool vorher) {
    // True counts as -1 here, so a wert of 1 differs from both states and is written either way.
    if (wert.toDouble() != (vorher ? -1.0 : 0.0)) g.put(member, dispValueOf(wert));
}

// Redraw comes back on only if it was on at entry, so a caller that turned it off keeps it off.
// Setting under action 3 also raises the row to 1.5 times the head row, under 31 it does not;
// clearing returns the height to 1.0 for both.
void zeilenFormat(GridModel& g, Integer aktion, const Variant& wert, Long zeile1) {
    const bool neuZeichnen = dispBool(g.get(grid::kReDraw));
    if (neuZeichnen) g.put(grid::kReDraw, false);
    if (istWahr(wert)) {
        g.put(grid::kFlag207, false);
        g.put(grid::kTypeSetting16, int32_t(1));
        g.put(grid::kTypeSetting17, int32_t(4));
        g.put(grid::kAction, int32_t(16));
        if (aktion == 3) zeilenHoehe(g, zeile1, 1.5);
    } else {
        g.put(grid::kTypeSetting16, int32_t(0));
        g.put(grid::kTypeSetting17, int32_t(0));
        g.put(grid::kAction, int32_t(16));
        g.put(grid::kFlag207, false);
        zeilenHoehe(g, zeile1, 1.0);
    }
    if (neuZeichnen) g.put(grid::kReDraw, true);
}

}  // namespace

DispValue dispValueOf(const Variant& v) {
    switch (v.type()) {
        case VarType::Empty: return {};
        case VarType::Boolean: return v.toBool();
        case VarType::Integer:
        case VarType::Long: return int32_t(v.toLong());
        case VarType::String: return v.toString();
        default: return v.toDouble();
    }
}

Integer SS_MarkierteZeilen(GridModel& g, const Variant& spalte) {
    g.put(grid::kMaxRows, g.get(grid::kMaxRows));
    DispValue s = spalte.isMissing() ? DispValue(int32_t(1)) : dispValueOf(spalte);
    const auto start = int32_t(zahl(g, grid::kTopRow));
    Long n = 0;
    for (;;) {
        DispValue zeile = int32_t(start + n), teilweise = false;
        if (!dispBool(g.call(grid::kRowVisible, {&s, &zeile, &teilweise}))) break;
        ++n;
        // With top row 5, 7 rows in all and each of them visible, n reaches 3 and 8 > 7 ends the
        // count. Adding in double keeps the sum from overflowing near the largest Long.
        if (double(start) + n > zahl(g, grid::kMaxRows)) break;
    }
    return CInt(double(n));  // more rows than an Integer holds overflow (6)
}

Long SS_SpaltenBreite(GridModel& g, Integer von, Integer bis) {
    double t = 0;  // summed wide; a total beyond a Long overflows (6)
    // The Long counter can step past bis even at 32767. An empty range leaves t at 0 and so
    // returns the grid's width.
    for (Long i = von; i <= bis; ++i) {
        DispValue breite = double(float(dispNumber(g.get(grid::kColWidth, i)))), twips = int32_t(0);
        g.call(grid::kColWidthToTwips, {&breite, &twips});
        t += dispNumber(twips);
    }
    if (t <= 10) return CLng(double(g.Width()));
    return CLng(t);
}

// Adds up the visible columns, column 0 included, compares the total with the client width and
// gives the whole difference to this one column.
void SS_SpalteAnpassen(GridModel& g, Long& spalte) {
    g.put(grid::kReDraw, false);
    DispValue w = int32_t(0), h = int32_t(0);
    g.call(grid::kClientArea, {&w, &h});
    float u = 0;
    Long k = 0;
    const auto spalten = int32_t(zahl(g, grid::kMaxCols));
    for (int32_t i = 0; i <= spalten; ++i) {
        const double b = dispNumber(g.get(grid::kColWidth, i));
        if (b > 0) {
            u += float(b);
            ++k;
        }
    }
    DispValue breite = double(u), twips = int32_t(0);
    g.call(grid::kColWidthToTwips, {&breite, &twips});
    k -= 2;
    // With 6 visible columns and 15 twips per pixel this adds 4 * 15 = 60 twips to the converted
    // widths.
    const double t = dispNumber(twips) + std::nearbyint(double(k) * desktop().screen().twipsPerPixelX);
    const double d = dispNumber(w) - t;
    // The difference is converted as an absolute amount, so v carries its sign. 300 twips too many
    // take off their worth in units plus a further 0.1; 300 to spare add just their worth.
    const double v = d < 0 ? -1 : 1, e = d < 0 ? -0.1 : 0;
    DispValue frei = int32_t(std::lround(std::fabs(d))), einheiten = 0.0;
    g.call(grid::kTwipsToColWidth, {&frei, &einheiten});
    const double neu = dispNumber(g.get(grid::kColWidth, spalte)) + dispNumber(einheiten) * v + e;
    g.put(grid::kColWidth, neu > kMindestBreite ? neu : kMindestBreite, spalte);
    g.put(grid::kReDraw, true);
}

Variant SS_Anzeigewert(Variant& wert) {
    if (!wert.isNumeric()) return Variant("");
    // The 0 stored here falls below the 1E-9 limit of the next line, which is what makes an
    // oversized value come out blank.
    if (std::fabs(wert.toDouble()) > 1E20) wert = Variant(Integer(0));
    return std::fabs(wert.toDouble()) >= 1E-9 ? wert : Variant("");
}

void SS_BlockFormat(GridModel& g, Integer aktion, const Variant& wert, Long& zeile1, Long& zeile2, Long& spalte1,
                    Long& spalte2, const Variant& wert2) {
    const DispValue alteZeile = g.get(grid::kRow), alteSpalte = g.get(grid::kCol);
    g.put(grid::kRow, zeile1);
    g.put(grid::kCol, spalte1);
    // These flags are read before block mode goes on, while the pointers stand on the block's
    // first cell; schalter compares against them.
    const bool b207 = dispBool(g.get(grid::kFlag207));
    const bool b211 = dispBool(g.get(grid::kFlag211));
    const bool b208 = dispBool(g.get(grid::kFlag208));
    g.put(grid::kRow2, zeile2);
    g.put(grid::kCol2, spalte2);
    g.put(grid::kBlockMode, true);

    switch (aktion) {
        case 1: {
            // Saved and written back so that storing the value leaves this setting as it was.
            const DispValue gemerkt = g.get(grid::kSetting116);
            g.put(grid::kValue64, dispValueOf(wert));
            g.put(grid::kSetting116, gemerkt);
            break;
        }
        case 2: schalter(g, grid::kFlag207, wert, b207); break;
        case 21: schalter(g, grid::kFlag211, wert, b211); break;
        case 22: schalter(g, grid::kFlag208, wert, b208); break;
        case 3:
        case 31: zeilenFormat(g, aktion, wert, zeile1); break;
        case 4:
            g.put(grid::kTypeSetting16, int32_t(istWahr(wert) ? 1 : 0));
            g.put(grid::kTypeSetting17, int32_t(istWahr(wert) ? 8 : 0));
            g.put(grid::kAction, int32_t(16));
            break;
        case 5: {
            // Without wert2 the flag picks a pair of system colours; with it only the background
            // is set and wert has no effect.
            const bool an = istWahr(wert);
            if (wert2.isMissing()) {
                g.put(grid::kBackColor, an ? syscolor::kHighlight : syscolor::kWindowBackground);
                g.put(grid::kForeColor, an ? syscolor::kHighlightText : syscolor::kWindowText);
            } else {
                g.put(grid::kBackColor, dispValueOf(wert2));
            }
            break;
        }
        case 6:
            zeilenHoehe(g, zeile1, 1.5);
            g.put(grid::kSetting181, int32_t(0));
            break;
        case 7: g.put(grid::kAction, int32_t(3)); break;
        case 8: g.put(grid::kValue280, dispValueOf(wert2)); break;
        case 23: g.putFont(grid::kFontUnderline, dispValueOf(wert)); break;
        case 24: g.putFont(grid::kFontSize, dispValueOf(wert2)); break;
        case 51: g.put(grid::kForeColor, dispValueOf(wert2)); break;
        default: break;
    }

    g.put(grid::kBlockMode, false);
    g.put(grid::kRow, alteZeile);
    g.put(grid::kCol, alteSpalte);
}

// Moves only the column pointer, so the grid's current row applies, and leaves that pointer on
// spalte. Type 10 takes the fixed value 2 instead of einstellung.
void SS_ZellTyp(GridModel& g, Integer spalte, Integer einstellung, Long zellTyp, Long) {
    g.put(grid::kCol, int32_t(spalte));
    g.put(grid::kCellType, zellTyp);
    g.put(grid::kSetting155, int32_t(1));
    switch (zellTyp) {
        case 1: g.put(grid::kTypeSetting275, int32_t(einstellung)); break;
        case 2: g.put(grid::kTypeSetting162, int32_t(einstellung)); break;
        case 10: g.put(grid::kTypeSetting168, int32_t(2)); break;
        case 13: g.put(grid::kTypeSetting365, int32_t(einstellung)); break;
        default: break;
    }
}

}  // namespace bau
