/*
 * Shows an array as a list in a grid and turns clicks and keys into a chosen row. The constructor
 * builds the controls, wires the grid's events and loads the form; Init, which has to come next,
 * turns the layout for its number into columns, sizes the window and copies the cells. After that
 * the handlers take over: confirm and cancel hide the form and leave the outcome in pOk_, which
 * pElemNr combines with the grid's active row. suchSpalte_ links the marked head with the filter,
 * while tippText_ and tippStartZeile_ carry the quick search from one key to the next.
 */
#include "documents/array_viewer.h"

#include "base/form_scaling.h"
#include "base/grid_helpers.h"
#include "base/host_form.h"
#include "base/numbers.h"
#include "base/qv4.h"
#include "base/settings.h"
#include "base/word_search.h"
#include "documents/client_dialogs.h"
#include "platform/codepage/codepage.h"
#include "platform/dialog/dialog_host.h"
#include "platform/helperservice/hilfsdienst.h"
#include "platform/textservice/textdienst.h"
#include "platform/utility/text_ops.h"

#include <algorithm>

namespace bau {

namespace {

constexpr int16_t kKeyEnter = 13, kKeyEsc = 27, kKeyPageUp = 33, kKeyPageDown = 34, kKeyUp = 38,
                  kKeyDown = 40, kKeyF1 = 112, kKeyF3 = 114;
constexpr std::size_t kMaxTippText = 15;
// The umlauts upper-cased for the filter: ä Ä, ö Ö, ü Ü.
constexpr const char kUmlautPairs[] = "\xE4\xC4\xF6\xD6\xFC\xDC";
constexpr double kTwipsPerPoint = 20;

Long metricTwips(Long m) { return L_SystemMetrikTwips(m); }

// Codes below 33 drop out, so a blank, Enter (13) and Esc (27) never become part of the typed
// text. Above 122 only ß, ä, ö and ü count.
bool takesPartInSearch(int16_t ch) { return (ch >= 33 && ch <= 122) || ch == 223 || ch == 228 || ch == 246 || ch == 252; }

}  // namespace

QV4ArrayViewerFrm::QV4ArrayViewerFrm() : FormModel("QV4ArrayViewerFrm") {
    setKeyPreview(true);
    ss_ = &addControl(std::make_unique<GridModel>("SS"));
    Control& pan = addControl("SSPan", ControlKind::Panel3D);
    pan.setHeight(375);
    addControl("L", ControlKind::QVLabel).move(60, 120, 1515, 240);
    addControl("Cmd", ControlKind::CommandButton, 0).move(0, 105, 975, 285);
    addControl("Cmd", ControlKind::CommandButton, 1).move(0, 105, 975, 285);
    Control& all = addControl("Cmd", ControlKind::CommandButton, 2);
    all.move(0, 105, 1275, 285);
    all.setVisible(false);
    wireGridEvents();
    // Comes last because Form_Load already reaches for the grid, the panel and the three buttons.
    Load();
}

void QV4ArrayViewerFrm::Form_Load() {
    pOk_ = false;
    tippText_.clear();
    filterText_.clear();
    L_FormAnpassen(*this);
    GridModel& g = SS();
    g.setColHeaderRows(2);
    g.setProperty("ScrollBars", "AsNeeded");
    g.setProperty("BorderStyle", "0");
    g.setProperty("OperationMode", "SingleSelect");
    g.setNumber("LockBackColor", einstellungen().glHfgE);
    g.setNumber("LockForeColor", einstellungen().glVfgE);
    // The marker row: the symbol font, a little larger and higher.
    g.setHeaderRowFont(0, "Wingdings", 1.2 * g.gridFontSize);
    g.setHeaderRowHeight(0, 1.1 * g.headerRowHeight(0));
    control("SSPan").setProperty("BevelOuter", "0");
    control("Cmd", 0).setCaption(textdienst().GetText(820, 0, 0));
    control("Cmd", 1).setCaption(textdienst().GetText(815, 0, 0));
    control("Cmd", 2).setCaption(textdienst().GetText(14920, 0, 0));
}

void QV4ArrayViewerFrm::wireGridEvents() {
    GridModel& g = SS();
    g.events.Click = [this](int32_t col, int32_t row) {
        // Only a hit in the marker row and right of the row numbers moves the marker. The old sign
        // is blanked first, since setMarker forgets the former column and would leave two signs.
        if (row != 0 || col <= 0) return;
        SS().setHeaderText(0, suchSpalte_, " ");
        setMarker(Integer(col));
    };
    g.events.DblClick = [this](int32_t, int32_t) { confirm(); };
    g.events.KeyDown = [this](int16_t& keyCode, int16_t shift) {
        // The form sees every key before its controls.
        KeyDown(&SS(), keyCode, shift);
        switch (keyCode) {
            case kKeyDown:
            case kKeyUp:
            case kKeyPageUp:
            case kKeyPageDown:
                // Moving by key ends the quick search: the next character typed starts a new word
                // and looks from row 1 again.
                tippText_.clear();
                control("L").setCaption("");
                break;
            case kKeyEnter: confirm(); break;
            case kKeyF3: filter(); break;
            default: break;
        }
    };
    g.events.KeyPress = [this](int16_t& ch) { quickSearch(ch); };
    g.events.KeyUp = [this](int16_t& keyCode, int16_t) {
        if (keyCode == kKeyEsc) cancel();
    };
}

void QV4ArrayViewerFrm::KeyDown(Control*, int16_t& keyCode, int16_t) {
    if (keyCode == kKeyF1) help();
}

// The order of the steps matters: sizeWindow adds up the column widths set before it, and
// placePanel reads the grid and form sizes that sizeWindow has set.
void QV4ArrayViewerFrm::Init(Integer Aktion, const std::string& frmCapt, const Variant& Werte) {
    Long n = Werte.ubound(1);
    layout_ = arrayViewerLayout(Aktion, Werte);
    const Long k = Long(layout_.columns.size());
    n = layout_.rows;
    GridModel& g = SS();
    for (Long c = 1; c <= k; ++c) {
        const ViewerColumn& col = layout_.columns[std::size_t(c - 1)];
        g.setHeaderText(1, c, col.head);
        g.put(grid::kColWidth, col.width, c);
    }
    g.setMaxCols(k);
    g.setMaxRows(n);
    applyColumnFormats();
    if (layout_.hideRowNumbers) g.setColHidden(0, true);
    if (n > 999) g.put(grid::kColWidth, g.colWidth(0) * 1.2, 0);
    sizeWindow(n, k);
    setCaption(frmCapt + "  (" + textdienst().GetText(16010, 0, 0) + ")");
    LeerProzedur2(*this, MDIMain());
    placePanel();
    fillCells(Werte, n, k);
    if (layout_.fitColumn > 0) {
        Long fit = layout_.fitColumn;
        SS_SpalteAnpassen(g, fit);
        g.setReDraw(true);
    }
    suchSpalte_ = layout_.suchSpalte;
    // Without a choice by the layout the second column is marked, or the first when there is no
    // second.
    if (suchSpalte_ < 1) suchSpalte_ = k >= 2 ? 2 : 1;
    setMarker(suchSpalte_);
}

void QV4ArrayViewerFrm::applyColumnFormats() {
    GridModel& g = SS();
    for (std::size_t i = 0; i < layout_.columns.size(); ++i) {
        const ViewerColumn& col = layout_.columns[i];
        const bool separators = col.thousands || !col.decimalSeparator.empty() || !col.thousandsSeparator.empty();
        if (col.zellTyp == 0 && col.align == ViewerColumn::Align::Left && !col.multiLine && !separators) continue;
        // Every row of the column: the row pointer -1 and this column.
        g.put(grid::kRow, int32_t(-1));
        if (col.zellTyp != 0) SS_ZellTyp(g, Integer(i + 1), col.zellEinstellung, col.zellTyp, 0);
        g.put(grid::kCol, int32_t(i + 1));
        if (col.align == ViewerColumn::Align::Right) g.setHAlign(GridModel::HAlign::Right);
        if (col.align == ViewerColumn::Align::Centre) g.setHAlign(GridModel::HAlign::Centre);
        if (col.multiLine) g.setMultiLine(true);
        if (separators) g.setNumberSeparators({col.decimalSeparator, col.thousandsSeparator, col.thousands});
    }
    // Back to a single cell; otherwise later writes through the pointers would go to a whole
    // column.
    g.put(grid::kRow, int32_t(1));
    g.put(grid::kCol, int32_t(1));
}

// Fits grid and form to the content within fixed limits. The n rows and both header rows count
// with the marker row's height: 10 rows at 15 points give 12 * 15 * 20 = 3600 twips plus fy, while
// 30 rows give 9600 and are held at 5200, leaving the rest to scrolling.
void QV4ArrayViewerFrm::sizeWindow(Long n, Long k) {
    GridModel& g = SS();
    const Long fx = metricTwips(32), fy = metricTwips(33), cy = metricTwips(4);
    Long width = SS_SpaltenBreite(g, 0, Integer(k)) + metricTwips(2);
    width = std::clamp<Long>(width, 6200, 9000);
    const double markerTwips = g.headerRowHeight(0) * kTwipsPerPoint;
    Long height = CLng(double(n + 2) * markerTwips) + fy;
    height = std::clamp<Long>(height, 900, 5200);
    g.move(0, 0, width, height);
    g.setClientArea(width - metricTwips(2), height);
    Control& pan = control("SSPan");
    FormModel::move(Left(), Top(), width + 2 * fx, pan.Height() + height + 2 * fy + cy);
}

void QV4ArrayViewerFrm::placePanel() {
    const Long fx = metricTwips(32), fy = metricTwips(33), cy = metricTwips(4);
    const Long height = SS().Height();
    Control& pan = control("SSPan");
    // Takes off what sizeWindow added around the grid, so the panel gets the grid's width and the
    // height below it; both methods must use the same metrics.
    const Long innerWidth = Width() - 2 * fx, innerHeight = Height() - 2 * fy - cy;
    pan.move(0, height, innerWidth, innerHeight - height);
    control("L").setCaption("");
    Control& ok = control("Cmd", 0);
    Control& cancelButton = control("Cmd", 1);
    Control& all = control("Cmd", 2);
    cancelButton.setLeft(pan.Width() - cancelButton.Width() - fx);
    // Cancel's width stands in for OK's too, as both buttons are made equally wide. With a panel
    // of 6200, fx 60 and buttons of 975, Cancel starts at 5165 and OK at 4130.
    ok.setLeft(pan.Width() - 2 * cancelButton.Width() - 2 * fx);
    all.setLeft(ok.Left() - all.Width() - 4 * fx);
}

// Array row r lands in grid row r, and pElemNr relies on that. Columns beyond the layout's k are
// left out, and row 0 is not copied, as it can only supply heads.
void QV4ArrayViewerFrm::fillCells(const Variant& Werte, Long n, Long k) {
    GridModel& g = SS();
    g.reserveCells(std::size_t(n) * std::size_t(k));
    for (Long r = 1; r <= n; ++r)
        for (Long c = 1; c <= k; ++c)
            g.setCellText(r, c, viewerCellText(Werte.at(r, c), layout_.columns[std::size_t(c - 1)]));
}

void QV4ArrayViewerFrm::setMarker(Integer column) {
    suchSpalte_ = column;
    SS().setHeaderText(0, column, "$");
}

void QV4ArrayViewerFrm::Show() { dialogHost().showModal(*this); }

// Finds the first row whose text in column 1 begins with the characters typed so far. If "M"
// stopped at row 40, "MA" is looked for from row 40 on, because no earlier row began with "M".
// Without a hit the list stays where it is, but the character remains in the typed text.
void QV4ArrayViewerFrm::quickSearch(int16_t ch) {
    if (!takesPartInSearch(ch) || tippText_.size() >= kMaxTippText) return;
    tippText_ += char(upperCp1252(static_cast<unsigned char>(ch)));
    control("L").setCaption(tippText_);
    if (tippText_.size() == 1) tippStartZeile_ = 1;
    GridModel& g = SS();
    const Long rows = g.MaxRows();
    for (Long r = tippStartZeile_; r <= rows; ++r) {
        const std::string& text = g.cellTextRef(r, 1);
        if (text.size() < tippText_.size()) continue;
        if (!std::equal(tippText_.begin(), tippText_.end(), text.begin(), [](char typed, char shown) {
                return typed == char(upperCp1252(static_cast<unsigned char>(shown)));
            }))
            continue;
        g.setTopRow(r);
        g.setActiveCell(g.ActiveCol(), r);
        g.ShowCell(g.ActiveCol(), r, GridModel::ShowPosition::TopLeft);
        tippStartZeile_ = r;
        return;
    }
}

void QV4ArrayViewerFrm::filter() {
    Variant answer = ShowInputDialog(textdienst().GetText(14935, 0, 0), textdienst().GetText(14940, 0, 0),
                                     filterText_, 20, "A");
    filterText_ = answer.toString();
    // An empty answer changes nothing in the list, so rows hidden earlier stay hidden.
    if (filterText_.empty()) return;
    control("L").setCaption(filterText_);
    control("Cmd", 2).setVisible(true);
    std::string word;
    int16_t result = 0;
    // The call with 1 hands over the filter text, the calls with 2 only a row's text, so this one
    // has to come before the loop.
    S_SuchWorte(1, filterText_, word, result);
    GridModel& g = SS();
    g.setReDraw(false);
    Long first = 0;
    const Long rows = g.MaxRows();
    std::string text;  // one buffer for every row
    for (Long r = 1; r <= rows; ++r) {
        text = g.cellTextRef(r, suchSpalte_);
        util::UpperTbl(text, kUmlautPairs);
        S_SuchWorte(2, "", text, result);
        if (result == 0)
            g.setRowHidden(r, true);
        else if (first == 0 && !g.RowHidden(r))
            first = r;  // a row an earlier filter hid stays hidden and is no choice
    }
    if (first > 0) {
        g.setTopRow(first);
        g.setActiveCell(1, first);
        g.ShowCell(1, first, GridModel::ShowPosition::TopLeft);
    }
    g.setReDraw(true);
}

void QV4ArrayViewerFrm::showAll() {
    GridModel& g = SS();
    g.setReDraw(false);
    for (Long r = 1; r <= g.MaxRows(); ++r) g.setRowHidden(r, false);
    g.setReDraw(true);
    control("L").setCaption("");
    control("Cmd", 2).setVisible(false);
    // The button just hidden may have had the focus; the grid needs it back because the key
    // handling hangs on the grid's events.
    g.SetFocus();
}

void QV4ArrayViewerFrm::confirm() {
    pOk_ = true;
    Hide();
}

void QV4ArrayViewerFrm::cancel() {
    pOk_ = false;
    Hide();
}

void QV4ArrayViewerFrm::help() { hilfsdienst().KontextHilfe(*this, "", ""); }

void QV4ArrayViewerFrm::Click(Control& c) {
    if (c.Name() != "Cmd") return;
    if (c.Index() == 0) confirm();
    if (c.Index() == 1) cancel();
    if (c.Index() == 2) showAll();
}

// Filtering hides rows without renumbering them, so the grid row is also the row in the array.
Variant QV4ArrayViewerFrm::pElemNr() {
    if (!pOk_) return Long(0);
    Long row = SS().ActiveRow();
    if (row <= 0) {
        pOk_ = false;
        return Long(0);
    }
    return row;
}

void QV4ArrayViewerFrm::setpElemNr(const Variant& v) {
    Long row = CLng(v.toDouble());
    if (row <= 0) return;
    GridModel& g = SS();
    g.setActiveCell(g.ActiveCol(), row);
    g.ShowCell(g.ActiveCol(), row, GridModel::ShowPosition::Center);
}

}  // namespace bau
