// Totals of the bill of quantities: group surcharges nested outwards, per
// share, the bill's own surcharges, selection by variant and assignment.

#include "platform/utility/bits.h"
#include "project/bill_totals.h"
#include "layouts/position_layout.h"
#include "records/record_clearing.h"
#include "tests/project/project_fixture.h"

namespace bau::test {
namespace {

namespace P = layout::LVSatz;

// One record of the bill. In a position LvM is the quantity and ep holds four price shares; in a
// group row the same fields hold the general percentage and the percentages for each share.
struct Zeile {
    std::string art;
    double LvM = 0;
    std::array<double, 4> ep{};
    std::string akz = " ";
    std::string zkz = "  ";
    bool auswerfen = false;  // bit 12: the unit price is only shown
    bool ohneSumme = false;  // bit 33
    double StS = 0, Kos = 0, ArM = 0, KArM = 0;
};

// The vectors hold five amounts: the total at index 0, then the four shares. mit includes the
// surcharges, ohne does not.
struct Ergebnis {
    std::vector<double> mit, ohne;
    double zuschlaege = 0, kosten = 0, stunden = 0;
};

class BillTotals : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        (void)neuesProjektOeffnen("S");
        // Amounts are rounded to the project's currency decimals.
        setWaehRu(2);
    }
    void lv(const std::vector<Zeile>& zeilen) {
        int32_t r = P::kFirstDataRecord;
        for (const Zeile& z : zeilen) {
            Record s(static_cast<std::size_t>(P::kLength));
            // Clears the record first, so that fields not set below hold their empty values and
            // not leftover bytes.
            LVSatzLeeren(s);
            s.setText(P::SaA, z.art);
            s.setText(P::PNr, std::to_string(r));
            s.setText(P::AKz, z.akz);
            s.setText(P::Zkz, z.zkz);
            s.setDbl(P::LvM.pos, z.LvM);
            s.setDbl(P::ArM.pos, z.ArM);
            s.setDbl(P::KArM.pos, z.KArM);
            // The four shares are doubles of 8 bytes lying one behind the other, at offsets 0, 8,
            // 16 and 24 from EP1.
            for (int k = 0; k < 4; ++k) s.setDbl(P::EP1.pos + 8 * k, z.ep[std::size_t(k)]);
            s.setDbl(P::StS.pos, z.StS);
            s.setDbl(P::Kos.pos, z.Kos);
            // The flags are read, changed and written back, so the other bits stay as clearing
            // left them.
            std::string bits = s.text(P::flags);
            util::SetBit(bits, P::kBitEP_Auswerfen, z.auswerfen);
            util::SetBit(bits, P::kBitNotInTotals, z.ohneSumme);
            s.setText(P::flags, bits);
            schreiben("S.PLV", r++, P::kLength, s);
        }
        // The index marks the last record that belongs to the bill. An empty list puts it just
        // before the first data record, and after a shorter list the older records behind it no
        // longer count.
        projektZustand().PLVInd = r - 1;
    }
    // Changes only the surcharge fields of record 16: percentages for each share from position 1,
    // the value at 33 and its mode at 41. "P" makes the value a percentage, "X" a lump sum.
    void rechnungsZuschlag(std::array<double, 4> anteile, double wert, const std::string& modus) {
        Record s = satz("S.PLV", 16, 384);
        for (int k = 0; k < 4; ++k) s.setDbl(1 + 8 * k, anteile[std::size_t(k)]);
        s.setDbl(33, wert);
        s.setText(41, 1, modus);
        schreiben("S.PLV", 16, 384, s);
    }
    Ergebnis summen(const Variant& variante = Variant::missing(), const Variant& zuord = Variant::missing(),
                    Variant* aktion = nullptr) {
        Ergebnis e;
        LVSummenErmitteln(projektZustand().PLVKan, projektZustand().PLVInd, e.mit, e.ohne, e.zuschlaege, e.kosten,
                          e.stunden, variante, zuord, aktion);
        return e;
    }
};

using Betraege = std::vector<double>;

// The tolerance absorbs binary rounding in sums of cents. The size is asserted first because the
// loop indexes both vectors.
void nahe(const Betraege& ist, const Betraege& soll) {
    ASSERT_EQ(ist.size(), soll.size());
    for (std::size_t i = 0; i < ist.size(); ++i) EXPECT_NEAR(ist[i], soll[i], 1e-9) << "amount " << i;
}

TEST_F(BillTotals, EmptyBillGivesZeros) {
    lv({});
    // Percentages of nothing must stay nothing, so surcharges are set although there are no
    // positions.
    rechnungsZuschlag({1, 1, 1, 1}, 3, "P");
    Ergebnis e = summen();
    nahe(e.mit, Betraege(5, 0.0));
    nahe(e.ohne, Betraege(5, 0.0));
    EXPECT_EQ(e.zuschlaege + e.kosten + e.stunden, 0);
}

TEST_F(BillTotals, GroupSurchargeEntersTheGroupsAroundItAndCountsInTheirBases) {
    lv({{"HG"},
        {"OG", 5},
        {"LG", 10},
        {"  ", 2, {10, 5, 0, 0}, " ", "  ", false, false, 0.12345, 3.333},
        // A base position and a sub-group neither count nor end the LG.
        {"GP", 7, {100, 0, 0, 0}},
        {"UG", 50},
        {"  ", 1, {0, 0, 7, 0}}});
    Ergebnis e = summen();
    // Positions: 30 (20 + 10) and 7 (the "--" kind would be skipped too). LG 10 %: 3.70 (2.00, 1.00, 0.70).
    // OG 5 % of 40.70: 2.04 (1.10, 0.55, 0.39 -> balanced to the total 2.04).
    nahe(e.ohne, {37, 20, 10, 7, 0});
    nahe(e.mit, {42.74, 23.1, 11.55, 8.09, 0});
    EXPECT_NEAR(e.zuschlaege, 3.7 + 2.04, 1e-9);
    // Both are multiplied by the quantity 2, but only the costs are rounded to cents: 0.2469
    // stays, 6.666 becomes 6.67.
    EXPECT_NEAR(e.stunden, 0.2469, 1e-12);
    EXPECT_NEAR(e.kosten, 6.67, 1e-12);
}

