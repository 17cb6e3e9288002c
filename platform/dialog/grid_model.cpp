/*
 * Answers reads, writes and calls made by dispatch number and keeps the grid's state in sparse
 * maps. get, put and call sort the number into its group and raise an error for an unknown number
 * or a wrong argument count. An attribute write takes its target cells from the row, column and
 * block mode members, so those must be set first. A read tries the cell's own value, then the grid
 * default, then, for colours, the control. Writes, action codes and data calls are also logged for
 * callers to inspect.
 */
#include "platform/dialog/grid_model.h"

#include "core/automation_error.h"
#include "core/status.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace bau {

namespace {

// Font members and the formats reached by name are kept among a cell's
// attributes under keys of their own.
constexpr int32_t kFontKey = 100000;
// A font member is stored at kFontKey plus its number, so bold (3) becomes 100003. Both ranges lie
// far above the grid's dispatch numbers, so the kinds cannot clash in one map.
constexpr int32_t kHAlignKey = 200001, kMultiLineKey = 200002, kDecimalSepKey = 200003,
                  kThousandsSepKey = 200004, kGroupedKey = 200005;
constexpr double kTwipsPerPoint = 20;
// In width units: 840 twips at the initial 105 twips per unit.
constexpr double kDefaultColWidth = 8;
constexpr double kDefaultRowHeight = 12.75;

// These are stored per cell. get and put test the plain members first, so a number entered in both
// lists would lose its cell behaviour.
constexpr int32_t kCellAttributes[] = {grid::kCellType,     grid::kValue64,        grid::kSetting155,
                                       grid::kTypeSetting162, grid::kTypeSetting168, grid::kSetting181,
                                       grid::kFlag207,      grid::kFlag208,        grid::kFlag211,
                                       grid::kTypeSetting275, grid::kValue280,     grid::kTypeSetting365,
                                       grid::kBackColor,    grid::kForeColor};
constexpr int32_t kPlainMembers[] = {grid::kAction,  grid::kBlockMode, grid::kTypeSetting16, grid::kTypeSetting17,
                                     grid::kCol,     grid::kCol2,      grid::kReDraw,        grid::kRow,
                                     grid::kRow2,    grid::kSetting116, grid::kTopRow};
constexpr int32_t kMethods[] = {grid::kColWidthToTwips, grid::kClientArea, grid::kRowVisible, grid::kTwipsToColWidth,
                                grid::kSetText, grid::kClearRange};

template <std::size_t N>
bool among(const int32_t (&list)[N], int32_t v) {
    return std::find(std::begin(list), std::end(list), v) != std::end(list);
}

// The text a cell takes from a value set through dispatch.
std::string cellTextOf(const DispValue& v) {
    if (const std::string* s = std::get_if<std::string>(&v)) return *s;
    if (std::holds_alternative<std::monostate>(v)) return {};
    char buffer[32];
    // Fifteen digits keep 0.1 as 0.1 and print whole numbers without a point; True gives -1. The
    // longest result has 22 characters, so the buffer suffices.
    std::snprintf(buffer, sizeof buffer, "%.15g", dispNumber(v));
    return buffer;
}

bool isFlag(int32_t dispid) {
    return dispid == grid::kFlag207 || dispid == grid::kFlag208 || dispid == grid::kFlag211 ||
           dispid == grid::kBlockMode || dispid == grid::kReDraw;
}

}  // namespace

// True counts as -1, as in Basic. A text is not parsed: "12" gives 0, and so does an empty value.
double dispNumber(const DispValue& v) {
    if (const bool* b = std::get_if<bool>(&v)) return *b ? -1 : 0;
    if (const int32_t* i = std::get_if<int32_t>(&v)) return *i;
    if (const double* d = std::get_if<double>(&v)) return *d;
    return 0;
}

bool dispBool(const DispValue& v) {
    if (const std::string* s = std::get_if<std::string>(&v)) return !s->empty();
    return dispNumber(v) != 0;
}

// The starting values go straight into plain_, not through put, so they leave no entries in the
// write log. With the pointers at 1 and block mode off, a first attribute write lands on cell (1,
// 1).
GridModel::GridModel(std::string name, int16_t index) : Control(std::move(name), index, ControlKind::Grid) {
    plain_[grid::kReDraw] = true;
    plain_[grid::kBlockMode] = false;
    for (int32_t p : {grid::kRow, grid::kCol, grid::kRow2, grid::kCol2, grid::kTopRow}) plain_[p] = int32_t(1);
    setNumber("GridSolid", -1);  // solid grid lines until a form says otherwise
}

