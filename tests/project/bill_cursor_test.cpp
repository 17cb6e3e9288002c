// The totals and the long text with its gaps as the bill-of-quantities
// cursor gives them.

#include "base/text_helpers.h"
#include "project/gap_fill.h"
#include "records/field_access.h"
#include "tests/lv/lv_fixture.h"

namespace bau::test {
namespace {

namespace P = layout::LVSatz;

class BillCursor : public LVTest {};

TEST_F(BillCursor, SummenRechnenTotalsTheBill) {
    setWaehRu(2);
    anlegen({"1", "1.1", "1.1.1", "1.1.2"});
    LV lv;
    struct Zeile {
        const char* saA;
        double LvM, EP1;
        const char* akz;
    };
    // In the group rows LvM is a percentage, in the positions a quantity. 2 x 10 and 1 x 5 give
    // 25, and the 10 % of the LG adds 2.5.
    const Zeile zeilen[] = {{"HG", 0, 0, " "}, {"LG", 10, 0, " "}, {"  ", 2, 10, " "}, {"  ", 1, 5, "3"}};
    lv.MoveFirst();
    // Each row goes into one of the four records created above, so both lists must have the same
    // length and order.
    for (const Zeile& z : zeilen) {
        lv.setSaA(z.saA);
        lv.setLvM(z.LvM);
        lv.setEP1(z.EP1);
        lv.setAKz(z.akz);
        lv.DBPut();
        lv.MoveNext();
    }
    std::vector<double> mit, ohne;
    double zuschlaege = 0, kosten = 0, stunden = 0;
    lv.SummenRechnen(mit, ohne, zuschlaege, &kosten, &stunden);
    EXPECT_EQ(mit, (std::vector<double>{27.5, 27.5, 0, 0, 0}));
    EXPECT_EQ(ohne, (std::vector<double>{25, 25, 0, 0, 0}));
    EXPECT_DOUBLE_EQ(zuschlaege, 2.5);
    // A variant number without assignment codes selects by the number alone.
    Variant variante(std::string("2"));
    // Passed in as missing, it comes back as 0.
    Variant aktion = Variant::missing();
    lv.SummenRechnen(mit, ohne, zuschlaege, nullptr, nullptr, &variante, nullptr, &aktion);
    EXPECT_EQ(ohne[0], 25);
    EXPECT_EQ(aktion, Variant(Integer(0)));
}

TEST_F(BillCursor, LongTextFillsTheStoredGaps) {
    anlegen({"1.1"});
    LV lv;
    lv.MoveFirst();
    lv.setLTxt("Breite &01005 m, Farbe &020");
    lv.DBPut();

    // Entries count from 1 and slot 0 stays unused; the names match the codes after the & in the
    // text.
    LueckenTabelle t(1001);
    t[1] = {"01005", "0,25"};
    t[2] = {"020", ""};
    std::vector<Long> zeiger(1002, 0);
    Integer anzahl = 2;
    std::string leer;
    Variant z2, z3;
    LV_LangtextAufbauen(2, "\xDC", S_LinksBuendig(Variant(std::string("1.1")), 14), projektZustand().PLTKan,
                        projektZustand().PLTInd, t, zeiger, anzahl, leer, Variant(), z2, z3);
    // The returned pointer is written into the record by hand, past the cursor, which therefore
    // moves to the record again before reading the text.
    ASSERT_GT(zeiger[1], 1);
    ASSERT_TRUE(DB_WriteByte(projektZustand().PLVKan, 41, 384, int16_t(P::gapTableHead.pos), 4, Variant(zeiger[1])));

    lv.MoveFirst();
    // A gap with a value shows it, an empty one shows 43 dots.
    EXPECT_EQ(lv.LTxt(), "Breite 0,25 m, Farbe " + std::string(43, '.'));
    // With "0" the text comes back as stored, codes included.
    lv.setLueckenAufl("0");
    EXPECT_EQ(lv.LTxt(), "Breite &01005 m, Farbe &020");
}

}  // namespace
}  // namespace bau::test
