#pragma once
// The seventeen layouts of the array viewer, chosen by `Aktion`: for each
// column its head, width and format, and for some layouts the filter
// column, the rows shown and a column fitted to the grid's width. A number
// that is no layout gives no columns.
//
// Heads and widths taken from the array read row 0 or row 1 of it; an array
// without those rows or columns raises error 9. A text limit measured on
// one element applies to the whole column.

#include "base/basic_types.h"
#include "base/variant.h"

#include <string>
#include <vector>

namespace bau {

struct ViewerColumn {
    enum class Align { Left, Centre, Right };
    enum class Kind { Text, Decimal, Number };
    std::string head;
    double width = 0;          // grid width units
    Long limit = 0;            // most characters shown; 0 no limit
    Align align = Align::Left;
    Kind kind = Kind::Text;
    Integer decimals = 0;      // Decimal and Number
    bool thousands = false;    // Number: thousands separators shown
    std::string decimalSeparator, thousandsSeparator;  // empty: the locale's
    bool multiLine = false;
    // The cell type written with SS_ZellTyp (1 text, 2 decimal, 13 number)
    // and its setting; 0 when the layout sets none that way.
    Long zellTyp = 0;
    Integer zellEinstellung = 0;

    bool operator==(const ViewerColumn&) const = default;
};

struct ViewerLayout {
    std::vector<ViewerColumn> columns;  // columns 1 to k
    Long rows = 0;                       // the rows shown
    Integer suchSpalte = 0;              // 0: the dialog's default
    Long fitColumn = 0;                  // widened to the grid after filling
    bool hideRowNumbers = false;
};

ViewerLayout arrayViewerLayout(Integer Aktion, const Variant& Werte);

// The text a value shows in its column.
std::string viewerCellText(const Variant& value, const ViewerColumn& column);

}  // namespace bau