void GridModel::noSuchMember(int32_t dispid) const {
    throw AutomationError(err::kNoSuchMember, key(),
                          errorText(err::kNoSuchMember) + " (" + std::to_string(dispid) + ")");
}

bool GridModel::isCellAttribute(int32_t dispid) const { return among(kCellAttributes, dispid); }

// A negative count becomes 0, which the clamping of the active row relies on. Texts and attributes
// beyond a smaller count stay stored.
void GridModel::setMaxRows(int32_t n) { maxRows_ = std::max(0, n); }
void GridModel::setMaxCols(int32_t n) { maxCols_ = std::max(0, n); }

std::string GridModel::cellText(int32_t row, int32_t col) const {
    auto it = texts_.find({row, col});
    return it == texts_.end() ? std::string() : it->second;
}

void GridModel::setCellText(int32_t row, int32_t col, std::string text) { texts_[{row, col}] = std::move(text); }

// The first source with a value wins. Looking up with find keeps a read from creating entries, and
// the result is a copy.
DispValue GridModel::cellAttribute(int32_t row, int32_t col, int32_t dispid) const {
    if (auto c = cells_.find({row, col}); c != cells_.end())
        if (auto a = c->second.find(dispid); a != c->second.end()) return a->second;
    if (auto d = defaults_.find(dispid); d != defaults_.end()) return d->second;
    if (dispid == grid::kBackColor) return BackColor();
    if (dispid == grid::kForeColor) return ForeColor();
    if (isFlag(dispid)) return false;
    return {};
}

DispValue GridModel::cellFont(int32_t row, int32_t col, int32_t member) const {
    return cellAttribute(row, col, kFontKey + member);
}

double GridModel::colWidth(int32_t col) const {
    auto it = colWidths_.find(col);
    return it == colWidths_.end() ? kDefaultColWidth : it->second;
}

double GridModel::rowHeight(int32_t row) const {
    auto it = rowHeights_.find(row);
    return it == rowHeights_.end() ? kDefaultRowHeight : it->second;
}

// Both sizes are in twips; until a client area is set, the control's own size is used.
int32_t GridModel::clientWidth() const { return clientArea_ ? clientArea_->first : Width(); }
int32_t GridModel::clientHeight() const { return clientArea_ ? clientArea_->second : Height(); }
void GridModel::setClientArea(int32_t width, int32_t height) { clientArea_ = {width, height}; }

DispValue GridModel::get(int32_t dispid, std::optional<int32_t> index) const {
    if (dispid == grid::kColWidth || dispid == grid::kRowHeight) {
        if (!index) throw AutomationError(err::kWrongArgumentCount, key(), errorText(err::kWrongArgumentCount));
        return dispid == grid::kColWidth ? colWidth(*index) : rowHeight(*index);
    }
    if (dispid == grid::kMaxRows) return maxRows_;
    if (dispid == grid::kMaxCols) return maxCols_;
    if (among(kPlainMembers, dispid)) {
        auto it = plain_.find(dispid);
        return it == plain_.end() ? DispValue(int32_t(0)) : it->second;
    }
    if (isCellAttribute(dispid)) {
        // Only the cell at the pointers is read, even in block mode. An attribute with no value
        // from any source reads as 0.
        DispValue v = cellAttribute(int32_t(dispNumber(get(grid::kRow))), int32_t(dispNumber(get(grid::kCol))), dispid);
        return std::holds_alternative<std::monostate>(v) ? DispValue(int32_t(0)) : v;
    }
    if (among(kMethods, dispid))
        throw AutomationError(err::kWrongArgumentCount, key(), errorText(err::kWrongArgumentCount));
    noSuchMember(dispid);
}