TEST_F(BillTotals, PerSharePercentageReducesOnlyItsShare) {
    // The general percentage is 0, only the second share has one: 5 % of 50.55 is 2.5275, rounded
    // to 2.53, which lowers that share and the total alike.
    lv({{"LG", 0, {0, -5, 0, 0}}, {"  ", 1, {100, 50.55, 0, 0}}});
    Ergebnis e = summen();
    nahe(e.ohne, {150.55, 100, 50.55, 0, 0});
    nahe(e.mit, {148.02, 100, 48.02, 0, 0});
    EXPECT_NEAR(e.zuschlaege, -2.53, 1e-9);
}

TEST_F(BillTotals, BillSurchargeAsPercentageOrLumpSum) {
    lv({{"  ", 1, {100, 200, 0, 0}}});
    rechnungsZuschlag({0, 0, 0, 0}, 3, "P");
    nahe(summen().mit, {309, 103, 206, 0, 0});
    // A lump sum goes into the total only: 300 becomes 400 while the shares stay at 100 and 200,
    // so they no longer add up to it.
    rechnungsZuschlag({0, 0, 0, 0}, 100, "X");
    Ergebnis e = summen();
    nahe(e.mit, {400, 100, 200, 0, 0});
    EXPECT_EQ(e.zuschlaege, 100);
    // Per-share percentages of the bill first, then "P" on top of them.
    rechnungsZuschlag({10, 0, 0, 0}, 3, "P");
    // The first share goes from 100 to 110 and then by 3 % to 113.30; the second gets only the 3
    // %.
    nahe(summen().mit, {319.3, 113.3, 206, 0, 0});
}

TEST_F(BillTotals, SelectionByVariantAssignmentAndAction) {
    // Each position's price tells which positions counted.
    auto pos = [](double preis, std::string akz, std::string zkz, bool auswerfen, bool ohneSumme = false) {
        // The prices are powers of two, so each sum can come from just one set of positions.
        Zeile z{"  ", 1, {preis, 0, 0, 0}, std::move(akz), std::move(zkz), auswerfen, ohneSumme};
        // Action 1 takes its quantity from ArM; with 1 there the sum is still the plain price.
        z.ArM = 1;
        return z;
    };
    // The position at 32 is kept out of the totals and appears in none of the sums below.
    lv({pos(1, "2", "  ", true), pos(2, "3", "  ", false), pos(4, "3", "  ", true), pos(8, " ", "A ", false),
        pos(16, " ", "B ", false), pos(32, " ", "  ", false, true)});
    struct Fall {
        const char* was;
        Variant variante, zuord, aktion;
        double summe;
    };
    const Variant fehlt = Variant::missing();
    // Without a variant the two positions whose price is only shown, 1 and 4, drop out, leaving
    // 26. Variant 2 brings in the 1, whose AKz is "2", and variant 3 the 4. The codes take out the
    // 8 with Zkz "A " but leave the 16 with "B ", and they act only together with a variant that
    // selects.
    const Fall faelle[] = {
        {"no variant", fehlt, fehlt, fehlt, 2 + 8 + 16},
        {"codes without a variant change nothing", fehlt, Variant(std::string("XA Y")), fehlt, 2 + 8 + 16},
        {"variant 2 with codes", Variant(std::string("2")), Variant(std::string("XA Y")), fehlt, 1 + 2 + 16},
        {"variant 2 without codes", Variant(std::string("2")), fehlt, fehlt, 1 + 2 + 8 + 16},
        {"2.5 rounds to 2", Variant(std::string("2.5")), Variant(std::string("")), fehlt, 1 + 2 + 8 + 16},
        {"variant 3", Variant(Integer(3)), Variant(std::string("")), fehlt, 2 + 4 + 8 + 16},
        {"variant 12 selects nothing", Variant(Integer(12)), Variant(std::string("XA Y")), fehlt, 2 + 8 + 16},
        {"action 1 counts shown prices", fehlt, fehlt, Variant(Integer(1)), 1 + 2 + 4 + 8 + 16},
        {"action 5 counts nothing", fehlt, fehlt, Variant(Integer(5)), 0},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        // A copy, because the call writes the action back: a missing one returns as 0.
        Variant aktion = f.aktion;
        const Ergebnis e = summen(f.variante, f.zuord, &aktion);
        EXPECT_EQ(e.mit[0], f.summe);
        if (f.aktion.isMissing()) {
            EXPECT_EQ(aktion, Variant(Integer(0)));
        }
    }
    // The quantity chosen by the action.
    lv({{"  ", 1, {10, 0, 0, 0}, " ", "  ", true, false, 0, 0, 2, 3}});
    for (auto [aktion, summe] : {std::pair{0, 0.0}, {1, 20.0}, {2, 50.0}}) {
        Variant a{Integer(aktion)};
        EXPECT_EQ(summen(fehlt, fehlt, &a).mit[0], summe) << aktion;
    }
}

}  // namespace
}  // namespace bau::test
