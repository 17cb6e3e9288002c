// The apportionment view: what a position without a record shows, the
// markers of a stored record, a record of another kind, loading once, and
// the numbering of new records among the chain blocks of ".PK7".

#include "project/uml.h"
#include "layouts/uml_layout.h"
#include "tests/lv/lv_fixture.h"

namespace bau::test {
namespace {

namespace L = layout::LVSatz;
namespace U = layout::UMLSatz;

class Apportionment : public LVTest {
protected:
    void SetUp() override {
        LVTest::SetUp();
        anlegen({"A", "B"});
        lv_.MoveFirst();
        lv_.setLvM(7);
        lv_.setEP1(1);
        lv_.setEP2(2);
        lv_.setEP3(3);
        lv_.setEP4(4);
        lv_.DBPut();
    }
    // Gives position A a record and returns its number.
    int32_t mitSatz() {
        lv_.MoveFirst();
        uml_.setMg(7);
        lv_.DBPut();
        return position(41).int32(L::umlNumber.pos);
    }
    void satzAendern(int32_t nr, char a, char u, double anteil) {
        Record r = satz("P.PK7", nr, 128);
        r.setText(U::aMarker, std::string(1, a));
        r.setText(U::uMarker, std::string(1, u));
        for (int k = 1; k <= 4; ++k) {
            r.setDbl(U::aShare(k).pos, anteil);
            r.setDbl(U::uShare(k).pos, 2 * anteil);
        }
        schreiben("P.PK7", nr, 128, r);
    }
    LV lv_;
    UML uml_;
};

TEST_F(Apportionment, APositionWithoutARecordShowsItsOwnValues) {
    lv_.MoveFirst();
    EXPECT_EQ(uml_.Mg(), 7);
    EXPECT_EQ(uml_.aEp(), 10);
    EXPECT_EQ(uml_.uEp(), 10);
    EXPECT_EQ(uml_.kEp(), 0);
    // Unit price only: the quantity starts at 0.
    Record a = position(41);
    std::string flags = a.text(L::flags);
    flags[1] = char(0x08);
    a.setText(L::flags, flags);
    schreiben("P.PLV", 41, 384, a);
    lv_.MoveFirst();
    EXPECT_EQ(uml_.Mg(), 0);
}

TEST_F(Apportionment, ANewRecordIsNumberedAmongTheChainBlocks) {
    const int32_t nr = mitSatz();
    ASSERT_GT(nr, 1);
    EXPECT_EQ(satz("P.PK7", 1, 128).int32(1), nr);  // the header's count
    const Record r = satz("P.PK7", nr, 128);
    EXPECT_EQ(r.text(U::kind), "U");
    EXPECT_EQ(r.text(U::PNr), "A" + std::string(13, ' '));
    EXPECT_EQ(r.int16(U::Res9.pos), 1);
    EXPECT_EQ(r.dbl(U::Mg.pos), 7);
    EXPECT_EQ(r.text(U::marker.pos, 3), "   ");
    // The next chain block of ".PK7" takes the following number.
    std::vector<int32_t> bloecke;
    std::vector<std::string> chunks{"", std::string(117, 'z')};
    ProjektZustand& z = projektZustand();
    ASSERT_TRUE(kopfGilt(pk7KetteSchreiben(z.PK7Kan, z.PK7Ind, "W", chunks, bloecke)));
    EXPECT_EQ(bloecke[1], nr + 1);
    // A second DBPut writes the same record again.
    lv_.MoveFirst();
    uml_.setMg(8);
    lv_.DBPut();
    EXPECT_EQ(position(41).int32(L::umlNumber.pos), nr);
    EXPECT_EQ(satz("P.PK7", nr, 128).dbl(U::Mg.pos), 8);
}

TEST_F(Apportionment, MarkersDecideWhichSharesAreShown) {
    const int32_t nr = mitSatz();
    struct Fall {
        char a, u;
        double aEp, uEp;
    };
    // Stored a-shares 0.5 each (sum 2), u-shares 1 each (sum 4); the
    // position's shares sum to 10.
    for (const Fall& f : {Fall{' ', ' ', 10, 10}, Fall{'X', ' ', 2, 2}, Fall{'X', 'X', 2, 4}, Fall{' ', 'X', 10, 4}}) {
        satzAendern(nr, f.a, f.u, 0.5);
        lv_.MoveFirst();
        EXPECT_EQ(uml_.aEp(), f.aEp) << f.a << f.u;
        EXPECT_EQ(uml_.uEp(), f.uEp) << f.a << f.u;
    }
}

TEST_F(Apportionment, TheRecordIsReadOnceAfterAMove) {
    const int32_t nr = mitSatz();
    lv_.MoveFirst();
    EXPECT_EQ(uml_.Mg(), 7);
    Record r = satz("P.PK7", nr, 128);
    r.setDbl(U::Mg.pos, 99);
    schreiben("P.PK7", nr, 128, r);
    EXPECT_EQ(uml_.Mg(), 7);
    lv_.MoveFirst();
    EXPECT_EQ(uml_.Mg(), 99);
    // A change without DBPut is gone after the next move.
    uml_.setMg(5);
    lv_.MoveFirst();
    EXPECT_EQ(uml_.Mg(), 99);
}

TEST_F(Apportionment, ARecordOfAnotherKindIsDroppedAndReplaced) {
    const int32_t nr = mitSatz();
    Record r = satz("P.PK7", nr, 128);
    r.setText(U::kind, "K");
    schreiben("P.PK7", nr, 128, r);
    lv_.MoveFirst();
    EXPECT_EQ(uml_.Mg(), 7);
    EXPECT_EQ(LVSatz().int32(L::umlNumber.pos), 0);
    lv_.DBPut();
    const int32_t neu = position(41).int32(L::umlNumber.pos);
    EXPECT_GT(neu, nr);
    EXPECT_EQ(satz("P.PK7", nr, 128).text(U::kind), "K");
}

}  // namespace
}  // namespace bau::test
