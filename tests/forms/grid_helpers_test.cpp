/*
 * Runs the spreadsheet helpers against a grid model that keeps cell attributes and logs its writes
 * and actions. The helpers work through the grid's current row, column and block mode, so the
 * tests look both at the cells changed and at the state left behind. Width and row helpers are
 * checked with a fixed twips scale, so that their results can be worked out by hand. The last test
 * covers the model's own errors for wrong member access.
 */
#include "base/grid_helpers.h"
#include "platform/dialog/desktop.h"
#include "tests/support/test_support.h"

#include <algorithm>

namespace bau::test {
namespace {

// The high bit marks a Windows system colour, with its index in the low byte. The grid's numbers
// are compared as signed 32-bit values, where these constants are negative, hence the casts.
constexpr int32_t kMarkierung = static_cast<int32_t>(0x8000000Du);
constexpr int32_t kMarkierungText = static_cast<int32_t>(0x8000000Eu);
constexpr int32_t kFensterText = static_cast<int32_t>(0x80000008u);

class GridHelpers : public ApartmentTest {
protected:
    void SetUp() override {
        ApartmentTest::SetUp();
        g.setMaxRows(20);
        g.setMaxCols(5);
        g.move(0, 0, 6000, 3000);
        g.put(grid::kRow, int32_t(7));
        g.put(grid::kCol, int32_t(2));
        // Cleared last, so that the log holds only what a test causes and not this set-up. Row 7
        // lies outside the rows 2 to 4 that blockFormat uses, so a row pointer left inside the
        // block would be noticed.
        g.clearWrites();
    }
    // Searches the writes made since the last clearWrites by member only; the value written plays
    // no part.
    bool geschrieben(int32_t dispid) const {
        return std::any_of(g.writes().begin(), g.writes().end(),
                           [&](const GridModel::Write& w) { return w.dispid == dispid; });
    }
    // Always formats rows 2 to 4 of columns 1 to 3. A missing wert2 is not the same as an empty
    // one: action 5 switches to a plain background colour once a second value is given.
    void blockFormat(Integer aktion, const Variant& wert, const Variant& wert2 = Variant::missing()) {
        Long z1 = 2, z2 = 4, s1 = 1, s2 = 3;
        SS_BlockFormat(g, aktion, wert, z1, z2, s1, s2, wert2);
    }
    GridModel g{"vaSpread1"};
};

// SS_Anzeigewert both returns the value to show and may change its argument, so the table holds a
// result for each. A tiny number is shown empty but kept, while -2E20 is also replaced by 0; 1E20
// itself still passes.
TEST_F(GridHelpers, DisplayValue) {
    struct Fall {
        Variant wert;
        Variant gezeigt;
        Variant danach;
    } faelle[] = {
        {Variant(3.5), Variant(3.5), Variant(3.5)},
        {Variant(1E-10), Variant(""), Variant(1E-10)},
        {Variant(-2E20), Variant(""), Variant(Integer(0))},  // huge: shown empty, set to 0
        {Variant(1E20), Variant(1E20), Variant(1E20)},
        {Variant("abc"), Variant(""), Variant("abc")},
        {Variant(), Variant(""), Variant()},
        {Variant(Integer(-4)), Variant(Integer(-4)), Variant(Integer(-4))},
    };
    for (Fall& f : faelle) {
        SCOPED_TRACE(f.wert.toString());
        Variant x = f.wert;
        EXPECT_EQ(SS_Anzeigewert(x), f.gezeigt);
        EXPECT_EQ(x, f.danach);
        // The type is compared too, because the replacement must be an Integer 0 and not a Double.
        EXPECT_EQ(x.type(), f.danach.type());
    }
}

TEST_F(GridHelpers, BlockFormatLeavesModeAndPointersAsFound) {
    for (Integer aktion : {1, 2, 3, 4, 5, 6, 7, 8, 21, 22, 23, 24, 31, 51, 99}) {
        SCOPED_TRACE(aktion);
        blockFormat(aktion, Variant(true), Variant(Long(12)));
        EXPECT_FALSE(dispBool(g.get(grid::kBlockMode)));
        EXPECT_EQ(dispNumber(g.get(grid::kRow)), 7);
        EXPECT_EQ(dispNumber(g.get(grid::kCol)), 2);
        // Row2 and Col2 are not put back like Row and Col; they stay on the last row and column of
        // the block.
        EXPECT_EQ(dispNumber(g.get(grid::kRow2)), 4);
        EXPECT_EQ(dispNumber(g.get(grid::kCol2)), 3);
    }
}

TEST_F(GridHelpers, BlockFormatActions) {
    // Action 2 writes the flag only when it differs from the block's first cell.
    blockFormat(2, Variant(false));
    // The first cell's flag is already False, so the call must leave no write in the log.
    EXPECT_FALSE(geschrieben(grid::kFlag207));
    blockFormat(2, Variant(true));
    EXPECT_TRUE(dispBool(g.cellAttribute(3, 2, grid::kFlag207)));
    EXPECT_FALSE(dispBool(g.cellAttribute(5, 2, grid::kFlag207)));

    // Action 5: highlight colours for True; with value2 only the background.
    blockFormat(5, Variant(true));
    EXPECT_EQ(dispNumber(g.cellAttribute(2, 1, grid::kBackColor)), kMarkierung);
    EXPECT_EQ(dispNumber(g.cellAttribute(4, 3, grid::kForeColor)), kMarkierungText);
    blockFormat(5, Variant(Integer(1)));  // 1 is not True
    EXPECT_EQ(dispNumber(g.cellAttribute(2, 1, grid::kForeColor)), kFensterText);
    blockFormat(5, Variant(true), Variant(Long(255)));
    EXPECT_EQ(dispNumber(g.cellAttribute(2, 1, grid::kBackColor)), 255);
    EXPECT_EQ(dispNumber(g.cellAttribute(2, 1, grid::kForeColor)), kFensterText);

    // Action 3: row format with a taller first row, redraw off meanwhile.
    g.put(grid::kRowHeight, 10.0, 0);
    g.clearWrites();
    blockFormat(3, Variant(true));
    // The 15 is one and a half times the height of 10 put on row 0. Action 31 with False later
    // brings row 2 back to 10.
    EXPECT_DOUBLE_EQ(g.rowHeight(2), 15.0);
    // Calling back() on an empty list would be undefined, so the test stops here if no action was
    // logged.
    ASSERT_FALSE(g.actions().empty());
    const GridModel::ActionDone& a = g.actions().back();
    EXPECT_EQ(a.code, 16);
    EXPECT_TRUE(a.blockMode);
    EXPECT_EQ(dispNumber(g.get(grid::kTypeSetting17)), 4);
    EXPECT_TRUE(geschrieben(grid::kReDraw));
    // Redraw must have been written during the call and must end up on, or the grid would stay
    // without repainting.
    EXPECT_TRUE(dispBool(g.get(grid::kReDraw)));
    blockFormat(31, Variant(false));
    EXPECT_DOUBLE_EQ(g.rowHeight(2), 10.0);

    // Action 1 keeps member 116; 23 and 24 reach the font.
    g.put(grid::kSetting116, int32_t(5));
    blockFormat(1, Variant("Summe"));
    EXPECT_EQ(std::get<std::string>(g.cellAttribute(3, 3, grid::kValue64)), "Summe");
    EXPECT_EQ(dispNumber(g.get(grid::kSetting116)), 5);
    blockFormat(24, Variant(), Variant(12.0));
    EXPECT_EQ(dispNumber(g.cellFont(4, 1, grid::kFontSize)), 12);
}

TEST_F(GridHelpers, ColumnWidthsInTwips) {
    g.twipsPerWidthUnit = 100;
    for (int32_t c = 0; c <= 5; ++c) g.put(grid::kColWidth, 0.0, c);
    EXPECT_EQ(SS_SpaltenBreite(g, 1, 5), 6000);  // all hidden: the grid's width
    g.put(grid::kColWidth, 10.0, 1);
    g.put(grid::kColWidth, 5.5, 2);
    // 10 and 5.5 units at 100 twips each make 1000 + 550.
    EXPECT_EQ(SS_SpaltenBreite(g, 1, 2), 1550);
}

TEST_F(GridHelpers, ColumnFillsTheClientArea) {
    g.twipsPerWidthUnit = 100;
    desktop().screen().twipsPerPixelX = 15;
    struct Fall {
        int32_t client;
        double vorher;
        double nachher;
    } faelle[] = {
        // Columns 0 to 5 of 10 units: 6000 twips plus 4 x 15 for the lines.
        {7060, 10, 20},      // free space: exactly that much wider
        {5560, 10, 4.9},     // too wide: narrower by the overflow and 0.1
        {3000, 10, 3},       // never below 3 units
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.client);
        // Resets the widths, since the case before changed column 3. With a total of 6060 twips, a
        // client width of 7060 leaves 1000 free, or 10 units, hence 20. At 5560 the overflow is 5
        // units, so 10 - 5 - 0.1 leaves 4.9. At 3000 the overflow of 30.6 units would go below
        // zero, so the limit of 3 applies.
        for (int32_t c = 0; c <= 5; ++c) g.put(grid::kColWidth, 10.0, c);
        g.put(grid::kColWidth, f.vorher, 3);
        g.setClientArea(f.client, 3000);
        Long spalte = 3;
        SS_SpalteAnpassen(g, spalte);
        EXPECT_NEAR(g.colWidth(3), f.nachher, 1e-6);
        EXPECT_TRUE(dispBool(g.get(grid::kReDraw)));
    }
}

TEST_F(GridHelpers, RowsOfAPage) {
    // Heads 12.75 points, rows 12.75 points: rows that fit 1000 twips (50 pt).
    g.setClientArea(6000, 1000);
    // Head and two rows take 38.25 points; a third row would need 51 and no longer fits into 50.
    EXPECT_EQ(SS_MarkierteZeilen(g), 2);
    g.setClientArea(6000, 100000);
    EXPECT_EQ(SS_MarkierteZeilen(g, Variant(Long(2))), 20);  // stops at MaxRows
    g.put(grid::kTopRow, int32_t(15));
    // From top row 15 only rows 15 to 20 are left, however tall the client area is.
    EXPECT_EQ(SS_MarkierteZeilen(g), 6);
    g.setClientArea(6000, 200);  // not even the start row fits
    EXPECT_EQ(SS_MarkierteZeilen(g), 0);
}

TEST_F(GridHelpers, CellTypes) {
    struct Fall {
        Long typ;
        int32_t member;
        int32_t wert;
    } faelle[] = {{1, grid::kTypeSetting275, 40}, {2, grid::kTypeSetting162, 40}, {10, grid::kTypeSetting168, 2},
                  {13, grid::kTypeSetting365, 40}, {5, 0, 0}};
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.typ);
        // Row -1 addresses the whole column, which is why the type can be read back from row 6. It
        // is set before the log is cleared so that it does not count as a write of SS_ZellTyp.
        g.put(grid::kRow, int32_t(-1));
        g.clearWrites();
        SS_ZellTyp(g, 4, 40, f.typ, 0);
        EXPECT_EQ(dispNumber(g.cellAttribute(6, 4, grid::kCellType)), f.typ);
        EXPECT_EQ(dispNumber(g.cellAttribute(6, 4, grid::kSetting155)), 1);
        // Three writes are common to the listed types; a type with a member of its own in the
        // table needs one more. Member 0 marks the type without one.
        EXPECT_EQ(g.writes().size(), f.member ? 4u : 3u);
        if (f.member) {
            EXPECT_EQ(dispNumber(g.cellAttribute(6, 4, f.member)), f.wert);
        }
    }
}

TEST_F(GridHelpers, UnknownMembersRaiseTheLateBoundError) {
    // 438 is Visual Basic's error for a member the object does not have. The last two calls name
    // known members but leave out the arguments these need, which gives 450.
    EXPECT_EQ(raisedError([&] { g.get(4711); }), 438);
    EXPECT_EQ(raisedError([&] { g.put(4711, int32_t(1)); }), 438);
    EXPECT_EQ(raisedError([&] { g.call(4711, {}); }), 438);
    EXPECT_EQ(raisedError([&] { g.putFont(99, true); }), 438);
    EXPECT_EQ(raisedError([&] { g.call(grid::kClientArea, {}); }), 450);
    EXPECT_EQ(raisedError([&] { g.get(grid::kColWidth); }), 450);
}

}  // namespace
}  // namespace bau::test
