/*
 * Describes how each kind of array looks in the grid and turns single values into cell texts.
 * arrayViewerLayout picks a case by number and builds its columns from small helpers that take and
 * return a column by value, so that calls nest: col sets head and width, limited and typed add a
 * text limit, an alignment or a cell type. No cell value is formatted at that stage. The limit,
 * kind, decimals and separators stored in a column take effect when viewerCellText is called with
 * a value and that column.
 */
#include "documents/array_viewer_layouts.h"

#include "base/form_scaling.h"
#include "base/format.h"
#include "base/settings.h"
#include "platform/locale/locale.h"
#include "platform/textservice/textdienst.h"

namespace bau {

namespace {

using Align = ViewerColumn::Align;
using Kind = ViewerColumn::Kind;

double S(double x) { return L_Skaliert(Variant(x)).toDouble(); }
std::string text(int32_t number) { return textdienst().GetText(number, 0, 0); }
// Measures the value's plain text, before any formatting. Where the result becomes a limit, an
// empty element gives 0 and thereby no limit.
double len(const Variant& Werte, Long r, Long c) { return double(Werte.at(r, c).toString().size()); }

ViewerColumn col(std::string head, double width) {
    ViewerColumn c;
    c.head = std::move(head);
    c.width = width;
    return c;
}

ViewerColumn limited(ViewerColumn c, Long limit, Align align = Align::Left) {
    c.limit = limit;
    c.align = align;
    return c;
}

ViewerColumn typed(ViewerColumn c, Long zellTyp, Integer setting) {
    // The setting means something else for each type: 1 takes it as the text limit, 2 and 13 as
    // the number of decimals. So type 1 with 40 cuts texts at 40 characters, and type 13 with 4
    // shows 4 decimals.
    c.zellTyp = zellTyp;
    c.zellEinstellung = setting;
    if (zellTyp == 1) c.limit = setting;
    if (zellTyp == 2) c.kind = Kind::Decimal, c.decimals = setting;
    if (zellTyp == 13) c.kind = Kind::Number, c.decimals = setting;
    return c;
}

// Rows whose first column is not empty, counted from the top.
Long filledRows(const Variant& Werte, Long n) {
    // The count is used as the last row to show, so the filled rows must stand at the top without
    // gaps.
    Long count = 0;
    for (Long r = 1; r <= n; ++r)
        if (!Werte.at(r, 1).toString().empty()) ++count;
    return count;
}

// Heads from row 0, widths from the heads' lengths times `factor`.
std::vector<ViewerColumn> headsFromRow0(const Variant& Werte, Long k, double factor) {
    std::vector<ViewerColumn> cols;
    for (Long c = 1; c <= k; ++c) cols.push_back(col(Werte.at(0, c).toString(), factor * S(len(Werte, 0, c))));
    return cols;
}

// Takes as many columns as the array has, with heads from row 0, double width and a limit measured
// on the last row. With five columns, the third is a number with 2 decimals, and the fifth is one
// with 2 decimals and the separators from the settings.
ViewerLayout layout106(const Variant& Werte, Long n) {
    ViewerLayout l;
    Long k = Werte.ubound(2);
    l.columns = headsFromRow0(Werte, k, 1);
    for (Long c = 1; c <= k; ++c) {
        l.columns[std::size_t(c - 1)].width = 2 * S(len(Werte, 0, c));
        l.columns[std::size_t(c - 1)].limit = Long(len(Werte, n, c));
    }
    if (k >= 3) l.columns[2] = typed(l.columns[2], 13, 2);
    if (k >= 1) {
        ViewerColumn& last = l.columns[std::size_t(k - 1)];
        last.kind = Kind::Number;
        if (last.zellTyp == 0) last.decimals = 2;
        last.thousands = true;
        last.decimalSeparator = einstellungen().glDezimalTrenner;
        last.thousandsSeparator = einstellungen().glTausenderTrenner;
    }
    return l;
}

}  // namespace

ViewerLayout arrayViewerLayout(Integer Aktion, const Variant& Werte) {
    const Long n = Werte.ubound(1);
    ViewerLayout l;
    l.rows = n;
    switch (Aktion) {
        case 1:
            l.columns = {limited(col(" ", 0.8 * S(len(Werte, 1, 1))), Long(len(Werte, 1, 1)))};
            break;
        case 2:
            // An array that starts at row 0 brings its own heads; otherwise the heads are fixed
            // and the widths are measured on row 1.
            if (Werte.lbound(1) == 0) {
                l.columns = headsFromRow0(Werte, 2, 1);
                l.columns[1].limit = Long(len(Werte, 0, 2));
            } else {
                l.columns = {col(text(3360), 0.8 * S(len(Werte, 1, 1))), col(text(1585), 0.8 * S(len(Werte, 1, 2)))};
            }
            l.columns[0].limit = Long(len(Werte, 1, 1));
            break;
        case 3:
            l.columns = headsFromRow0(Werte, 3, 1);
            l.suchSpalte = 3;
            break;
        case 21: l.columns = {col(text(3200), S(4)), col(text(1585), S(25))}; break;
        case 22: l.columns = {col("Variable", S(8)), col(text(1585), S(25))}; break;
        case 23: {
            ViewerColumn result = col("Ergebnis", S(12));
            result.kind = Kind::Number;
            result.decimals = 2;
            result.thousands = true;
            l.columns = {col("Ansatz", S(30)), result};
            break;
        }
        case 31:
            l.columns = {typed(col(text(15970), 5), 1, 4), typed(col(text(15975), 40), 1, 40),
                         typed(col(text(6075) + "%", 8), 2, 2)};
            break;
        case 32: l.columns = {col(text(4190), 10), col(text(1245), 12), col(text(14045), 20)}; break;
        case 33: l.columns = {col(text(4190), 12), col(text(15980), 12), col(text(7480), 30)}; break;
        case 41: l.columns = {col("Anrede", 10), col("Vorname", 20), col("Nach", 20), col("Geschl.", 6)}; break;
        case 42:
            l.columns = {typed(col("Nr", 5), 1, 5),        typed(col("Bezeichnung", 30), 1, 40),
                         typed(col("EH", 4), 1, 4),        typed(col("Pos. Nr.", 12), 1, 14),
                         typed(col("Grenzwert", 10), 13, 2), typed(col("Umr. Faktor", 10), 13, 4)};
            l.fitColumn = 2;
            break;
        case 103:
            l.columns = {limited(col(text(15985), 50), 60), limited(col(text(15990), 10), 1, Align::Centre),
                         limited(col(text(15995), 12), 10, Align::Centre)};
            l.rows = filledRows(Werte, n);
            l.fitColumn = 1;
            break;
        case 104:
            l.columns = {limited(col(text(5050), 6), 6), limited(col(text(1585), 21), 21),
                         limited(col(text(16000), 13), 13, Align::Right)};
            l.rows = filledRows(Werte, n);
            break;
        case 105:
            l.columns = {limited(col(text(3360), 0.8 * S(len(Werte, 1, 1))), Long(len(Werte, 1, 1))),
                         limited(col(text(16005), 0.8 * S(14)), Long(len(Werte, 1, 2))),
                         limited(col(text(1585), 0.8 * S(len(Werte, 1, 3))), Long(len(Werte, 1, 3)))};
            l.fitColumn = 3;
            break;
        case 106: {
            ViewerLayout w = layout106(Werte, n);
            // layout106 starts from a fresh layout with 0 rows, so the count has to be put in
            // here.
            w.rows = n;
            return w;
        }
        case 200:
            l.columns = {col("Feld", 0.8 * S(len(Werte, 1, 1))), col("Bezeichnung", 0.8 * S(len(Werte, 1, 2))),
                         col("Wert", 0.8 * S(len(Werte, 1, 3)))};
            l.columns[2].multiLine = true;
            l.hideRowNumbers = true;
            break;
        case 1000: l.columns = headsFromRow0(Werte, Werte.ubound(2), 1); break;
        default: break;
    }
    return l;
}

// Formats numbers and passes everything else on as text, also a non-numeric value in a number
// column. With thousands and 2 decimals the pattern is "#,##0.00".
std::string viewerCellText(const Variant& value, const ViewerColumn& column) {
    std::string shown;
    if (column.kind != Kind::Text && value.isNumeric()) {
        std::string pattern = column.thousands ? "#,##0" : "0";
        if (column.decimals > 0) pattern += "." + std::string(std::size_t(column.decimals), '0');
        // Format shows the locale's separators; a column that names its own
        // shows those.
        const std::string formatted = Format(value.toDouble(), pattern);
        const LocaleProfile& locale = currentLocale();
        // One pass over the characters keeps a swap from undoing itself: 1234.5 formatted as
        // 1,234.50 becomes 1.234,50, and the point just written is not taken for a decimal
        // separator.
        for (char ch : formatted) {
            if (ch == locale.decimalSep && !column.decimalSeparator.empty()) shown += column.decimalSeparator;
            else if (ch == locale.thousandsSep && !column.thousandsSeparator.empty()) shown += column.thousandsSeparator;
            else shown += ch;
        }
    } else {
        shown = value.toString();
    }
    // The cut comes last and so also counts the separators and decimals of a formatted number.
    if (column.limit > 0 && Long(shown.size()) > column.limit) shown.resize(std::size_t(column.limit));
    return shown;
}

}  // namespace bau
