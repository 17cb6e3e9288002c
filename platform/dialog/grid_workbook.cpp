// The grid's workbook members: list the sheets of a workbook, import one
// sheet into the cells as the grid shows them.

#include "platform/dialog/grid_model.h"

#include "platform/locale/locale.h"
#include "platform/workbook/workbook.h"

#include <algorithm>
#include <cstdio>

namespace bau {

namespace {

// A number as the grid shows it: 15 significant digits, the locale's
// decimal sign, no grouping.
std::string numberText(double x) {
    char buf[40];
    // The longest result, such as -1.23456789012345E-308, has 22 characters and fits the buffer.
    // 0.1 + 0.2 shows as 0.3; 1E+15 already takes the exponent form.
    std::snprintf(buf, sizeof buf, "%.15G", x);
    std::string t = buf;
    for (char& ch : t)
        if (ch == '.') ch = currentLocale().decimalSep;
    return t;
}

// Day and month are padded to two digits and the year to four, whatever the locale: 5 March 2024
// gives 05.03.2024.
std::string dateText(const WorkbookCell& c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", c.day, c.month, c.year);
    return buf;
}

}  // namespace

// A failed open returns before any out parameter is written. On success the book stays in
// workbooks_ under the number handed out, which importWorkbookSheet looks up.
bool GridModel::listWorkbookSheets(const std::string& fileName, std::vector<std::string>& sheetNames,
                                   int16_t& sheetCount, const std::string&, int16_t& workbook, bool) {
    std::unique_ptr<Workbook> book;
    if (!workbookReader().open(fileName, book) || !book) return false;
    sheetNames = book->sheetNames();
    sheetCount = static_cast<int16_t>(std::min<std::size_t>(sheetNames.size(), 32767));
    // After 32767 the numbers start again at 1, as one more would overflow int16_t; a reused
    // number replaces the book kept under it.
    if (lastWorkbook_ == 32767) lastWorkbook_ = 0;
    workbook = ++lastWorkbook_;
    workbooks_[workbook] = std::shared_ptr<Workbook>(std::move(book));
    return true;
}

bool GridModel::importWorkbookSheet(int16_t workbook, int16_t sheetIndex) {
    auto it = workbooks_.find(workbook);
    if (it == workbooks_.end()) return false;
    WorkbookSheet sheet;
    if (!it->second->sheet(sheetIndex, sheet)) return false;
    // Cleared only after the sheet was read, so a failed import keeps the old texts. The loop
    // writes just the cells the sheet has, so older texts would otherwise show through.
    texts_.clear();
    setMaxRows(sheet.rows);
    setMaxCols(sheet.cols);
    for (const WorkbookCell& c : sheet.cells) {
        std::string text;
        switch (c.kind) {
            case WorkbookCell::Kind::Number: text = numberText(c.number); break;
            case WorkbookCell::Kind::Date: text = dateText(c); break;
            case WorkbookCell::Kind::Text: text = c.text; break;
        }
        // Sheet row 0, column 0 goes to grid row 1, column 1.
        setCellText(c.row + 1, c.col + 1, std::move(text));
    }
    return true;
}

void GridModel::SetCellBorder(int32_t col, int32_t row, int32_t col2, int32_t row2, int32_t edges, int32_t color,
                              int32_t style) {
    borders_.push_back({col, row, col2, row2, edges, color, style});
}

}  // namespace bau
