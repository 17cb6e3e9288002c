// The goods-group table: load and save through chain "W", the cursor WGR.

#include "project/goods_groups.h"
#include "project/header_fields.h"
#include "layouts/project_header_layout.h"
#include "tests/project/project_fixture.h"

namespace bau::test {
namespace {

// Takes the goods-group table through its cycle: chunks written as chain "W" and entered in the
// header are loaded when the project opens, edited through WGR, saved by DBPut and loaded again.
// WGrTabelle is the table in memory that the cursor works on, so a test sees what the file holds
// only after wieder has opened the project anew. chunk builds the stored form of one group, and
// kopf reads the chain's head from the header.
class GoodsGroups : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        prj_ = neuesPRJ();
        wieder();
    }
    // Unsaved changes to the table are lost here. The ASSERT leaves only this helper: after a
    // failed open the calling test still runs on.
    void wieder() {
        std::string name = "P";
        ASSERT_EQ(oeffnen(*prj_, name), Variant(int16_t(-1)));
    }
    static std::string chunk(int16_t gruppe, const std::string& bez, const std::string& drFl, double kosten) {
        Record c(117, ' ');
        c.setInt16(1, gruppe);
        c.setText(7, 40, bez);
        c.setText(47, 1, drFl);
        c.setDbl(48, kosten);
        return c.bytes();
    }
    int32_t kopf() const {
        return feldLong(projektZustand().PLVKan, 4, 384, layout::LVKopfKalkulation::goodsGroupHead);
    }
    // A name as the table holds it: padded to 40.
    static std::string gepolstert(const std::string& t) { return t + std::string(40 - t.size(), ' '); }
};

TEST_F(GoodsGroups, LoadAndSaveRoundTrip) {
    ProjektZustand& z = projektZustand();
    // Element 0 is a placeholder; the chain counts from 1, so bloecke[1] is its head. Group 2000
    // lies beyond the last group, 999, and must not be loaded.
    std::vector<std::string> chunks{"",
                                    chunk(0, "was auch immer", "j", 1.5),
                                    chunk(7, "  Schalung", "j", 70),
                                    chunk(8, "Bewehrung", "n", 80),
                                    chunk(2000, "außerhalb", "X", 1),
                                    chunk(8, "Bewehrung neu", "N", 81)};
    std::vector<int32_t> bloecke;
    ASSERT_EQ(pk7KetteSchreiben(z.PK7Kan, z.PK7Ind, "W", chunks, bloecke), ChainResult::Complete);
    ASSERT_TRUE(feldSchreiben(z.PLVKan, 4, 384, layout::LVKopfKalkulation::goodsGroupHead, Variant(bloecke[1])));
    wieder();

    const WGrTabelleTyp& t = WGrTabelle();
    // Group 0 keeps its fixed name whatever its chunk says; only flag and cost come from the file.
    EXPECT_EQ(t[0].Bez, gepolstert("Diverse bzw. nicht zugeordnet"));
    EXPECT_EQ(t[0].DrFl, "X");
    EXPECT_EQ(t[0].Kosten, 1.5);
    EXPECT_EQ(t[7].Bez, gepolstert("Schalung"));
    EXPECT_EQ(t[7].DrFl, "X");
    EXPECT_EQ(t[8].Bez, gepolstert("Bewehrung neu"));  // the later chunk wins
    EXPECT_EQ(t[8].DrFl, " ");
    EXPECT_EQ(t[9].Bez, std::string(40, ' '));

    WGR wgr;
    wgr.setRec(9);
    wgr.setBez("Fertigteile");
    wgr.setDrFl("x");
    wgr.setKosten(99.5);
    EXPECT_EQ(wgr.DrFl(), "J");
    wgr.DBPut();
    const int32_t ersterKopf = kopf();
    wieder();
    EXPECT_EQ(WGrTabelle()[9].Bez, gepolstert("Fertigteile"));
    EXPECT_EQ(WGrTabelle()[9].DrFl, "X");  // "J" is stored as it is and loads as "X"
    EXPECT_EQ(WGrTabelle()[9].Kosten, 99.5);
    EXPECT_EQ(WGrTabelle()[0].Bez, gepolstert("Diverse bzw. nicht zugeordnet"));
    EXPECT_EQ(WGrTabelle()[0].Kosten, 1.5);
    // Group 0's chunk carries a blank name.
    std::vector<int32_t> gelesen;
    // DBPut saved the whole table, not just group 9. Element 0 is unused, so four groups give size
    // 5 and neu[1] is group 0.
    const std::vector<std::string> neu = pk7KetteLesen(z.PK7Kan, z.PK7Ind, "W", ersterKopf, 1000, gelesen);
    ASSERT_EQ(neu.size(), 5u);  // groups 0, 7, 8, 9
    EXPECT_EQ(Record(neu[1]).text(7, 40), std::string(40, ' '));
}

TEST_F(GoodsGroups, CursorEndsWithoutWipingGroupZero) {
    WGrTabelle()[0] = {gepolstert("Diverse bzw. nicht zugeordnet"), "X", 12};
    WGR wgr;
    wgr.MoveLast();
    EXPECT_EQ(wgr.Rec(), 999);
    // Stepping past 999 sets Eof and shows record 0, which is also a real group. Its cost of 12
    // must survive this and the step back, which swaps Eof for Bof.
    wgr.MoveNext();
    EXPECT_EQ(wgr.Eof(), -1);
    EXPECT_EQ(wgr.Rec(), 0);
    wgr.MovePrevious();
    EXPECT_EQ(wgr.Bof(), -1);
    EXPECT_EQ(wgr.Eof(), 0);
    EXPECT_EQ(wgr.Rec(), 0);
    EXPECT_EQ(wgr.Kosten(), 12.0);
    EXPECT_EQ(wgr.DrFl(), "X");
    wgr.setRec(5000);
    EXPECT_EQ(wgr.Rec(), 999);
    wgr.setRec(0);
    wgr.setBez("Anderer Name");
    EXPECT_EQ(wgr.Bez(), gepolstert("Diverse bzw. nicht zugeordnet"));
    // The comparison is exact, so number and order of the messages count; the last one comes from
    // the refused renaming of group 0.
    EXPECT_EQ(meldungen_, (std::vector<Meldung>{{99003, "WGR:Move", "Ungültige Datensatznummer"},
                                                {99003, "WGR:Move", "Ungültige Datensatznummer"},
                                                {990033, "WGR:Bez", ""}}));
}

TEST_F(GoodsGroups, TableWithoutNamedGroupSavesHeadZero) {
    WGrTabelle()[0] = {std::string(40, ' '), "X", 5};  // not saved without a name
    WGR wgr;
    wgr.DBPut();
    EXPECT_EQ(kopf(), 0);
    wieder();
    EXPECT_EQ(WGrTabelle()[0].Kosten, 0.0);
}

}  // namespace
}  // namespace bau::test
