// The cost rule of each resource kind, through the resource-line routine.

#include "tests/run/run_fixture.h"

namespace bau::test {
namespace {

namespace L = layout::BMLSatz;
namespace M = layout::BMMSatz;
namespace G = layout::BMGSatz;
namespace Z = layout::BMZuschlaege;

// Evaluates single resource lines and checks the amounts against the rule of their kind: labour,
// material or equipment. The builders lohn and material make records that a test enters into the
// project; rechnen from the base fixture then evaluates a line naming one and returns it with
// costs in Ko, prices in Pr and hours in PrHr. Evaluations also add to the quantity list of the
// kind, which mengeVon reads, so the order of calls within a test matters. SetUp fills two
// surcharge entries, 10 and 5 percent, and sets the position factor to 1.
class CostRulesTest : public RunTest {
protected:
    void SetUp() override {
        RunTest::SetUp();
        ProjektWerte& w = projektZustand().werte;
        w.ZuschlagTabelle[3].ZS_Wert = 10;
        w.ZuschlagTabelle[4].ZS_Wert = 5;
        bmRechenZustand().PosMengenFaktor = 1;
    }
    Record lohn(const std::string& nr, double koa1, double koa2, int16_t prod = 0) {
        Record r = resource('L', nr);
        r.setDbl(L::KoA1.pos, koa1);
        r.setDbl(L::KoA2.pos, koa2);
        r.setInt16(L::Prod.pos, prod);
        // Zu1 to Zu3 are indexes into the surcharge table, not percentages: 3 gives 10 %, 4 gives
        // 5 %, and -1 means no surcharge.
        r.setInt16(Z::Zu1.pos, 3);
        r.setInt16(Z::Zu2.pos, 4);
        r.setInt16(Z::Zu3.pos, -1);
        return r;
    }
    Record material(const std::string& nr, double liPr, int16_t rab, int16_t verl, double fra, double man) {
        Record r = resource('M', nr);
        r.setDbl(M::LiPr.pos, liPr);
        r.setInt16(M::Rab.pos, rab);
        r.setInt16(M::Verl.pos, verl);
        r.setDbl(M::Fra.pos, fra);
        r.setDbl(M::Man.pos, man);
        // With all three surcharges off, prices equal costs and the tests can look at the cost
        // rule alone.
        for (const Field f : {Z::Zu1, Z::Zu2, Z::Zu3}) r.setInt16(f.pos, -1);
        return r;
    }
    double mengeVon(char kind, const std::string& nr) {
        BMMengenListe& l = BMMengenListeVon(kind);
        const int32_t k = l.suchen(S_LinksBuendig(Variant(nr), 14));
        // The list counts from 1 and suchen gives 0 for an unknown number. The -1 keeps "not
        // listed" apart from a listed resource with quantity 0.
        return k > 0 ? l.summe[std::size_t(k)] : -1;
    }
};

TEST_F(CostRulesTest, LabourSharesSurchargesAndHours) {
    insProjekt('L', lohn("L1", 30, 10, 1));
    insProjekt('L', lohn("L0", 30, 10, 0));
    // Shares 0 and 1 in columns 1 and 2, surcharges 10 % and 5 %, no third.
    const K7Zeile z = rechnen("LL1", 2);
    EXPECT_DOUBLE_EQ(z.Ko[1], 60);
    EXPECT_DOUBLE_EQ(z.Ko[2], 20);
    // The surcharges are added before they are applied: 60 x 1.15 = 69, where one upon the other
    // would give 69.3.
    EXPECT_DOUBLE_EQ(z.Pr[1], 69);
    EXPECT_DOUBLE_EQ(z.Pr[2], 23);
    EXPECT_DOUBLE_EQ(z.PrHr, 2);
    EXPECT_EQ(RTrim(z.Txt.str()), "Bez L1");
    EXPECT_EQ(RTrim(z.EH.str()), "Std");
    // Outside the cursor the line amounts stay 0.
    EXPECT_EQ(z.BPr, 0);
    EXPECT_DOUBLE_EQ(rechnen("LL0", 2).PrHr, 0);
    // With the factor of a referenced or composite sheet.
    EXPECT_DOUBLE_EQ(rechnen("LL1", 2, 1.5).Ko[1], 90);
    // Both evaluations of L1 so far add up, the second with its sheet factor: 2 + 3 = 5.
    EXPECT_DOUBLE_EQ(mengeVon('L', "L1"), 2 + 2 * 1.5);
    // The line cursor's evaluation sets the line amounts.
    k7Rechenzustand().KALKZeilenErg = 2;
    const K7Zeile c = rechnen("LL1", 2);
    // Sums over the columns: 60 + 20 in costs and 69 + 23 in prices.
    EXPECT_DOUBLE_EQ(c.BKo, 80);
    EXPECT_DOUBLE_EQ(c.BPr, 92);
}

TEST_F(CostRulesTest, SurchargeIndexOutsideTheTableAddsNone) {
    Record r = lohn("L2", 10, 0);
    r.setInt16(Z::Zu1.pos, 150);
    r.setInt16(Z::Zu2.pos, -7);
    r.setInt16(Z::Zu3.pos, 4);
    insProjekt('L', r);
    // Indexes 150 and -7 add nothing, which leaves the 5 % of entry 4: 10 x 1.05.
    EXPECT_DOUBLE_EQ(rechnen("LL2", 1).Pr[1], 10.5);
}

TEST_F(CostRulesTest, MaterialNetPriceFreightHandlingAndDiscountIn32Bits) {
    ProjektWerte& w = projektZustand().werte;
    w.PaCounter = 3;
    w.KostenartSpalte[4] = 1;
    w.KostenartSpalte[5] = 2;
    w.KostenartSpalte[6] = 3;
    insProjekt('M', material("M1", 100, 1000, 500, 4, 2));
    insProjekt('M', material("M2", 100, -30000, 0, 0, 0));
    const K7Zeile z = rechnen("MM1", 1);
    // Discount and loss are in hundredths of a percent: 100 less 10 % is 90, plus 5 % is 94.5. The
    // loss also raises freight, 4 to 4.2, and handling, 2 to 2.1.
    EXPECT_DOUBLE_EQ(z.Ko[1], 94.5);
    EXPECT_DOUBLE_EQ(z.Ko[2], 4.2);
    EXPECT_DOUBLE_EQ(z.Ko[3], 2.1);
    // 10000 + 30000 hundredths: four times the list price, no overflow.
    EXPECT_DOUBLE_EQ(rechnen("MM2", 1).Ko[1], 400);
}

TEST_F(CostRulesTest, LoadingLabourCostsTheLoadingWageIntoTheMaterialLine) {
    insProjekt('L', lohn("LADE", 30, 0, 1));
    Record m = material("M3", 10, 0, 0, 0, 0);
    m.setDbl(M::LaZ.pos, 0.5);
    insProjekt('M', m);
    projektZustand().werte.Ladelohn = "LADE";
    std::string meldung;
    const K7Zeile z = rechnen("MM3", 4, 1, 1, &meldung);
    EXPECT_EQ(meldung, "");
    // 4 x 10 material and 2 loading hours x 30 in column 1.
    EXPECT_DOUBLE_EQ(z.Ko[1], 40 + 60);
    EXPECT_DOUBLE_EQ(z.PrHr, 2);
    // The loading labour is evaluated into the same line, so number, quantity and text must
    // afterwards be those of the material again.
    EXPECT_EQ(RTrim(z.BNr.str()), "MM3");
    EXPECT_DOUBLE_EQ(z.Erg, 4);
    EXPECT_EQ(RTrim(z.Txt.str()), "Bez M3");
    EXPECT_DOUBLE_EQ(mengeVon('L', "LADE"), 2);
    EXPECT_DOUBLE_EQ(mengeVon('M', "M3"), 4);
    // Without a loading-wage resource the material line is reported.
    projektZustand().werte.Ladelohn = "FEHLT";
    (void)rechnen("MM3", 4, 1, 1, &meldung);
    // The message names the missing labour resource, not the material whose line was evaluated.
    EXPECT_EQ(meldung, "L" + S_LinksBuendig(Variant(std::string("FEHLT")), 14));
}

TEST_F(CostRulesTest, EquipmentFactorsAndAKindWithoutProvisionHours) {
    ProjektWerte& w = projektZustand().werte;
    w.GeraeteFaktorTabelle[5] = GeraeteFaktor{"L", "", 12, 50, 50, 100};
    w.GeraeteFaktorTabelle[6] = GeraeteFaktor{"L", "", 12, 50, 50, 0};
    for (const auto& [nr, art] : {std::pair{"G5", "5"}, std::pair{"G6", "6"}}) {
        Record r = resource('G', nr);
        r.setDbl(G::AV.pos, 1000);
        r.setDbl(G::Rep.pos, 400);
        r.setText(G::GerArt, art);
        for (const Field f : {Z::Zu1, Z::Zu2, Z::Zu3}) r.setInt16(f.pos, -1);
        insProjekt('G', r);
    }
    // Per hour: repair wage 2, repair material 2, depreciation 1.2.
    const K7Zeile z = rechnen("GG5", 10);
    EXPECT_DOUBLE_EQ(z.Ko[1], 52);
    // Equipment quantity is kept in provision periods: 10 hours of 100 make 0.1.
    EXPECT_DOUBLE_EQ(mengeVon('G', "G5"), 0.1);
    // No provision period: no amounts and no quantity, and no fault.
    const K7Zeile n = rechnen("GG6", 10);
    EXPECT_EQ(n.Ko[1], 0);
    EXPECT_EQ(n.Pr[1], 0);
    // 0 and not -1: the resource is in the list although nothing was added for it.
    EXPECT_EQ(mengeVon('G', "G6"), 0);
}

TEST_F(CostRulesTest, ControllingBookingsAndCodesOutsideTheTables) {
    RechenlaufZustand& rz = rechenlaufZustand();
    rz.CORechenlauf = true;
    // The tables are indexed by the number itself, so 0 to 9999 can be booked. No run is started
    // here, hence the test sizes them and switches booking on.
    rz.COStunden.assign(10000, 0);
    rz.COKosten.assign(10000, 0);
    k7Rechenzustand().COBASNr = 7;
    Record l = lohn("L4", 30, 10, 1);
    l.setInt16(Z::KoA.pos, 20);
    insProjekt('L', l);
    Record g = resource('G', "G7");
    g.setDbl(G::AV.pos, 1000);
    g.setDbl(G::Rep.pos, 400);
    g.setText(G::GerArt, "5");
    g.setInt16(Z::KoA.pos, 12);
    insProjekt('G', g);
    Record weit = lohn("L5", 1, 0, 0);
    weit.setInt16(Z::KoA.pos, 12000);
    insProjekt('L', weit);
    projektZustand().werte.GeraeteFaktorTabelle[5] = GeraeteFaktor{"L", "", 12, 50, 50, 100};
    bmRechenZustand().PosMengenFaktor = 3;

    (void)rechnen("LL4", 2);
    EXPECT_DOUBLE_EQ(rz.COStunden[7], 6);
    // Costs are booked without surcharges: (30 + 10) x 2 x position factor 3 = 240.
    EXPECT_DOUBLE_EQ(rz.COKosten[20], 240);
    // Equipment without its own repair cost types books all three to KoA.
    (void)rechnen("GG7", 10);
    EXPECT_DOUBLE_EQ(rz.COKosten[12], (2 + 2 + 1.2) * 30);
    // A cost type beyond the table is skipped and remembered.
    (void)rechnen("LL5", 1);
    // The letter tells the two tables apart: 'K' for a skipped cost type, 'S' for a skipped hours
    // number such as the -3 below.
    EXPECT_EQ(rz.uebergangen.count({'K', 12000}), 1u);
    k7Rechenzustand().COBASNr = -3;
    (void)rechnen("LL4", 1);
    EXPECT_EQ(rz.uebergangen.count({'S', -3}), 1u);
}

}  // namespace
}  // namespace bau::test
