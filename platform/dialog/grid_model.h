#pragma once
// The spreadsheet grid as a headless control, reached the way the forms
// reach the real one: late-bound, by the dispatch numbers of its members.
//
// Invariants:
// - Cells run from row 0 (the column heads) to MaxRows and from column 0
//   (the row heads) to MaxCols; a cell holds a text and the attributes
//   written to it (cell type, colours, font, flags).
// - An attribute write goes to the current cells: the block from the row
//   and column pointers to the second pointers while block mode is on,
//   otherwise the cell at the pointers; a pointer of -1 means every row or
//   every column. Written with both pointers -1 it becomes the grid's
//   default, which every cell without its own value shows.
// - Widths are in the grid's width units (a settable number of twips per
//   unit), row heights in points (20 twips). Row 0 and column 0 have sizes
//   of their own like every other.
// - A dispatch number the grid does not have raises error 438, as a
//   late-bound call on the real control would; a wrong argument count 450.
// - Every write through dispatch is recorded, so a caller can see what was
//   written and what was left alone.

#include "platform/dialog/form_model.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace bau {

class Workbook;

// A value passed through dispatch: nothing, a Boolean, a whole number, a
// number or a text.
using DispValue = std::variant<std::monostate, bool, int32_t, double, std::string>;

double dispNumber(const DispValue& v);
bool dispBool(const DispValue& v);

// The grid's members by dispatch number.
namespace grid {
inline constexpr int32_t kAction = 1;
inline constexpr int32_t kBlockMode = 12;
inline constexpr int32_t kTypeSetting16 = 16;
inline constexpr int32_t kTypeSetting17 = 17;
inline constexpr int32_t kCellType = 18;
inline constexpr int32_t kCol = 22;
inline constexpr int32_t kCol2 = 23;
inline constexpr int32_t kValue64 = 64;
inline constexpr int32_t kMaxCols = 67;
inline constexpr int32_t kMaxRows = 68;
inline constexpr int32_t kReDraw = 98;
inline constexpr int32_t kRow = 102;
inline constexpr int32_t kRow2 = 103;
inline constexpr int32_t kSetting116 = 116;
inline constexpr int32_t kTopRow = 129;
inline constexpr int32_t kSetting155 = 155;
inline constexpr int32_t kTypeSetting162 = 162;
inline constexpr int32_t kTypeSetting168 = 168;
inline constexpr int32_t kSetting181 = 181;
inline constexpr int32_t kFlag207 = 207;
inline constexpr int32_t kFlag208 = 208;
inline constexpr int32_t kFlag211 = 211;
inline constexpr int32_t kColWidth = 217;
inline constexpr int32_t kRowHeight = 220;
inline constexpr int32_t kColWidthToTwips = 235;
inline constexpr int32_t kClientArea = 240;
inline constexpr int32_t kRowVisible = 255;
inline constexpr int32_t kTwipsToColWidth = 270;
inline constexpr int32_t kTypeSetting275 = 275;
inline constexpr int32_t kValue280 = 280;
inline constexpr int32_t kTypeSetting365 = 365;
// The standard members.
inline constexpr int32_t kBackColor = -501;
inline constexpr int32_t kForeColor = -513;
// Members of the standard font object.
inline constexpr int32_t kFontSize = 2;
inline constexpr int32_t kFontBold = 3;
inline constexpr int32_t kFontUnderline = 5;
}  // namespace grid

class GridModel : public Control {
public:
    explicit GridModel(std::string name, int16_t index = -1);

    // Late-bound access. `index` is the row or column of an indexed member
    // (217, 220). A method's arguments are by reference: the call may
    // change them.
    DispValue get(int32_t dispid, std::optional<int32_t> index = std::nullopt) const;
    void put(int32_t dispid, const DispValue& value, std::optional<int32_t> index = std::nullopt);
    DispValue call(int32_t dispid, std::vector<DispValue*> args);
    // The members of its `Font` object, for the current cells.
    void putFont(int32_t member, const DispValue& value);

    // For the forms and the tests, by name.
    int32_t MaxRows() const { return maxRows_; }
    int32_t MaxCols() const { return maxCols_; }
    void setMaxRows(int32_t n);
    void setMaxCols(int32_t n);
    std::string cellText(int32_t row, int32_t col) const;
    void setCellText(int32_t row, int32_t col, std::string text);
    // An attribute of a cell as the cell shows it (its own or the grid's
    // default); nothing when neither was written.
    DispValue cellAttribute(int32_t row, int32_t col, int32_t dispid) const;
    DispValue cellFont(int32_t row, int32_t col, int32_t member) const;
    double colWidth(int32_t col) const;
    double rowHeight(int32_t row) const;

    // The geometry behind the conversions and the client area.
    double twipsPerWidthUnit = 105;
    int32_t clientWidth() const;
    int32_t clientHeight() const;
    void setClientArea(int32_t width, int32_t height);

    struct Write {
        int32_t dispid;
        std::optional<int32_t> index;
        DispValue value;
    };
    const std::vector<Write>& writes() const { return writes_; }
    void clearWrites() { writes_.clear(); }
    // The action codes written, each with the block it acted on.
    struct ActionDone {
        int32_t code;
        int32_t row, col, row2, col2;
        bool blockMode;
    };
    const std::vector<ActionDone>& actions() const { return actions_; }

    // --- Workbooks (grid_workbook.cpp) ----------------------------------------
    // Lists the sheets of a workbook file (read by the apartment's workbook
    // reader): their names, their count and a handle for ImportExcelSheet.
    // False, with nothing changed, when the file cannot be read.
    bool GetExcelSheetList(const std::string& FileName, std::vector<std::string>& ListArray, int16_t& ListCount,
                           const std::string& LogFileName, int16_t& WorkbookHandle, bool Replace);
    // Replaces the grid's cells by sheet `Sheet` (0-based) of a listed
    // workbook: cell (r, c) of the sheet into row r + 1, column c + 1, the
    // grid as large as the sheet. Numbers become number texts in the
    // locale's notation, dates "dd.mm.yyyy". False for an unknown handle or
    // sheet, or a sheet that cannot be read.
    bool ImportExcelSheet(int16_t WorkbookHandle, int16_t Sheet);
    // Draws a border over the block (the grid's own edge, colour and style
    // values); recorded.
    struct Border {
        int32_t col, row, col2, row2, edges, color, style;
    };
    void SetCellBorder(int32_t col, int32_t row, int32_t col2, int32_t row2, int32_t edges, int32_t color,
                       int32_t style);
    const std::vector<Border>& borders() const { return borders_; }

private:
    using Attributes = std::map<int32_t, DispValue>;
    [[noreturn]] void noSuchMember(int32_t dispid) const;
    void writeAttribute(int32_t key, const DispValue& value);
    bool isCellAttribute(int32_t dispid) const;

    int32_t maxRows_ = 0, maxCols_ = 0;
    std::map<std::pair<int32_t, int32_t>, std::string> texts_;
    std::map<std::pair<int32_t, int32_t>, Attributes> cells_;
    Attributes defaults_;
    std::map<int32_t, DispValue> plain_;  // grid-wide members
    std::map<int32_t, double> colWidths_, rowHeights_;
    std::optional<std::pair<int32_t, int32_t>> clientArea_;
    std::vector<Write> writes_;
    std::vector<ActionDone> actions_;
    std::map<int16_t, std::shared_ptr<Workbook>> workbooks_;
    int16_t lastWorkbook_ = 0;
    std::vector<Border> borders_;
};

}  // namespace bau
