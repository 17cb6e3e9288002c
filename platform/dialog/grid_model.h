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
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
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
inline constexpr int32_t kSetText = 269;           // method: column, row, value
inline constexpr int32_t kTwipsToColWidth = 270;
inline constexpr int32_t kTypeSetting275 = 275;
inline constexpr int32_t kValue280 = 280;
inline constexpr int32_t kTypeSetting365 = 365;
inline constexpr int32_t kClearRange = 464;        // method: column, row, column 2, row 2, data only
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
    // The same without a copy: for loops over many rows (an empty text for
    // a cell never written). Valid until the cell is written again.
    const std::string& cellTextRef(int32_t row, int32_t col) const;
    // Makes room for that many cell texts before a long list is filled.
    void reserveCells(std::size_t cells);
    void setCellText(int32_t row, int32_t col, std::string text);
    // An attribute of a cell as the cell shows it (its own or the grid's
    // default); nothing when neither was written.
    DispValue cellAttribute(int32_t row, int32_t col, int32_t dispid) const;
    DispValue cellFont(int32_t row, int32_t col, int32_t member) const;

    // Formats reached by name, not dispatch: written to the current cells
    // like the attributes above (block mode, -1 for every row or column) and
    // recorded among the writes; a cell shows its own or the grid's.
    enum class HAlign : int32_t { Left = 0, Right = 1, Centre = 2 };
    void setHAlign(HAlign align);
    // Texts that break into several lines within the cell.
    void setMultiLine(bool on);
    // The separators a number cell shows (an empty text: the locale's) and
    // whether it groups thousands.
    struct NumberSeparators {
        std::string decimal, thousands;
        bool grouped = false;
        bool operator==(const NumberSeparators&) const = default;
    };
    void setNumberSeparators(const NumberSeparators& separators);
    HAlign cellHAlign(int32_t row, int32_t col) const;
    bool cellMultiLine(int32_t row, int32_t col) const;
    NumberSeparators cellNumberSeparators(int32_t row, int32_t col) const;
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
    // The calls of the methods that change cell data (set text, clear),
    // with their arguments as passed.
    struct CallDone {
        int32_t dispid;
        std::vector<DispValue> args;
    };
    const std::vector<CallDone>& dataCalls() const { return dataCalls_; }

    // --- Header rows, hidden rows, the active cell, scrolling, drawing and
    // the grid's events (grid_view.cpp) ------------------------------------
    // Header rows are numbered 0 (top) to ColHeaderRows() - 1; the lowest
    // is the heads row that row 0 of the cells addresses.
    int32_t ColHeaderRows() const { return headerRows_; }
    void setColHeaderRows(int32_t n);
    std::string headerText(int32_t headerRow, int32_t col) const;
    void setHeaderText(int32_t headerRow, int32_t col, std::string text);
    // The height (points) and the font of a whole header row.
    double headerRowHeight(int32_t headerRow) const;
    void setHeaderRowHeight(int32_t headerRow, double points);
    std::string headerRowFontName(int32_t headerRow) const;
    double headerRowFontSize(int32_t headerRow) const;
    void setHeaderRowFont(int32_t headerRow, std::string name, double size);
    // The grid's own font size (points), which header rows start from.
    double gridFontSize = 8.25;

    bool RowHidden(int32_t row) const;
    void setRowHidden(int32_t row, bool hidden);
    bool ColHidden(int32_t col) const;
    void setColHidden(int32_t col, bool hidden);

    // The active cell; row 0 when no data row is active.
    int32_t ActiveRow() const { return activeRow_; }
    int32_t ActiveCol() const { return activeCol_; }
    void setActiveCell(int32_t col, int32_t row);
    // The first data row shown and ShowCell: the cell scrolled into view at
    // the top left or in the centre of the list.
    int32_t TopRow() const;
    void setTopRow(int32_t row);
    enum class ShowPosition { TopLeft, Center };
    void ShowCell(int32_t col, int32_t row, ShowPosition position);
    // Data rows that fit the client area below the header rows.
    int32_t visibleRowCount() const;

    // Drawing: suspended while ReDraw is off; each resume redraws once.
    bool ReDraw() const;
    void setReDraw(bool on);
    int32_t redraws() const { return redraws_; }

    // The events a form handles; each may be empty.
    struct Events {
        std::function<void(int32_t col, int32_t row)> Click;
        std::function<void(int32_t col, int32_t row)> DblClick;
        std::function<void(int16_t& keyCode, int16_t shift)> KeyDown;
        std::function<void(int16_t& keyAscii)> KeyPress;
        std::function<void(int16_t& keyCode, int16_t shift)> KeyUp;
    };
    Events events;
    // A person's actions on the grid. A click on a data cell makes it the
    // active cell before the event; a key goes down (the grid moves the
    // active row on Up, Down, Page Up and Page Down unless the handler set
    // the code to 0), makes its character (key press) and comes up.
    void click(int32_t col, int32_t row);
    void dblClick(int32_t col, int32_t row);
    void pressKey(int16_t keyCode, int16_t shift = 0);
    void typeText(const std::string& text);

