// ADRSuchen3Frm: the controls, their captions, the two lists and the layout
// from the frame metrics.

#include "addresses/search_dialog.h"

#include "base/form_scaling.h"
#include "base/grid_helpers.h"
#include "base/rounding.h"
#include "base/settings.h"
#include "platform/textservice/textdienst.h"

#include <cmath>

namespace bau {

namespace {

// Design sizes in twips.
constexpr int32_t kFormWidth = 9400, kFormHeight = 5800;
// Fallback size: layOut takes it for the buttons when Cmd 0 has no width or height of its own.
constexpr int32_t kButtonWidth = 1215, kButtonHeight = 375;
constexpr int32_t kStatusBarHeight = 315;
constexpr double kDefaultTabHeight = 300;
// Row heights of the grid are in points, while controls are placed in twips; a row of 12.5 points
// takes 250 twips.
constexpr double kTwipsPerPoint = 20;

// One column of either list. The position in kColumns is the column number, so entry 0 describes
// the row-header column.
struct ColumnLayout {
    int32_t heading;     // text number, 0: "SaNr"
    double width;        // characters
};
constexpr ColumnLayout kColumns[] = {{0, 5}, {5115, 12}, {1005, 30}, {14950, 8}, {5855, 20}, {0, 8}};

// One control with its design place in twips. Name and index together find the control again, with
// index -1 for a control that is not part of an array.
struct Place {
    const char* name;
    int16_t index;
    ControlKind kind;
    int32_t left, top, width, height;
    int32_t caption;  // text number; 0 none
};
// The controls of the search tab, relative to the tab control.
constexpr Place kSearchTabControls[] = {
    {"L1", 0, ControlKind::Label, 120, 480, 855, 255, 21135},
    {"Im", -1, ControlKind::QvTextBox, 960, 480, 2175, 255, 0},
    {"CSCmd", -1, ControlKind::PictureBox, 3180, 420, 315, 315, 0},
    {"ChkSucheNeu", -1, ControlKind::CheckBox, 4020, 480, 2115, 255, 4300},
    {"L1", 1, ControlKind::Label, 120, 780, 855, 255, 9900},
    {"ChkIn", 0, ControlKind::CheckBox, 960, 780, 1215, 255, 5115},
    {"ChkIn", 1, ControlKind::CheckBox, 2280, 780, 855, 255, 1005},
    {"ChkIn", 2, ControlKind::CheckBox, 3180, 780, 735, 255, 14950},
    {"ChkIn", 3, ControlKind::CheckBox, 4020, 780, 615, 255, 5855},
    {"ChkIn", 4, ControlKind::CheckBox, 4740, 780, 1215, 255, 3805},
    {"ChkIn", 5, ControlKind::CheckBox, 6060, 780, 1695, 255, 3895},
};

}  // namespace

// Creates the controls without captions and, apart from the search tab's table, without positions.
// setCaptions, setUpList and layOut look them up by name and index or through lists_ and tx_, so
// this has to run before them.
void ADRSuchen3Frm::createControls() {
    Control& tab = addControl("SSTab", ControlKind::TabStrip);
    tab.setNumber("Tabs", 3);
    // Each area holds one inner control, as layOut shows: 0 the address list, 1 the hit list, 2
    // the detail text.
    for (int16_t i = 0; i < 3; ++i) addControl("Pic", ControlKind::PictureBox, i);
    // addControl takes over the grid; lists_ keeps just its address, which listOf later compares
    // to tell which list a control is.
    for (int16_t i = 0; i < 2; ++i) lists_[i] = &addControl(std::make_unique<GridModel>("SS", i));
    for (const Place& p : kSearchTabControls) {
        Control& c = addControl(p.name, p.kind, p.index);
        c.move(p.left, p.top, p.width, p.height);
    }
    // The message line of the search. It is missing from kSearchTabControls because its text
    // changes at run time and its width depends on the area that layOut works out.
    addControl("L1", ControlKind::Label, 2);
    tx_ = &addControl(std::make_unique<DetailTextControl>("Tx"));
    addControl("CmdSuchen", ControlKind::CommandButton);
    addControl("Cmd", ControlKind::CommandButton, 0);
    addControl("Cmd", ControlKind::CommandButton, 1);
    addControl("StatBar", ControlKind::StatusBar);
    control("Im").setTag("A");
    // The search button shows cell 2 of the main form's toolbar strip.
    control("CSCmd").setProperty("Picture", "TbPicClip:2");
}

// Reads the texts by number from the text service. It walks the same table as createControls, so
// an entry added there gets its caption here without further code.
void ADRSuchen3Frm::setCaptions() {
    Textdienst& t = textdienst();
    setCaption(t.GetText(6020));
    Control& tab = control("SSTab");
    tab.setProperty("TabCaption0", "&1 - " + t.GetText(6870));
    tab.setProperty("TabCaption1", "&2 - " + t.GetText(2870));
    tab.setProperty("TabCaption2", "&3 - " + t.GetText(6875));
    for (const Place& p : kSearchTabControls)
        if (p.caption != 0) control(p.name, p.index).setCaption(t.GetText(p.caption));
    control("L1", 2).setCaption("");
    control("CmdSuchen").setCaption("&Suchen");
    control("Cmd", 0).setCaption(t.GetText(820));
    control("Cmd", 1).setCaption(t.GetText(815));
}

// Gives a list its columns, headings and row count, but no addresses; loadRow fills those in
// later. recordCount_ must be known by now.
void ADRSuchen3Frm::setUpList(GridModel& list) {
    list.setProperty("SelectionMode", "Zeile");  // whole rows, one at a time
    list.setProperty("EditMode", "0");
    list.setMaxCols(5);
    // Row r stands for record r + 2, so the first two records have no row: 100 records give rows 1
    // to 98. With fewer than two records the count would turn negative, hence the lower bound of
    // 0.
    list.setMaxRows(std::max<int32_t>(0, recordCount_ - 2));
    for (int32_t col = 0; col <= 5; ++col) {
        const ColumnLayout& column = kColumns[col];
        // Column 5 is tested first because its heading number is 0 as well; otherwise it would get
        // the blank heading of column 0.
        list.setCellText(0, col, col == 5 ? "SaNr" : column.heading ? textdienst().GetText(column.heading) : "");
        // The record number stays in the row but is never shown.
        list.put(grid::kColWidth, col == 5 ? 0.0 : column.width, col);
    }
    // The heading row becomes a fifth higher than it is now. The new height builds on the current
    // one, so running this twice on a list would raise it twice.
    list.put(grid::kRowHeight, list.rowHeight(0) * 1.2, 0);
    // Row 0 means that no address is active yet.
    list.setNumber("ActiveRow", 0);
}

// Works from the outside in: the client size first, then status bar, tab control, areas and their
// contents, and last the columns and visibleRows_. Later steps read the positions set by earlier
// ones, so the order matters. The frame width and height serve as gaps throughout.
void ADRSuchen3Frm::layOut() {
    Long wide = metric::kFrameWidth, high = metric::kFrameHeight;
    const int32_t mx = L_SystemMetrikTwips(wide), my = L_SystemMetrikTwips(high);
    Long captionMetric = metric::kCaptionHeight;
    const int32_t innerWidth = Width() - 2 * mx;
    const int32_t innerHeight = Height() - L_SystemMetrikTwips(captionMetric) - 2 * my;

    Control& bar = control("StatBar");
    bar.move(0, innerHeight - kStatusBarHeight, innerWidth, kStatusBarHeight);
    Control& cmd0 = control("Cmd", 0);
    Control& cmd1 = control("Cmd", 1);
    Control& search = control("CmdSuchen");
    // Cmd 0 sets the size for the whole button column, so a size already scaled to the screen is
    // kept.
    const int32_t buttonWidth = cmd0.Width() > 0 ? cmd0.Width() : kButtonWidth;
    const int32_t buttonHeight = cmd0.Height() > 0 ? cmd0.Height() : kButtonHeight;

    Control& tab = control("SSTab");
    // Leaves room at the right for the button column with one frame width on each side of it.
    const int32_t tabWidth = innerWidth - buttonWidth - 2 * mx;
    const int32_t tabHeight = innerHeight - kStatusBarHeight;
    tab.move(0, 0, tabWidth, tabHeight);
    // The tab row is 30 percent higher than the default: 300 * 1.3 = 390 twips.
    const int32_t tabRow = int32_t(kDefaultTabHeight * 1.3);
    tab.setNumber("TabHeight", tabRow);

    const int32_t areaWidth = tabWidth - 2 * mx;
    const int32_t areaHeight = tabHeight - tabRow - 2 * my;
    control("Pic", 0).move(mx, tabRow + my, areaWidth, areaHeight);
    control("Pic", 2).move(mx, tabRow + my, areaWidth, areaHeight);
    // The hit list begins below the second row of search controls. At design size that row ends at
    // 780 + 255 = 1035 twips, and one frame height is added. Its lower edge is level with that of
    // the other areas.
    const Control& secondRow = control("L1", 1);
    const int32_t resultTop = secondRow.Top() + secondRow.Height() + my;
    control("Pic", 1).move(mx, resultTop, areaWidth, tabHeight - my - resultTop);

    for (int16_t area = 0; area < 3; ++area) {
        const Control& pic = control("Pic", area);
        Control& inner = area == 2 ? static_cast<Control&>(Tx()) : static_cast<Control&>(SS(area));
        inner.move(0, 0, pic.Width() - mx, pic.Height() - my);
        // The grid is told its visible size here, ahead of the column fitting further down.
        if (area < 2) SS(area).setClientArea(inner.Width(), inner.Height());
    }
    control("L1", 2).move(0, 0, areaWidth - mx, 255);

    const int32_t right = innerWidth - mx - buttonWidth;
    // The buttons are stacked upwards from the status bar: Cmd 1, Cmd 0, then the search button
    // after a triple gap.
    cmd1.move(right, bar.Top() - my - buttonHeight, buttonWidth, buttonHeight);
    cmd0.move(right, cmd1.Top() - my - buttonHeight, buttonWidth, buttonHeight);
    search.move(right, cmd0.Top() - 3 * my - buttonHeight, buttonWidth, buttonHeight);

    // Column 2 takes up what the others leave of the visible width.
    for (int16_t list = 0; list < 2; ++list) {
        Long col = 2;
        SS_SpalteAnpassen(SS(list), col);
    }
    // The rows that fit into the address list.
    const double rowTwips = SS(kAddressList).rowHeight(1) * kTwipsPerPoint;
    // A row height of practically zero would make the division fail or explode, so it counts as no
    // visible rows.
    const Variant fit = rowTwips <= 0.00001 ? Variant(Integer(0))
                                            : G_Quotient(Variant(double(control("Pic", 0).Height())), Variant(rowTwips));
    // Used both for how many rows loadVisibleRows reads and as the page size of moveActiveRow.
    visibleRows_ = int32_t(std::lround(fit.toDouble()));
}

// Resets the state, scales the form, fills captions and lists, and then opens the tab that belongs
// to the calling key. layOut must come before loadVisibleRows, which needs visibleRows_.
void ADRSuchen3Frm::Form_Load() {
    confirmed_ = false;
    allLoaded_ = false;
    // True while a list runs upwards by match code; typeAhead does nothing otherwise.
    natural_[0] = natural_[1] = true;
    prefix_[0].clear();
    prefix_[1].clear();
    scanRow_ = 1;
    tab_ = -1;
    detail_.clear();
    move(Left(), Top(), kFormWidth, kFormHeight);
    L_FormAnpassen(*this);
    setCaptions();
    for (int16_t list = 0; list < 2; ++list) {
        // Direction of the next sort, 1 ascending and 2 descending. The lists start out ascending,
        // so the first click on a heading turns them round.
        sortDir_[list] = 2;
        setUpList(SS(list));
    }
    // setUpList sized both lists for the whole master, but the hit list has to start empty.
    SS(kResultList).setMaxRows(0);
    control("CmdSuchen").setEnabled(false);
    control("ChkSucheNeu").setValue(1);
    // Only the name fields are searched until the user ticks more.
    for (int16_t i = 0; i < 6; ++i) control("ChkIn", i).setValue(i == 1 ? 1 : 0);
    for (int16_t area = 0; area < 3; ++area) setAreaEnabled(area, false);

    // The detail control formats for the current printer.
    L_DruckerAnControl(Tx(), 1);
    Tx().setFontName(einstellungen().glPPFont);
    Tx().setFontSize(SS(kAddressList).FontSize());
    // The margins are in twips: about 20 mm on the left and 10 mm on the right.
    Tx().setNumber("LeftMargin", 1133.86);
    Tx().setNumber("RightMargin", 566.93);
    Tx().setReadOnly(true);

    layOut();
    loadVisibleRows(1);
    // 113 and 114 are the key codes of F2 and F3. F2 opens the address list at the match for
    // pStartMatch_, F3 the search; with another value the areas stay disabled here.
    if (pF2F3Key_ == 113) {
        setAreaEnabled(0, true);
        switchTab(kListTab);
        std::string start = pStartMatch_;
        const int32_t record = engine_ ? engine_->SucheADR(start, 0) : 0;
        // Records 1 and 2 are not listed, so a result up to 2 moves nothing. Record 12 is shown in
        // row 10.
        if (record > 2) position(kAddressList, record - 2);
    } else if (pF2F3Key_ == 114) {
        setAreaEnabled(1, true);
        switchTab(kSearchTab);
    }
}

}  // namespace bau
