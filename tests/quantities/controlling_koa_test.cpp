// The cost types' calculation: the run's targets with a quantity basis and
// the reload that follows it for any basis.

#include "quantities/controlling_koa.h"
#include "tests/quantities/controlling_fixture.h"

#include <map>

namespace bau::test {
namespace {

namespace P = layout::LVSatz;

class ControllingKoaTest : public ControllingTest {
protected:
    void SetUp() override {
        ControllingTest::SetUp();
        Record l = resource('L', "L1");
        l.setDbl(layout::BMLSatz::KoA1.pos, 30);
        l.setInt16(layout::BMLSatz::Prod.pos, 1);
        l.setInt16(layout::BMZuschlaege::KoA.pos, 20);
        insProjekt('L', l);
        Record m = resource('M', "M1");
        m.setDbl(layout::BMMSatz::LiPr.pos, 10);
        m.setInt16(layout::BMZuschlaege::KoA.pos, 30);
        insProjekt('M', m);
        position("01.01", 5, {{"LL1", 1}, {"MM1", 2}}, [](Record& r) {
            r.setDbl(P::Pm1.pos, 1);
            r.setDbl(P::Pm2.pos, 3);
        });
        ketteSchreiben(controlling::kKostenarten, {{20, "Lohn"}, {40, "Beton", 99}});
    }
    // Rechnen on a loaded object; the targets by number as the object shows them.
    std::map<int16_t, std::pair<std::string, double>> rechnen(CO_KOA& k, int16_t basis) {
        std::string von, bis;
        k.DBOpen();
        einstellungen().glStmPf = stamm_.folder();  // DBOpen read the settings again
        k.Rechnen(basis, von, bis);
        std::map<int16_t, std::pair<std::string, double>> out;
        for (k.MoveFirst(); !k.Eof(); k.MoveNext()) out[k.Nr()] = {k.Bez(), k.Soll_Kosten()};
        return out;
    }
};

TEST_F(ControllingKoaTest, TargetsWeightedWithTheBasisAndPlaceholdersForBookedCodes) {
    CO_KOA k;
    const auto mitPm1 = rechnen(k, 1);
    const auto mitPm2 = rechnen(k, 2);
    ASSERT_EQ(mitPm2.size(), 3u);
    EXPECT_GT(mitPm1.at(20).second, 0);
    EXPECT_DOUBLE_EQ(mitPm2.at(20).second, 3 * mitPm1.at(20).second);
    EXPECT_EQ(mitPm2.at(40).second, 0);  // no costs under 40
    EXPECT_EQ(mitPm2.at(30).first, "???");
    EXPECT_DOUBLE_EQ(mitPm2.at(30).second, 3 * mitPm1.at(30).second);
    EXPECT_EQ(k.Anz(), 3);  // the object shows the chain as the run left it
}

TEST_F(ControllingKoaTest, ABasisOutsideTheRangeOnlyReloads) {
    CO_KOA k;
    k.DBOpen();
    ketteSchreiben(controlling::kKostenarten, {{20, "Lohn", 7}, {40, "Beton", 99}, {50, "Schalung", 1}});
    const auto danach = rechnen(k, 9);
    ASSERT_EQ(danach.size(), 3u);
    EXPECT_EQ(danach.at(20).second, 7);  // no run: the stored targets
    EXPECT_EQ(danach.at(50).first, "Schalung");
}

}  // namespace
}  // namespace bau::test