private:
    void moveActiveRow(int16_t keyCode);
    int32_t headerRows_ = 1;
    std::map<std::pair<int32_t, int32_t>, std::string> headerTexts_;
    std::map<int32_t, double> headerHeights_;
    std::map<int32_t, std::pair<std::string, double>> headerFonts_;
    std::vector<bool> hiddenRows_;
    std::map<int32_t, bool> hiddenCols_;
    int32_t activeRow_ = 0, activeCol_ = 1;
    int32_t redraws_ = 0;

public:
    // --- Workbooks (grid_workbook.cpp) ----------------------------------------
    // Lists the sheets of a workbook file (read by the apartment's workbook
    // reader): their names, their count and a handle for
    // importWorkbookSheet. False, with nothing changed, when the file cannot
    // be read. The log file name and the replace switch are taken for the
    // callers' sake and change nothing.
    bool listWorkbookSheets(const std::string& fileName, std::vector<std::string>& sheetNames, int16_t& sheetCount,
                            const std::string& logFileName, int16_t& workbook, bool replace);
    // Replaces the grid's cells by sheet `sheetIndex` (0-based) of a listed
    // workbook: cell (r, c) of the sheet into row r + 1, column c + 1, the
    // grid as large as the sheet. Numbers become number texts in the
    // locale's notation, dates "dd.mm.yyyy". False for an unknown handle or
    // sheet, or a sheet that cannot be read.
    bool importWorkbookSheet(int16_t workbook, int16_t sheetIndex);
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
    void putNamed(int32_t key, const DispValue& value);
    bool isCellAttribute(int32_t dispid) const;

    int32_t maxRows_ = 0, maxCols_ = 0;
    // Cell texts by (row, column), hashed: lists of 100,000 rows are read
    // row by row by searches and filters.
    struct CellHash {
        std::size_t operator()(const std::pair<int32_t, int32_t>& cell) const noexcept {
            return std::hash<uint64_t>()((uint64_t(uint32_t(cell.first)) << 32) | uint32_t(cell.second));
        }
    };
    std::unordered_map<std::pair<int32_t, int32_t>, std::string, CellHash> texts_;
    std::map<std::pair<int32_t, int32_t>, Attributes> cells_;
    Attributes defaults_;
    std::map<int32_t, DispValue> plain_;  // grid-wide members
    std::map<int32_t, double> colWidths_, rowHeights_;
    std::optional<std::pair<int32_t, int32_t>> clientArea_;
    std::vector<Write> writes_;
    std::vector<ActionDone> actions_;
    std::vector<CallDone> dataCalls_;
    std::map<int16_t, std::shared_ptr<Workbook>> workbooks_;
    int16_t lastWorkbook_ = 0;
    std::vector<Border> borders_;
};

}  // namespace bau