// Sorts the number the same way as get. A rejected write throws before the log at the end is
// reached, so it leaves no entry there.
void GridModel::put(int32_t dispid, const DispValue& value, std::optional<int32_t> index) {
    if (dispid == grid::kColWidth || dispid == grid::kRowHeight) {
        if (!index) throw AutomationError(err::kWrongArgumentCount, key(), errorText(err::kWrongArgumentCount));
        (dispid == grid::kColWidth ? colWidths_ : rowHeights_)[*index] = dispNumber(value);
    } else if (dispid == grid::kMaxRows) {
        setMaxRows(int32_t(dispNumber(value)));
    } else if (dispid == grid::kMaxCols) {
        setMaxCols(int32_t(dispNumber(value)));
    } else if (among(kPlainMembers, dispid)) {
        plain_[dispid] = value;
        // An action changes no cells here. It is logged with the pointers and block mode of this
        // moment, since the caller may move them before looking at the log.
        if (dispid == grid::kAction) {
            auto at = [&](int32_t p) { return int32_t(dispNumber(get(p))); };
            actions_.push_back({int32_t(dispNumber(value)), at(grid::kRow), at(grid::kCol), at(grid::kRow2),
                                at(grid::kCol2), dispBool(get(grid::kBlockMode))});
        }
    } else if (isCellAttribute(dispid)) {
        writeAttribute(dispid, value);
    } else if (among(kMethods, dispid)) {
        throw AutomationError(err::kWrongArgumentCount, key(), errorText(err::kWrongArgumentCount));
    } else {
        noSuchMember(dispid);
    }
    writes_.push_back({dispid, index, value});
}

void GridModel::putFont(int32_t member, const DispValue& value) {
    if (member != grid::kFontSize && member != grid::kFontBold && member != grid::kFontUnderline)
        noSuchMember(member);
    putNamed(kFontKey + member, value);
}

void GridModel::putNamed(int32_t key, const DispValue& value) {
    writeAttribute(key, value);
    writes_.push_back({key, std::nullopt, value});
}

void GridModel::setHAlign(HAlign align) { putNamed(kHAlignKey, int32_t(align)); }
void GridModel::setMultiLine(bool on) { putNamed(kMultiLineKey, on); }

void GridModel::setNumberSeparators(const NumberSeparators& separators) {
    putNamed(kDecimalSepKey, separators.decimal);
    putNamed(kThousandsSepKey, separators.thousands);
    putNamed(kGroupedKey, separators.grouped);
}

GridModel::HAlign GridModel::cellHAlign(int32_t row, int32_t col) const {
    return HAlign(int32_t(dispNumber(cellAttribute(row, col, kHAlignKey))));
}

bool GridModel::cellMultiLine(int32_t row, int32_t col) const {
    return dispBool(cellAttribute(row, col, kMultiLineKey));
}

GridModel::NumberSeparators GridModel::cellNumberSeparators(int32_t row, int32_t col) const {
    auto text = [&](int32_t key) {
        // The copy must have a name: the pointer taken from it below would dangle if it pointed
        // into a temporary.
        const DispValue v = cellAttribute(row, col, key);
        const std::string* s = std::get_if<std::string>(&v);
        return s ? *s : std::string();
    };
    return {text(kDecimalSepKey), text(kThousandsSepKey), dispBool(cellAttribute(row, col, kGroupedKey))};
}

void GridModel::writeAttribute(int32_t key, const DispValue& value) {
    auto at = [&](int32_t p) { return int32_t(dispNumber(get(p))); };
    // The second pointers count only in block mode, so a -1 left in them does not widen a
    // single-cell write.
    const bool block = dispBool(get(grid::kBlockMode));
    const int32_t r1 = at(grid::kRow), c1 = at(grid::kCol);
    const int32_t r2 = block ? at(grid::kRow2) : r1, c2 = block ? at(grid::kCol2) : c1;
    // A -1 at either end opens the whole direction.
    const bool allRows = r1 == -1 || r2 == -1, allCols = c1 == -1 || c2 == -1;
    if (allRows && allCols) {
        // The whole grid: its default, under every cell's own value.
        defaults_[key] = value;
        // Cells lose their own value for this key; otherwise old values would hide the new
        // default.
        for (auto& [cell, attributes] : cells_) attributes.erase(key);
        if (key == grid::kBackColor) setBackColor(int32_t(dispNumber(value)));
        if (key == grid::kForeColor) setForeColor(int32_t(dispNumber(value)));
        return;
    }
    // The ends may come in either order: rows 5 and 2 cover 2 to 5. With row -1, column 3 and 10
    // rows, column 3 is written from row 0 to 10, eleven cells. These are cell values, so rows
    // added later do not get them.
    const int32_t rowFrom = allRows ? 0 : std::min(r1, r2), rowTo = allRows ? maxRows_ : std::max(r1, r2);
    const int32_t colFrom = allCols ? 0 : std::min(c1, c2), colTo = allCols ? maxCols_ : std::max(c1, c2);
    for (int32_t r = rowFrom; r <= rowTo; ++r)
        for (int32_t c = colFrom; c <= colTo; ++c) cells_[{r, c}][key] = value;
}

