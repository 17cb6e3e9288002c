#include "documents/array_viewer.h"

#include "base/settings.h"
#include "documents/client_dialogs.h"
#include "platform/dialog/scripted_dialog_host.h"
#include "platform/helperservice/hilfsdienst.h"
#include "platform/textservice/textdienst.h"
#include "tests/support/test_support.h"

#include <memory>

namespace bau {
namespace {

using test::raisedError;

// Rows first..n by columns 1..k: row 0 holds the heads "Kopf<c>", data
// rows "W<r>.<c>", unless a column is given its own texts.
Variant array(Long first, Long n, Long k) {
    Variant w = Variant::array(first, n, 1, k);
    for (Long r = first; r <= n; ++r)
        for (Long c = 1; c <= k; ++c)
            w.at(r, c) = r == 0 ? "Kopf" + std::to_string(c) : "W" + std::to_string(r) + "." + std::to_string(c);
    return w;
}

class ArrayViewerTest : public test::ApartmentTest {
protected:
    void SetUp() override {
        ApartmentTest::SetUp();
        setDialogHost(host_);
        auto input = std::make_shared<ClientForm>("frmEingabe");
        for (const char* m : {"frmCaption", "LCaption", "ImText", "Eingabe"}) input->declareMember(m);
        setEingabeformular(input);
    }
    // The next F3 is answered with this filter text.
    void filterAnswer(const std::string& text) {
        host_->form({FormAction::call([text](FormModel& f) {
            static_cast<ClientForm&>(f).letMember("Eingabe", text);
            f.Hide();
        })});
    }
    // A viewer of layout 3 over names in column 1 and descriptions in column 3.
    std::unique_ptr<QV4ArrayViewerFrm> names() {
        const char* rows[][3] = {{"Apfel", "a", "rotes Dach"},     {"Birne", "b", "Ziegel grau"},
                                 {"Banane", "c", "Dach Ziegel"},   {"Brot", "d", "Holz"},
                                 {"Butter", "e", "dach ziegel rot"}};
        Variant w = Variant::array(0, 5, 1, 3);
        for (Long c = 1; c <= 3; ++c) w.at(0, c) = "K" + std::to_string(c);
        for (Long r = 1; r <= 5; ++r)
            for (Long c = 1; c <= 3; ++c) w.at(r, c) = rows[r - 1][c - 1];
        auto v = std::make_unique<QV4ArrayViewerFrm>();
        v->Init(3, "Namen", w);
        return v;
    }
    std::shared_ptr<ScriptedDialogHost> host_ = std::make_shared<ScriptedDialogHost>();
};

std::string text(int32_t n) { return textdienst().GetText(n, 0, 0); }

TEST_F(ArrayViewerTest, LayoutTable) {
    struct Case {
        Integer aktion;
        Long first;  // first row of the array
        Long k;
        std::string head1, headK;
        double width1;
        Long limit1;
        Integer suchSpalte;
        Long rows;
    };
    // Heads of 5 characters, data texts "W1.1" of 4; 20 rows, of which the
    // first 7 have a first column for layouts 103 and 104.
    const Case cases[] = {
        {1, 0, 1, " ", " ", 0.8 * 4, 4, 1, 20},
        {2, 0, 2, "Kopf1", "Kopf2", 5, 4, 2, 20},
        {2, 1, 2, text(3360), text(1585), 0.8 * 4, 4, 2, 20},
        {3, 0, 3, "Kopf1", "Kopf3", 5, 0, 3, 20},
        {21, 0, 2, text(3200), text(1585), 4, 0, 2, 20},
        {22, 0, 2, "Variable", text(1585), 8, 0, 2, 20},
        {23, 0, 2, "Ansatz", "Ergebnis", 30, 0, 2, 20},
        {31, 0, 3, text(15970), text(6075) + "%", 5, 4, 2, 20},
        {32, 0, 3, text(4190), text(14045), 10, 0, 2, 20},
        {33, 0, 3, text(4190), text(7480), 12, 0, 2, 20},
        {41, 0, 4, "Anrede", "Geschl.", 10, 0, 2, 20},
        {42, 0, 6, "Nr", "Umr. Faktor", 5, 5, 2, 20},
        {103, 0, 3, text(15985), text(15995), 50, 60, 2, 7},
        {104, 0, 3, text(5050), text(16000), 6, 6, 2, 7},
        {105, 0, 3, text(3360), text(1585), 0.8 * 4, 4, 2, 20},
        {106, 0, 6, "Kopf1", "Kopf6", 2 * 5, 5, 2, 20},
        {200, 0, 3, "Feld", "Wert", 0.8 * 4, 0, 2, 20},
        {1000, 0, 6, "Kopf1", "Kopf6", 5, 0, 2, 20},
        {4, 0, 0, "", "", 0, 0, 1, 20},
        {100, 0, 0, "", "", 0, 0, 1, 20},
    };
    for (const Case& c : cases) {
        Variant w = array(c.first, 20, 6);
        for (Long r = 8; r <= 20; ++r) w.at(r, 1) = "";
        if (c.aktion != 103 && c.aktion != 104)
            for (Long r = 8; r <= 20; ++r) w.at(r, 1) = "W" + std::to_string(r) + ".1";
        ViewerLayout l = arrayViewerLayout(c.aktion, w);
        ASSERT_EQ(Long(l.columns.size()), c.k) << c.aktion;
        EXPECT_EQ(l.rows, c.rows) << c.aktion;
        QV4ArrayViewerFrm v;
        v.Init(c.aktion, "T", w);
        EXPECT_EQ(v.SS().MaxCols(), c.k) << c.aktion;
        EXPECT_EQ(v.SS().MaxRows(), c.rows) << c.aktion;
        EXPECT_EQ(v.SuchSpalte(), c.suchSpalte) << c.aktion;
        EXPECT_EQ(v.SS().headerText(0, c.suchSpalte), "$") << c.aktion;
        if (c.k == 0) continue;
        EXPECT_EQ(v.SS().headerText(1, 1), c.head1) << c.aktion;
        EXPECT_EQ(v.SS().headerText(1, c.k), c.headK) << c.aktion;
        EXPECT_DOUBLE_EQ(l.columns[0].width, c.width1) << c.aktion;
        EXPECT_EQ(l.columns[0].limit, c.limit1) << c.aktion;
    }
}

TEST_F(ArrayViewerTest, LayoutFormats) {
    Variant w = array(0, 3, 6);
    w.at(1, 3) = 1234.5;
    w.at(1, 6) = 9876543.21;
    ViewerLayout l42 = arrayViewerLayout(42, w);
    EXPECT_EQ(l42.columns[4].kind, ViewerColumn::Kind::Number);
    EXPECT_EQ(l42.columns[5].decimals, 4);
    EXPECT_EQ(l42.fitColumn, 2);
    ViewerLayout l106 = arrayViewerLayout(106, w);
    EXPECT_EQ(l106.columns[2].decimals, 2);
    EXPECT_TRUE(l106.columns[5].thousands);
    EXPECT_EQ(l106.columns[5].limit, 4);  // measured on the last row, for the whole column
    EXPECT_EQ(viewerCellText(w.at(1, 6), l106.columns[5]), "9.87");  // cut to the limit
    ViewerLayout l23 = arrayViewerLayout(23, w);
    EXPECT_EQ(viewerCellText(Variant(1234.5), l23.columns[1]), "1.234,50");
    ViewerLayout l104 = arrayViewerLayout(104, w);
    EXPECT_EQ(l104.columns[2].align, ViewerColumn::Align::Right);
    ViewerLayout l2 = arrayViewerLayout(2, w);
    EXPECT_EQ(l2.columns[1].limit, 5);  // the head's length, for the whole column

    QV4ArrayViewerFrm v200;
    v200.Init(200, "T", array(0, 3, 3));
    EXPECT_TRUE(v200.SS().ColHidden(0));
    EXPECT_TRUE(v200.layout().columns[2].multiLine);
    // An array without the row 0 a layout reads ends Init with error 9.
    QV4ArrayViewerFrm bad;
    EXPECT_EQ(raisedError([&] { bad.Init(3, "T", array(1, 3, 3)); }), 9);
}

// What the layouts set beyond widths and heads reaches every shown row of
// the grid: alignment (103, 104), multi-line text (200), the user's
// separators on the last column (106) and grouped thousands (23).
TEST_F(ArrayViewerTest, AlignmentMultiLineAndSeparatorsReachTheGrid) {
    using H = GridModel::HAlign;
    using Sep = GridModel::NumberSeparators;
    einstellungen().glDezimalTrenner = ".";
    einstellungen().glTausenderTrenner = "'";
    struct Case {
        Integer aktion;
        Long k;
        std::vector<H> align;          // columns 1..k
        std::vector<bool> multiLine;   // columns 1..k
        std::vector<Sep> separators;   // columns 1..k
    };
    const Sep none, user{".", "'", true}, grouped{"", "", true};
    const Case cases[] = {
        {103, 3, {H::Left, H::Centre, H::Centre}, {false, false, false}, {none, none, none}},
        {104, 3, {H::Left, H::Left, H::Right}, {false, false, false}, {none, none, none}},
        {200, 3, {H::Left, H::Left, H::Left}, {false, false, true}, {none, none, none}},
        {106, 4, {H::Left, H::Left, H::Left, H::Left}, {false, false, false, false}, {none, none, none, user}},
        {106, 3, {H::Left, H::Left, H::Left}, {false, false, false}, {none, none, user}},
        {23, 2, {H::Left, H::Left}, {false, false}, {none, grouped}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.aktion) + " with " + std::to_string(c.k) + " columns");
        Variant w = array(0, 3, c.k);
        QV4ArrayViewerFrm v;
        v.Init(c.aktion, "T", w);
        const GridModel& g = v.SS();
        ASSERT_EQ(g.MaxCols(), c.k);
        for (Long col = 1; col <= c.k; ++col) {
            for (Long row : {Long(1), Long(g.MaxRows())}) {
                const std::size_t i = std::size_t(col - 1);
                EXPECT_EQ(g.cellHAlign(row, col), c.align[i]) << "column " << col << " row " << row;
                EXPECT_EQ(g.cellMultiLine(row, col), c.multiLine[i]) << "column " << col << " row " << row;
                EXPECT_EQ(g.cellNumberSeparators(row, col), c.separators[i]) << "column " << col << " row " << row;
            }
        }
    }
    // The last column of 106 shows its numbers with the user's separators.
    Variant w = array(0, 2, 4);
    w.at(1, 4) = 1234567.5;
    w.at(2, 4) = std::string(16, 'x');  // the column's limit
    QV4ArrayViewerFrm v;
    v.Init(106, "T", w);
    EXPECT_EQ(v.SS().cellText(1, 4), "1'234'567.50");
}

TEST_F(ArrayViewerTest, QuickSearch) {
    auto v = names();
    GridModel& g = v->SS();
    g.typeText("b");
    EXPECT_EQ(g.ActiveRow(), 2);
    g.typeText("r");
    EXPECT_EQ(g.ActiveRow(), 4);  // searched on from the last row found
    EXPECT_EQ(g.TopRow(), 4);
    g.typeText("x");  // no match: the selection stays, the text grows
    EXPECT_EQ(g.ActiveRow(), 4);
    EXPECT_EQ(v->TippText(), "BRX");
    EXPECT_EQ(v->control("L").Caption(), "BRX");
    g.pressKey(40);  // Down empties the search
    EXPECT_EQ(v->TippText(), "");
    EXPECT_EQ(g.ActiveRow(), 5);
    g.typeText("ba");  // a new search starts at row 1
    EXPECT_EQ(g.ActiveRow(), 3);
    g.pressKey(38);
    g.typeText("abcdefghijklmnopqrst");
    EXPECT_EQ(v->TippText().size(), 15u);
    g.pressKey(38);
    g.typeText(" ");  // a blank takes no part
    EXPECT_EQ(v->TippText(), "");
    // Column 1 is read whatever column the marker is on, hidden rows too.
    g.click(3, 0);
    EXPECT_EQ(v->SuchSpalte(), 3);
    g.setRowHidden(2, true);
    g.typeText("bi");
    EXPECT_EQ(g.ActiveRow(), 2);
}

TEST_F(ArrayViewerTest, FilterNarrowsAndShowAllRestores) {
    auto v = names();
    GridModel& g = v->SS();
    filterAnswer("dach");
    g.pressKey(114);
    EXPECT_EQ(v->FilterText(), "dach");
    const std::vector<bool> first = {false, true, false, true, false};  // hidden rows 1..5
    for (Long r = 1; r <= 5; ++r) EXPECT_EQ(g.RowHidden(r), first[std::size_t(r - 1)]) << r;
    EXPECT_EQ(g.ActiveRow(), 1);
    EXPECT_TRUE(v->control("Cmd", 2).Visible());
    EXPECT_EQ(g.redraws(), 1);
    auto input = host_->forms().back();
    EXPECT_EQ(input.formName, "frmEingabe");

    // A second filter narrows: row 2 matches it but stays hidden.
    filterAnswer("ziegel");
    g.pressKey(114);
    const std::vector<bool> second = {true, true, false, true, false};
    for (Long r = 1; r <= 5; ++r) EXPECT_EQ(g.RowHidden(r), second[std::size_t(r - 1)]) << r;
    EXPECT_EQ(g.ActiveRow(), 3);

    // An empty answer keeps the rows and L; the next F3 proposes nothing.
    filterAnswer("");
    g.pressKey(114);
    EXPECT_EQ(v->FilterText(), "");
    EXPECT_TRUE(g.RowHidden(1));
    EXPECT_EQ(v->control("L").Caption(), "ziegel");

    // A filter that matches nothing hides all and leaves the active row.
    filterAnswer("stahl");
    g.pressKey(114);
    for (Long r = 1; r <= 5; ++r) EXPECT_TRUE(g.RowHidden(r));
    EXPECT_EQ(g.ActiveRow(), 3);

    host_->form({FormAction::press("Cmd", 2), FormAction::press("Cmd", 1)});
    v->Show();
    for (Long r = 1; r <= 5; ++r) EXPECT_FALSE(g.RowHidden(r));
    EXPECT_FALSE(v->control("Cmd", 2).Visible());
    EXPECT_EQ(v->control("L").Caption(), "");
    EXPECT_EQ(v->FilterText(), "stahl");  // proposed again by the next F3
}

TEST_F(ArrayViewerTest, WindowSizeIsClamped) {
    struct Case {
        Integer aktion;
        Long rows, cols;
        int32_t width, height;
    };
    for (Case c : {Case{21, 0, 2, 6200, 900}, Case{1000, 400, 30, 9000, 5200}}) {
        QV4ArrayViewerFrm v;
        v.Init(c.aktion, "T", array(0, c.rows, c.cols));
        EXPECT_EQ(v.SS().Width(), c.width) << c.aktion;
        EXPECT_EQ(v.SS().Height(), c.height) << c.aktion;
        EXPECT_EQ(v.Caption(), "T  (" + text(16010) + ")");
    }
    QV4ArrayViewerFrm small, large;
    small.Init(21, "T", array(0, 999, 2));
    large.Init(21, "T", array(0, 1000, 2));
    EXPECT_DOUBLE_EQ(large.SS().colWidth(0), small.SS().colWidth(0) * 1.2);
}

TEST_F(ArrayViewerTest, ConfirmCancelAndChosenRow) {
    auto v = names();
    // Cancel by Esc: no row.
    host_->form({FormAction::call([](FormModel& f) { static_cast<QV4ArrayViewerFrm&>(f).SS().pressKey(27); })});
    v->setpElemNr(Long(4));
    v->Show();
    EXPECT_FALSE(v->pOk());
    EXPECT_EQ(v->pElemNr().toLong(), 0);

    // The preselected row, confirmed by Enter.
    host_->form({FormAction::call([](FormModel& f) { static_cast<QV4ArrayViewerFrm&>(f).SS().pressKey(13); })});
    v->Show();
    EXPECT_TRUE(v->pOk());
    EXPECT_EQ(v->pElemNr().toLong(), 4);

    // A double click on a row confirms it; OK too.
    host_->form({FormAction::call([](FormModel& f) { static_cast<QV4ArrayViewerFrm&>(f).SS().dblClick(1, 2); })});
    v->Show();
    EXPECT_EQ(v->pElemNr().toLong(), 2);

    // Confirmed while no row is active: 0, and the confirmation is taken back.
    QV4ArrayViewerFrm none;
    none.Init(3, "T", array(0, 3, 3));
    host_->form({FormAction::press("Cmd", 0)});
    none.Show();
    EXPECT_EQ(none.pElemNr().toLong(), 0);
    EXPECT_FALSE(none.pOk());
}

TEST_F(ArrayViewerTest, MarkerAndHelp) {
    auto v = names();
    GridModel& g = v->SS();
    g.click(0, 0);  // the row-number column keeps the marker where it is
    EXPECT_EQ(v->SuchSpalte(), 3);
    g.click(1, 0);
    EXPECT_EQ(g.headerText(0, 1), "$");
    EXPECT_EQ(g.headerText(0, 3), " ");
    g.click(2, 4);  // a data row moves nothing
    EXPECT_EQ(v->SuchSpalte(), 1);
    EXPECT_EQ(g.headerRowFontName(0), "Wingdings");

    auto helper = std::make_shared<RecordingHelperService>();
    setHilfsdienst(helper);
    g.pressKey(112);
    ASSERT_EQ(helper->calls().size(), 1u);
    EXPECT_EQ(helper->calls()[0].rfind("KontextHilfe QV4ArrayViewerFrm", 0), 0u);
}

}  // namespace
}  // namespace bau
