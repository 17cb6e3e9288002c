// The grid's view state: header rows, hidden rows and columns, the active
// cell, scrolling, suspended drawing and the events a person's actions raise.

#include "platform/dialog/grid_model.h"

#include <algorithm>

namespace bau {

namespace {
constexpr double kTwipsPerPoint = 20;
constexpr int16_t kKeyPageUp = 33, kKeyPageDown = 34, kKeyUp = 38, kKeyDown = 40;
}  // namespace

const std::string& GridModel::cellTextRef(int32_t row, int32_t col) const {
    // A missing cell needs an empty text that outlives the call, hence static. A reference to a
    // stored text survives growth of the table but not the clearing of its cell.
    static const std::string empty;
    auto it = texts_.find({row, col});
    return it == texts_.end() ? empty : it->second;
}

void GridModel::reserveCells(std::size_t cells) { texts_.reserve(texts_.size() + cells); }

// At least one header row must remain, since the lowest one is row 0 of the cells.
void GridModel::setColHeaderRows(int32_t n) { headerRows_ = std::max(1, n); }

std::string GridModel::headerText(int32_t headerRow, int32_t col) const {
    // With three header rows, number 2 is cell row 0. Changing the count therefore changes which
    // number reads from the cells.
    if (headerRow == headerRows_ - 1) return cellText(0, col);
    auto it = headerTexts_.find({headerRow, col});
    return it == headerTexts_.end() ? std::string() : it->second;
}

void GridModel::setHeaderText(int32_t headerRow, int32_t col, std::string text) {
    if (headerRow == headerRows_ - 1)
        setCellText(0, col, std::move(text));
    else
        headerTexts_[{headerRow, col}] = std::move(text);
}

double GridModel::headerRowHeight(int32_t headerRow) const {
    auto it = headerHeights_.find(headerRow);
    return it == headerHeights_.end() ? rowHeight(0) : it->second;
}

void GridModel::setHeaderRowHeight(int32_t headerRow, double points) { headerHeights_[headerRow] = points; }

std::string GridModel::headerRowFontName(int32_t headerRow) const {
    auto it = headerFonts_.find(headerRow);
    return it == headerFonts_.end() ? FontName() : it->second.first;
}

double GridModel::headerRowFontSize(int32_t headerRow) const {
    auto it = headerFonts_.find(headerRow);
    return it == headerFonts_.end() ? gridFontSize : it->second.second;
}

void GridModel::setHeaderRowFont(int32_t headerRow, std::string name, double size) {
    headerFonts_[headerRow] = {std::move(name), size};
}

bool GridModel::RowHidden(int32_t row) const {
    return row >= 0 && std::size_t(row) < hiddenRows_.size() && hiddenRows_[std::size_t(row)];
}

void GridModel::setRowHidden(int32_t row, bool hidden) {
    if (row < 0) return;
    if (std::size_t(row) >= hiddenRows_.size()) {
        if (!hidden) return;
        // Sized for the whole grid at once, plus one for row 0: hiding row 5 of 100 makes 101
        // entries.
        hiddenRows_.resize(std::size_t(std::max(row, maxRows_)) + 1, false);
    }
    hiddenRows_[std::size_t(row)] = hidden;
}

bool GridModel::ColHidden(int32_t col) const {
    auto it = hiddenCols_.find(col);
    return it != hiddenCols_.end() && it->second;
}

void GridModel::setColHidden(int32_t col, bool hidden) { hiddenCols_[col] = hidden; }

void GridModel::setActiveCell(int32_t col, int32_t row) {
    activeCol_ = col;
    activeRow_ = std::clamp(row, 0, maxRows_);
}

int32_t GridModel::TopRow() const { return int32_t(dispNumber(get(grid::kTopRow))); }
void GridModel::setTopRow(int32_t row) { put(grid::kTopRow, std::max(1, row)); }

int32_t GridModel::visibleRowCount() const {
    double headers = 0;
    for (int32_t h = 0; h < headerRows_; ++h) headers += headerRowHeight(h);
    double room = clientHeight() / kTwipsPerPoint - headers;
    // Takes the height of row 1 for all data rows. A client height of 2040 twips is 102 points;
    // less one header of 12.75 that leaves 89.25, or 7 rows. The minimum of 1 keeps paging moving.
    return std::max(1, int32_t(room / rowHeight(1)));
}

void GridModel::ShowCell(int32_t col, int32_t row, ShowPosition position) {
    (void)col;
    // Centred with 7 rows visible, row 50 gives top row 47; row 2 gives -1, which setTopRow raises
    // to 1.
    setTopRow(position == ShowPosition::TopLeft ? row : row - visibleRowCount() / 2);
}

bool GridModel::ReDraw() const { return dispBool(get(grid::kReDraw)); }

void GridModel::setReDraw(bool on) {
    // Must come before put, which overwrites the old state tested here.
    if (on && !ReDraw()) ++redraws_;
    put(grid::kReDraw, on);
}

void GridModel::click(int32_t col, int32_t row) {
    // Clicks on row 0, a hidden row or a row past the end still raise the event but leave the
    // active cell.
    if (row >= 1 && row <= maxRows_ && !RowHidden(row)) setActiveCell(col, row);
    if (events.Click) events.Click(col, row);
}

void GridModel::dblClick(int32_t col, int32_t row) {
    if (row >= 1 && row <= maxRows_ && !RowHidden(row)) setActiveCell(col, row);
    if (events.DblClick) events.DblClick(col, row);
}

void GridModel::moveActiveRow(int16_t keyCode) {
    int32_t steps = keyCode == kKeyPageUp || keyCode == kKeyPageDown ? visibleRowCount() : 1;
    int32_t dir = keyCode == kKeyUp || keyCode == kKeyPageUp ? -1 : 1;
    int32_t row = activeRow_, target = activeRow_;
    // Hidden rows use up no step, and target moves only onto shown rows: from row 3 with 4 and 5
    // hidden, Down reaches 6. At the edge of the grid the last shown row reached is kept.
    while (steps > 0) {
        row += dir;
        if (row < 1 || row > maxRows_) break;
        if (RowHidden(row)) continue;
        target = row;
        --steps;
    }
    activeRow_ = target;
}

void GridModel::pressKey(int16_t keyCode, int16_t shift) {
    int16_t code = keyCode;
    if (events.KeyDown) events.KeyDown(code, shift);
    if (code == kKeyUp || code == kKeyDown || code == kKeyPageUp || code == kKeyPageDown) moveActiveRow(code);
    // Only Enter, Escape and Backspace make a character here, and a code the handler set to 0
    // makes none.
    int16_t character = code == 13 || code == 27 || code == 8 ? code : 0;
    if (character != 0 && events.KeyPress) events.KeyPress(character);
    // KeyUp gets the original key, whatever the KeyDown handler made of it.
    code = keyCode;
    if (events.KeyUp) events.KeyUp(code, shift);
}

void GridModel::typeText(const std::string& text) {
    for (char c : text) {
        // Goes through unsigned char so that byte 228 arrives as 228, not as -28 where char is
        // signed.
        int16_t ch = int16_t(static_cast<unsigned char>(c));
        if (events.KeyPress) events.KeyPress(ch);
    }
}

}  // namespace bau
