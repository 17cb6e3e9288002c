// A position priced through its sheet in a project, as a client does it.

#include "tests/k7/k7_fixture.h"

namespace bau::test {
namespace {

// Prices a position from start to finish: a second position is stored first so that a reference
// can take over its sheet, lines are entered through KALK and evaluated, and the sums are copied
// into the unit prices. The project is then closed and reopened, and the reloaded sheet is
// compared with a copy taken before closing.
class PricedProject : public K7Test {};

TEST_F(PricedProject, TheUnitPriceIsTheSheetsTotalAndSurvivesAReopen) {
    // A new project prices in four columns.
    ASSERT_EQ(prj_->PaCounter(), 4);
    // Bricks book into column 2 here, so a mix-up between the wage and material columns would
    // show.
    resources_["MZIEGEL"] = {"Ziegel", "Stk", {0, 0, 0.5, 0, 0}, {0, 0, 0.4, 0, 0}, 0};
    anlegen({"01.01", "01.02"});
    sheet("01.02", {line("LMAURER", "0.5"), line("MZIEGEL", "12")});  // 20 + 6

    LV lv;
    lv.setKey("01.01");
    KALK k;
    // The first line defines F as 3, which the later lines use: 3 hours give 3 * 40 = 120 and 30
    // bricks give 30 * 0.5 = 15. The reference adds two units of 01.02, 2 * 20 = 40 and 2 * 6 =
    // 12.
    const std::vector<std::pair<std::string, std::string>> lines = {
        {"#", "F=2*1.5"}, {"LMAURER", "F"}, {"MZIEGEL", "F*10"}, {"T", "Mauerwerk"}, {"R01.02", ""}};
    for (const auto& [bnr, ans] : lines) {
        k.DBInsert();
        k.setBNr(bnr);
        k.setAns(ans);
    }
    LVK7Zeilen().zeilen[5].Erg = 2;  // two units of 01.02
    lv.DBPut();

    // The client reads the sheet's sums (no current line) into the price.
    k.setRec(0);
    k.MovePrevious();
    ASSERT_EQ(k.Rec(), 0);
    const double pr1 = k.Pr1(), pr2 = k.Pr2();
    EXPECT_DOUBLE_EQ(pr1, 120 + 40);
    EXPECT_DOUBLE_EQ(pr2, 15 + 12);
    lv.setEP1(pr1);
    lv.setEP2(pr2);
    lv.DBPut();
    EXPECT_DOUBLE_EQ(lv.EP(), k.Pr0());

    // Copied by value, because the reopened project fills the same store again.
    std::vector<K7Zeile> stored(LVK7Zeilen().zeilen.begin(), LVK7Zeilen().zeilen.begin() + 6);
    prj_->DBClose();
    prj_.reset();
    oeffnen();
    LV again;
    again.setKey("01.01");
    KALK k2;
    ASSERT_EQ(k2.Anz(), 5);
    for (int i = 0; i <= 5; ++i) {
        const K7Zeile& z = LVK7Zeilen().zeilen[std::size_t(i)];
        const K7Zeile& w = stored[std::size_t(i)];
        EXPECT_EQ(z.BNr, w.BNr) << i;
        EXPECT_EQ(z.Ans, w.Ans) << i;
        EXPECT_EQ(z.Txt, w.Txt) << i;
        EXPECT_EQ(z.EH, w.EH) << i;
        EXPECT_EQ(z.Erg, w.Erg) << i;
        EXPECT_EQ(z.Status, w.Status) << i;
        EXPECT_EQ(z.Pr, w.Pr) << i;
        EXPECT_EQ(z.Ko, w.Ko) << i;
        EXPECT_EQ(z.BPr, w.BPr) << i;
        EXPECT_EQ(z.PrHr, w.PrHr) << i;
    }
    EXPECT_DOUBLE_EQ(again.EP(), k2.Pr0());
    EXPECT_DOUBLE_EQ(again.EP1(), pr1);
    // No line is current after the load, so this reads element 0, whose formula is blank.
    EXPECT_EQ(RTrim(k2.Ans()), "");
    k2.setRec(2);
    EXPECT_EQ(k2.Erg(), 3);
    EXPECT_DOUBLE_EQ(k2.PrHr(), 3);
}

}  // namespace
}  // namespace bau::test
