// The cost overview: a view of header record 10 that reads the file at
// every property.

#include "core/automation_error.h"
#include "platform/utility/dates.h"
#include "project/cost_overview.h"
#include "layouts/cost_overview_layout.h"
#include "tests/project/project_fixture.h"
#include "tests/support/forked.h"

#include <cstring>

namespace bau::test {
namespace {

namespace L = layout::KostenUebSatz;

// Checks that KostenUeb reads record 10 of K.PLV anew at each property and that the date decides
// whether its contents count. uebersicht builds the record, schreiben puts it into the file, and
// zahlen collects the twelve figures for comparison with kGesetzt or kNull. The object is never
// told of a change: the tests alter the file, once from another process, and simply ask again.
// Without an open project the properties give empty text and zeros.
class CostOverview : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        (void)neuesProjektOeffnen("K");
    }
    // Record 10 with a date and the twelve figures 1.5, 2.5, ...
    static Record uebersicht(int32_t datum) {
        Record r(std::size_t(L::kLength), '\0');
        r.setInt32(L::Datum.pos, datum);
        r.setText(L::Kalk_RechenlaufVon, " 01.02");
        r.setText(L::Kalk_RechenlaufBis, "09.99");
        // The twelve doubles lie 8 bytes apart, in the order zahlen lists them: i = 3 puts 4.5
        // into GK_AV.
        for (int i = 0; i < 12; ++i) r.setDbl(L::ZU_ZuschlagInProz.pos + 8 * i, 1.5 + i);
        return r;
    }
};

std::vector<double> zahlen(const KostenUeb& k) {
    return {k.ZU_ZuschlagInProz(), k.ZU_KostenBasis(), k.ZU_Zuschlag(), k.GK_AV(),
            k.GK_RepLohn(),       k.GK_RepMaterial(), k.HR_Menge(),    k.HR_Kosten(),
            k.HR_Preis(),         k.LG_Kosten(),      k.LG_PreisExklZuAbschlag(), k.LG_PreisInklZuAbschlag()};
}

const std::vector<double> kGesetzt{1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5, 8.5, 9.5, 10.5, 11.5, 12.5};
const std::vector<double> kNull(12, 0.0);

TEST_F(CostOverview, DateDecidesWhetherTheFiguresExist) {
    KostenUeb k;
    // Never written: nothing there.
    EXPECT_EQ(k.Datum() + k.Kalk_RechenlaufVon() + k.Kalk_RechenlaufBis(), "");
    EXPECT_EQ(zahlen(k), kNull);

    struct Fall {
        int32_t datum;
        std::string text;
        std::vector<double> figuren;
    };
    const int32_t tag = util::EDate2Num("24.12.2008");
    // Figures and run texts are written in all three cases, so for date 0 it is the date alone
    // that hides them. Date -5 has no text form but still counts as set.
    for (const Fall& f : {Fall{tag, "24.12.2008", kGesetzt}, Fall{-5, "", kGesetzt}, Fall{0, "", kNull}}) {
        SCOPED_TRACE(f.datum);
        schreiben("K.PLV", 10, L::kLength, uebersicht(f.datum));
        EXPECT_EQ(k.Datum(), f.text);
        EXPECT_EQ(zahlen(k), f.figuren);
        EXPECT_EQ(k.Kalk_RechenlaufVon(), f.figuren == kNull ? "" : " 01.02");
        EXPECT_EQ(k.Kalk_RechenlaufBis(), f.figuren == kNull ? "" : "09.99");
    }
}

TEST_F(CostOverview, ADoubleEndingInABlankKeepsItsValue) {
    Record r = uebersicht(100);
    // A value whose image ends in byte 32 (a blank).
    const uint64_t bits = 0x2040000000000001ull;
    double wert = 0;
    std::memcpy(&wert, &bits, 8);
    r.setDbl(L::HR_Preis.pos, wert);
    // Positions count from 1, so the eighth byte has index pos - 1 + 7. In little-endian order it
    // is the top byte 0x20, which trimming the field like text would lose.
    ASSERT_EQ(r.bytes()[std::size_t(L::HR_Preis.pos + 6)], ' ');
    schreiben("K.PLV", 10, L::kLength, r);
    EXPECT_EQ(KostenUeb().HR_Preis(), wert);
}

TEST_F(CostOverview, SeesAnotherProcessesChangeAtOnceAndFailsAfterACloseAll) {
    KostenUeb k;
    schreiben("K.PLV", 10, L::kLength, uebersicht(10));
    EXPECT_EQ(k.GK_AV(), 4.5);
    const std::filesystem::path datei = dir_.path() / "K.PLV";
    ASSERT_EQ(runForked([&] {
                  std::fstream f(datei, std::ios::binary | std::ios::in | std::ios::out);
                  // Record 10 starts at byte 9 * 384 = 3456; the - 1 turns the position, counted
                  // from 1, into an offset.
                  f.seekp(9 * 384 + L::GK_AV.pos - 1);
                  const double neu = 99.25;
                  f.write(reinterpret_cast<const char*>(&neu), 8);
                  return f.good() ? 0 : 1;
              }),
              0);
    EXPECT_EQ(k.GK_AV(), 99.25);

    // A close-all (another object's end) leaves the channel dead.
    DB_CloseAll();
    EXPECT_EQ(raisedError([&] { (void)k.GK_AV(); }), err::kBadFileNumber);
}

using NoProject = ProjectTest;

TEST_F(NoProject, CostOverviewIsEmpty) {
    KostenUeb k;
    EXPECT_EQ(k.Datum(), "");
    EXPECT_EQ(zahlen(k), kNull);
}

}  // namespace
}  // namespace bau::test
