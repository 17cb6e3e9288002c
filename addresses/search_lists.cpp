// ADRSuchen3Frm: the two lists -- rows read as they come into view, the
// active row, sorting by a column, type-ahead and the grid events.

#include "records/channels.h"
#include "addresses/search_dialog.h"

#include "base/strings.h"

#include <algorithm>

namespace bau {

namespace {

// Longest prefix type-ahead builds up, equal to the width of the match code in the master record.
constexpr int32_t kMatchWidth = 10;
constexpr int16_t kBackspace = 8;
constexpr int16_t kKeyPageUp = 33;

// The match-code characters that type-ahead takes.
bool isMatchCharacter(int16_t c) {
    // Plain ASCII ranges rather than a locale-dependent test, so umlauts are turned away whatever
    // the system's settings.
    if (c >= '0' && c <= '9') return true;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
    return c == '+' || c == '*' || c == '-' || c == '/' || c == '.' || c == '_' || c == ' ';
}

}  // namespace

// Compares addresses, not names, because both grids share the name "SS". Gives -1 for a control
// that is neither list.
int16_t ADRSuchen3Frm::listOf(const Control* c) const {
    for (int16_t list = 0; list < 2; ++list)
        if (c == lists_[list]) return list;
    return -1;
}

int32_t ADRSuchen3Frm::activeRow(int16_t list) const { return int32_t(SS(list).number("ActiveRow")); }

int32_t ADRSuchen3Frm::topRow(int16_t list) const {
    return int32_t(dispNumber(SS(list).get(grid::kTopRow)));
}

std::string ADRSuchen3Frm::statusPanel(int panel) const {
    return control("StatBar").property("Panel" + std::to_string(panel));
}

// Keeps the ActiveRow and ActiveCol properties in step with the grid's own cell position. It does
// not scroll; position and moveActiveRow see to that.
void ADRSuchen3Frm::setActiveRow(int16_t list, int32_t row) {
    GridModel& g = SS(list);
    g.setNumber("ActiveRow", row);
    g.setNumber("ActiveCol", 1);
    g.put(grid::kRow, row);
    g.put(grid::kCol, int32_t(1));
}

// ---- rows read as they come into view --------------------------------------

void ADRSuchen3Frm::loadRow(int32_t row) {
    GridModel& g = SS(kAddressList);
    // A filled match code marks the row as read, which saves the disk access. It also protects a
    // sorted list: there row + 2 no longer names the record of the row, and reading again would
    // put a different address in its place.
    if (!Trim(g.cellText(row, 1)).empty() || !engine_) return;
    int32_t record = row + 2;
    // This changes the engine's current record, from which the cells below are then taken.
    engine_->GetADR(record);
    g.setCellText(row, 1, engine_->Nr());
    g.setCellText(row, 2, engine_->Nam1());
    g.setCellText(row, 3, engine_->Kenn_PLZ());
    g.setCellText(row, 4, engine_->Ort());
    // The hidden record number moves with the row when the list is sorted, so the record can still
    // be found afterwards.
    g.setCellText(row, 5, std::to_string(row + 2));
}

void ADRSuchen3Frm::loadVisibleRows(int32_t top) {
    top = std::max<int32_t>(top, 1);
    // Reads a little past the visible rows, so a partly visible last row is filled too. With top 1
    // and 15 visible rows it covers rows 1 to 18, or fewer if the list ends sooner.
    const int32_t last = std::min<int32_t>(top + visibleRows_ + 2, SS(kAddressList).MaxRows());
    for (int32_t row = top; row <= last; ++row) loadRow(row);
}

// Fills the rows still missing, in two passes: large raw reads first, then loadRow for whatever is
// left. sortList needs this, since a sort over unread rows would order blanks.
void ADRSuchen3Frm::loadAllRows() {
    control("StatBar").setProperty("MousePointer", "Sanduhr");
    GridModel& g = SS(kAddressList);
    const int32_t rows = g.MaxRows();
    // The rows not yet in view are read as the text search reads the master:
    // in large pieces, each record set into the engine as GetADR would; a
    // piece that cannot be read leaves its rows to the one-by-one read.
    if (engine_ && rows > 0) {
        // The engine is borrowed to decode each raw record, so its own current record is kept and
        // put back after the pieces.
        const Record before = engine_->currentRecord();
        // As many whole records as fit into 1 MiB.
        constexpr int32_t kPieceRecords = int32_t((int64_t{1} << 20) / ADRV3Cls::kADRSatzLen);
        const std::size_t length = std::size_t(ADRV3Cls::kADRSatzLen);
        std::string piece;
        for (int32_t first = 1; first <= rows; first += kPieceRecords) {
            const int32_t n = std::min(kPieceRecords, rows - first + 1);
            // File positions count from 1. For first = 1 this is the start of record 3, that is 2
            // * kADRSatzLen + 1.
            const int64_t at = int64_t(first + 2 - 1) * ADRV3Cls::kADRSatzLen + 1;
            if (!readBytes(engine_->masterChannel(), at, std::size_t(n) * length, piece).ok()) continue;
            // A short read is filled up with zero bytes, so cutting out each record below stays
            // within the string.
            piece.resize(std::size_t(n) * length, '\0');
            for (int32_t i = 0; i < n; ++i) {
                const int32_t row = first + i;
                if (!Trim(g.cellText(row, 1)).empty()) continue;
                engine_->setCurrentRecord(Record(piece.substr(std::size_t(i) * length, length)));
                g.setCellText(row, 1, engine_->Nr());
                g.setCellText(row, 2, engine_->Nam1());
                g.setCellText(row, 3, engine_->Kenn_PLZ());
                g.setCellText(row, 4, engine_->Ort());
                g.setCellText(row, 5, std::to_string(row + 2));
            }
        }
        engine_->setCurrentRecord(before);
    }
    // Costs little after a successful first pass, because loadRow returns at once for a row whose
    // match code is filled.
    for (int32_t row = 1; row <= rows; ++row) loadRow(row);
    control("StatBar").setProperty("MousePointer", "");
    allLoaded_ = true;
}

void ADRSuchen3Frm::scrollTo(int16_t list, int32_t top) {
    // Scrolling is ignored while the dialog is not shown modally or the list is disabled.
    if (!modalActive() || list < 0 || list > 1 || !SS(list).Enabled()) return;
    const int32_t rows = SS(list).MaxRows();
    // The inner maximum keeps the range valid for an empty list, where the top row becomes 1.
    top = std::clamp<int32_t>(top, 1, std::max<int32_t>(rows, 1));
    SS(list).put(grid::kTopRow, top);
    if (list == kAddressList) loadVisibleRows(top);
}

// Brings a row to the top and makes it active. Unlike scrollTo it takes the row as given, so the
// caller has to keep it within the list.
void ADRSuchen3Frm::position(int16_t list, int32_t row) {
    SS(list).put(grid::kTopRow, row);
    if (list == kAddressList) loadVisibleRows(row);
    setActiveRow(list, row);
}

// Moves by one row or one page and scrolls just far enough to show the result. With 15 visible
// rows, top 1 and row 10 active, page down goes to row 25 and the top becomes 25 - 15 + 1 = 11.
void ADRSuchen3Frm::moveActiveRow(int16_t list, int16_t keyCode) {
    GridModel& g = SS(list);
    const int32_t rows = g.MaxRows();
    if (rows < 1) return;
    const int32_t page = std::max<int32_t>(visibleRows_, 1);
    int32_t row = std::max<int32_t>(activeRow(list), 1);
    // Any key code other than up, down and page up counts as page down, so the caller must pass
    // navigation keys only.
    const int32_t step = keyCode == vk::kUp ? -1 : keyCode == vk::kDown ? 1 : keyCode == kKeyPageUp ? -page : page;
    int32_t next = std::clamp<int32_t>(row + step, 1, rows);
    // Hidden rows of the hit list are passed over.
    while (next >= 1 && next <= rows && g.rowHeight(next) <= 0) next += step > 0 ? 1 : -1;
    // Only hidden rows lay in that direction, so the active row stays where it is.
    if (next < 1 || next > rows) return;
    setActiveRow(list, next);
    int32_t top = topRow(list);
    if (next < top) top = next;
    if (next >= top + page) top = next - page + 1;
    if (top != topRow(list)) scrollTo(list, top);
}

// ---- clicks -----------------------------------------------------------------------

void ADRSuchen3Frm::clickCell(int16_t list, int32_t col, int32_t row) {
    if (!modalActive() || list < 0 || list > 1 || !SS(list).Enabled()) return;
    focusIfReachable(SS(list));
    // Row 0 is the heading: a click there sorts, except on the row-header column or in an empty
    // list. Clicks below the last row change nothing.
    if (row == 0) {
        if (col >= 1 && SS(list).MaxRows() >= 1) sortList(list, col);
    } else if (row <= SS(list).MaxRows()) {
        setActiveRow(list, row);
    }
}

void ADRSuchen3Frm::dblClickCell(int16_t list, int32_t col, int32_t row) {
    if (!modalActive() || list < 0 || list > 1 || !SS(list).Enabled()) return;
    if (row < 1 || row > SS(list).MaxRows()) return;
    (void)col;
    // The row and the confirmation are both set before the form hides, so the choice is complete
    // by then.
    setActiveRow(list, row);
    confirmed_ = true;
    Hide();
}

// ---- sorting ----------------------------------------------------------------------

void ADRSuchen3Frm::sortList(int16_t list, int32_t col) {
    // Copies the rows out, sorts the copies as text and writes them back. The direction alternates
    // per list, not per column: after a descending sort by column 3, a click on column 1 sorts
    // ascending.
    GridModel& g = SS(list);
    g.put(grid::kReDraw, false);
    if (list == kAddressList && !allLoaded_) loadAllRows();
    // Has to be worked out before sortDir_ is switched at the end. Only an ascending sort by match
    // code allows type-ahead.
    natural_[list] = sortDir_[list] == 1 && col == 1;
    const int32_t rows = g.MaxRows();
    struct Row {
        std::vector<std::string> cells;
        double height;
    };
    std::vector<Row> all;
    all.resize(std::size_t(rows));
    for (int32_t r = 1; r <= rows; ++r) {
        Row& row = all[std::size_t(r - 1)];
        for (int32_t c = 1; c <= 5; ++c) row.cells.push_back(g.cellText(r, c));
        // The height travels with the cells, so a hit hidden by narrowSearch with height 0 stays
        // hidden in its new row.
        row.height = g.rowHeight(r);
    }
    const bool ascending = sortDir_[list] == 1;
    const std::size_t key = std::size_t(col - 1);
    std::stable_sort(all.begin(), all.end(), [&](const Row& a, const Row& b) {
        // Descending swaps the operands instead of negating the result. Equal rows then never
        // count as smaller, which the sort requires, and they keep their order in both directions.
        return ascending ? a.cells[key] < b.cells[key] : b.cells[key] < a.cells[key];
    });
    for (int32_t r = 1; r <= rows; ++r) {
        const Row& row = all[std::size_t(r - 1)];
        for (int32_t c = 1; c <= 5; ++c) g.setCellText(r, c, row.cells[std::size_t(c - 1)]);
        g.put(grid::kRowHeight, row.height, r);
    }
    sortDir_[list] = ascending ? 2 : 1;
    g.put(grid::kReDraw, true);
}

// ---- type-ahead ---------------------------------------------------------------------

void ADRSuchen3Frm::clearPrefixes() {
    prefix_[0].clear();
    prefix_[1].clear();
    control("StatBar").setProperty("Panel1", "");
}

void ADRSuchen3Frm::typeAhead(int16_t list, int16_t character) {
    // Both searches below rely on ascending match codes, so typing has no effect on a list sorted
    // otherwise.
    if (!natural_[list]) return;
    if (character != kBackspace && !isMatchCharacter(character)) return;
    std::string& prefix = prefix_[list];
    prefix = RTrim(prefix);
    if (character == kBackspace) {
        if (!prefix.empty()) prefix.pop_back();
    } else if (int32_t(prefix.size()) < kMatchWidth) {
        prefix += UCase(std::string(1, char(character)));
    } else {
        return;
    }
    control("StatBar").setProperty("Panel1", prefix);
    GridModel& g = SS(list);
    if (list == kAddressList) {
        if (!engine_) return;
        std::string code = prefix;
        const int32_t record = engine_->SucheADR(code, -1);
        // Records below 3 have no row, and a record beyond the list's end, such as one added since
        // it was set up, is not shown.
        if (record >= 3 && record - 2 <= g.MaxRows()) position(kAddressList, record - 2);
        return;
    }
    // A first character starts again from the top. Longer prefixes go on from the last match, as
    // in ascending order they cannot match earlier: if "M" stopped at row 4, "MU" is looked for
    // from row 4.
    if (prefix.size() == 1) scanRow_ = 1;
    for (int32_t row = std::max<int32_t>(scanRow_, 1); row <= g.MaxRows(); ++row) {
        // The first code not below the prefix is taken, so without an exact match the next higher
        // one becomes active. If there is none, the active row stays.
        if (g.cellText(row, 1) >= prefix) {
            setActiveRow(kResultList, row);
            scanRow_ = row;
            return;
        }
    }
}

}  // namespace bau