DispValue GridModel::call(int32_t dispid, std::vector<DispValue*> args) {
    // Must run before an argument is touched, since the cases index args directly.
    auto need = [&](std::size_t n) {
        if (args.size() != n)
            throw AutomationError(err::kWrongArgumentCount, key(), errorText(err::kWrongArgumentCount));
    };
    switch (dispid) {
        case grid::kColWidthToTwips:
            // The result goes back through the second argument, rounded to whole twips: 8 units at
            // 105 give 840.
            need(2);
            *args[1] = int32_t(std::lround(dispNumber(*args[0]) * twipsPerWidthUnit));
            return true;
        case grid::kTwipsToColWidth:
            // Passing through float cuts the result to single precision: 1000 twips at 105 give
            // roughly 9.52381.
            need(2);
            *args[1] = double(float(dispNumber(*args[0]) / twipsPerWidthUnit));
            return true;
        case grid::kClientArea:
            need(2);
            *args[0] = clientWidth();
            *args[1] = clientHeight();
            return true;
        case grid::kRowVisible: {
            // A row shows when it lies from the top row on and, below the
            // column heads, fits the client area (partly, with the flag).
            need(3);
            const auto row = int32_t(dispNumber(*args[1]));
            const auto top = int32_t(dispNumber(get(grid::kTopRow)));
            if (row < top || row > maxRows_) return false;
            double start = rowHeight(0);
            for (int32_t r = top; r < row; ++r) start += rowHeight(r);
            // With rows of 12.75 points and a client height of 1020 twips, the limit is 51 points.
            // From top row 1, row 3 starts at 38.25 and ends at 51, so it fits; row 4 starts at 51
            // and does not show even partly.
            const double limit = clientHeight() / kTwipsPerPoint;
            return dispBool(*args[2]) ? start < limit : start + rowHeight(row) <= limit;
        }
        case grid::kSetText: {
            need(3);
            // Arguments come column first, while setCellText takes the row first.
            setCellText(int32_t(dispNumber(*args[1])), int32_t(dispNumber(*args[0])), cellTextOf(*args[2]));
            dataCalls_.push_back({dispid, {*args[0], *args[1], *args[2]}});
            return true;
        }
        case grid::kClearRange: {
            // Column, row, column 2, row 2 (-1: all); the data-only flag
            // leaves the attributes, which are all this grid keeps apart.
            need(5);
            auto n = [&](std::size_t i) { return int32_t(dispNumber(*args[i])); };
            const int32_t c1 = n(0), r1 = n(1), c2 = n(2), r2 = n(3);
            // Walks the stored texts, not the range, so a -1 needs no bounds. Texts in row 0 and
            // column 0 go too when the range covers them.
            for (auto it = texts_.begin(); it != texts_.end();) {
                const auto [row, col] = it->first;
                const bool rowIn = r1 == -1 || r2 == -1 || (row >= std::min(r1, r2) && row <= std::max(r1, r2));
                const bool colIn = c1 == -1 || c2 == -1 || (col >= std::min(c1, c2) && col <= std::max(c1, c2));
                it = rowIn && colIn ? texts_.erase(it) : std::next(it);
            }
            dataCalls_.push_back({dispid, {*args[0], *args[1], *args[2], *args[3], *args[4]}});
            return true;
        }
        default: break;
    }
    // A member that exists but is not a method raises the wrong argument count error; only a
    // number the grid lacks counts as unknown.
    if (among(kPlainMembers, dispid) || isCellAttribute(dispid) || dispid == grid::kColWidth ||
        dispid == grid::kRowHeight || dispid == grid::kMaxRows || dispid == grid::kMaxCols)
        throw AutomationError(err::kWrongArgumentCount, key(), errorText(err::kWrongArgumentCount));
    noSuchMember(dispid);
}

}  // namespace bau
