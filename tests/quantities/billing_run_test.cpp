// The billing-quantity run: sums by status letter, the chains of billed
// rows, the settings, the filters and the refusals.

#include "tests/quantities/measurement_fixture.h"

#include "base/page_legend.h"
#include "layouts/billing_settings_layout.h"

#include <gtest/gtest.h>

namespace bau::test {

namespace {

namespace S = layout::ABVSatz;
namespace E = layout::AbrEinstellungen;
namespace P = layout::LVSatz;

class BillingRunTest : public MeasurementTest {
protected:
    // The blocks of the chain at `kopf` in ".PAF".
    std::vector<int32_t> kette(int32_t kopf) const {
        const std::string paf = bytes("P.PAF");
        std::vector<int32_t> out;
        for (int32_t b = kopf; b > 0 && out.size() < 1000; b = util::CVL(paf.substr(std::size_t(b - 1) * 128 + 4, 4)))
            out.push_back(b);
        return out;
    }
    // The block of row `zeile` (1-based) of sheet record `satz`.
    int32_t block(int32_t satz, int zeile) const {
        return kette(blattSatz(satz).int32(S::FKopf.pos)).at(std::size_t(zeile - 1));
    }
    void markUndZA(const std::string& nr, char mark, int16_t za) {
        const std::string b = bytes("P.PLV");
        std::string k = nr;
        k.resize(14, ' ');
        for (int32_t r = 41; std::size_t(r) * 384 <= b.size(); ++r) {
            Record satzR(b.substr(std::size_t(r - 1) * 384, 384));
            if (satzR.text(P::PNr) != k) continue;
            satzR.setText(P::Mark, std::string(1, mark));
            satzR.setInt16(P::ZA.pos, za);
            schreiben("P.PLV", r, 384, satzR);
            return;
        }
        FAIL() << nr;
    }
};

TEST_F(BillingRunTest, SumsByStatusLetter) {
    positionen({"1", "2", "3", "4"});
    blatt("S1", {{"1", 2, "O"}, {"1", 3, "K"}, {"2", 5}, {"3", 1e-9}, {"#", 7}, {"4", 1, "X"}, {"4", 0.5, "K"}});
    rechnen();
    struct Fall {
        const char* nr;
        double ArM, KArM;
    };
    const Fall faelle[] = {
        {"1", 2, 1},      // "O" 2 into the measured sum, "K" 3 into the corrected one
        {"2", 5, 0},      // a plain row into both
        {"3", 0, 0},      // a sum below 1E-8 is 0
        {"4", 1, 0.5},    // any other letter into both
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.nr);
        EXPECT_DOUBLE_EQ(ArM(f.nr), f.ArM);
        EXPECT_DOUBLE_EQ(KArM(f.nr), f.KArM);
    }
    EXPECT_TRUE(boxen().empty());
}

// Every position's rows are linked in ascending order: sheets by their key,
// rows of one sheet in row order; each billed row is written in place with
// the sheet's fields and nothing else changes in its block.
TEST_F(BillingRunTest, ChainsRunAcrossSheetsAndRows) {
    positionen({"1", "2"});
    blatt("S2", {{"1", 1}}, {5, 2, 3, "BT", 42});
    blatt("S1", {{"2", 1}, {"1", 1}, {"2", 1}}, {5, 2, 3, "BT", 42});
    const std::string vorher = bytes("P.PAF");
    rechnen();
    const int32_t s1z1 = block(11, 1), s1z2 = block(11, 2), s1z3 = block(11, 3), s2z1 = block(12, 1);
    EXPECT_EQ(AbrKopf("1"), s1z2);
    EXPECT_EQ(zeileIn(s1z2).AbrNaechste, s2z1);
    EXPECT_EQ(zeileIn(s2z1).AbrNaechste, 0);
    EXPECT_EQ(AbrKopf("2"), s1z1);
    EXPECT_EQ(zeileIn(s1z1).AbrNaechste, s1z3);
    EXPECT_EQ(zeileIn(s1z3).AbrNaechste, 0);

    // The bytes of one billed row: the sheet's fields and the next row.
    std::string erwartet = vorher.substr(std::size_t(s1z1 - 1) * 128, 128);
    erwartet.replace(19 + 85, 4, "BT  ");
    erwartet.replace(19 + 89, 2, util::MKI(3));
    erwartet.replace(19 + 91, 2, util::MKI(5));
    erwartet.replace(19 + 93, 2, util::MKI(2));
    erwartet.replace(19 + 98, 2, util::MKI(42));
    erwartet.replace(19 + 100, 4, util::MKL(s1z3));
    EXPECT_EQ(bytes("P.PAF").substr(std::size_t(s1z1 - 1) * 128, 128), erwartet);
    EXPECT_EQ(bytes("P.PAF").size(), vorher.size());
}

TEST_F(BillingRunTest, AddModeAddsToTheQuantities) {
    positionen({"1"});
    blatt("S1", {{"1", 5}, {"1", 1, "K"}});
    rechnen();
    EXPECT_EQ(ArM("1"), 5);
    EXPECT_EQ(KArM("1"), 1);
    einstellung(E::AddierModus, 1);
    laufen();
    laufen();
    EXPECT_EQ(ArM("1"), 15);
    EXPECT_EQ(KArM("1"), 3);
}

// The position filter by kind, and the legends that switch it off.
TEST_F(BillingRunTest, PositionFilters) {
    positionen({"1", "2", "3"});
    markUndZA("1", 'A', 0);
    markUndZA("2", 'B', 2);
    markUndZA("3", ' ', 3);
    blatt("S1", {{"1", 1}, {"2", 1}, {"3", 1}});
    struct Fall {
        int16_t art;
        const char* vonPos;
        const char* bisPos;
        const char* legende;
        const char* billed;  // positions with ArM 1
    };
    const Fall faelle[] = {
        {0, "2", "2", "", "2"},   {1, "AB", "", "", "12"},  {2, "", "", "", "1"},
        {3, "3", "", "", "3"},    {4, "", "", "", "23"},    {5, "", "", "", ""},
        {1, "A", "", "Leg_Ambl03", "123"}, {3, "9", "", "Leg_Ambl03Q", "123"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(std::to_string(f.art) + " " + f.vonPos + " " + f.legende);
        rechnen();
        einstellung(E::PosFilterArt, f.art);
        einstellungText(E::VonPos, f.vonPos);
        einstellungText(E::BisPos, f.bisPos);
        legendenZustand().LegendeAktuell = f.legende;
        laufen();
        for (const char* nr : {"1", "2", "3"})
            EXPECT_EQ(ArM(nr), std::string(f.billed).find(nr[0]) != std::string::npos ? 1 : 0) << nr;
    }
}

TEST_F(BillingRunTest, BoundsSelectTheSheets) {
    positionen({"1"});
    blatt("S1", {{"1", 1}}, {500, 0, 0, "", 0});
    blatt("S2", {{"1", 2}}, {3, 0, 0, "", 0});
    // Lz 1200 is out of range: the selection writes it back as 0.
    Record s2 = blattSatz(12);
    s2.setInt16(S::Lz.pos, 1200);
    schreiben("P.PAV", 12, 128, s2);
    struct Fall {
        std::initializer_list<std::pair<int, std::string>> grenzen;
        double ArM;
    };
    const Fall faelle[] = {
        {{}, 3},                         // empty bounds: every sheet
        {{{0, "100"}}, 1},               // from service period 100
        {{{1, "100"}}, 2},               // up to 100: Lz 0 only
        {{{0, "600"}, {1, "400"}}, 1},   // a pair the wrong way round is swapped
        {{{8, "s2"}, {9, ""}}, 0},       // sheet numbers compare as stored: "s2" is above "S2"
        {{{8, "S2"}}, 2},
        {{{10, "1"}}, 0},                // company from 1
    };
    int fall = 0;
    for (const Fall& f : faelle) {
        SCOPED_TRACE(++fall);
        rechnen(f.grenzen);
        EXPECT_EQ(ArM("1"), f.ArM);
    }
    EXPECT_EQ(blattSatz(12).int16(S::Lz.pos), 0);
}

TEST_F(BillingRunTest, RunType10StartsAtServicePeriod0) {
    positionen({"1"});
    blatt("S1", {{"1", 1}}, {0, 0, 0, "", 0});
    blatt("S2", {{"1", 2}}, {5, 0, 0, "", 0});
    rechnen({{0, "3"}, {1, "9"}});
    EXPECT_EQ(ArM("1"), 2);
    einstellung(E::LzVonNull, -1);
    int16_t art = 10;
    AufmassLaufen(art);
    EXPECT_EQ(art, 0);
    EXPECT_EQ(ArM("1"), 3);
    art = 0;
    AufmassLaufen(art);
    EXPECT_EQ(ArM("1"), 2);
}

TEST_F(BillingRunTest, MissingPositionIsShownAndNotWritten) {
    positionen({"1"});
    blatt("S1", {{"1", 1}, {"77", 1}});
    const std::string vorher = bytes("P.PAF");
    rechnen();
    ASSERT_EQ(boxen().size(), 1u);
    EXPECT_NE(boxen()[0].find("77"), std::string::npos);
    EXPECT_NE(boxen()[0].find("S1"), std::string::npos);
    const int32_t b = block(11, 2);
    EXPECT_EQ(bytes("P.PAF").substr(std::size_t(b - 1) * 128, 128), vorher.substr(std::size_t(b - 1) * 128, 128));
    EXPECT_EQ(ArM("1"), 1);
}

// Re-evaluating the billed rows' formulas (run types 0 to 2) leaves their
// results and the sums as measured, and shows no message.
TEST_F(BillingRunTest, FormulaReevaluationKeepsTheResults) {
    positionen({"1"});
    blatt("S1", {{"#", 0, " ", "A=2"}, {"1", 6, " ", "A*3"}, {"1", 4, "K", "B*2"}, {"1", 5, " ", "2+3"}});
    rechnen();
    einstellung(E::FormelNachrechnen, 1);
    const std::size_t vorher = dialogs_->messageBoxes().size();
    laufen();
    EXPECT_EQ(ArM("1"), 11);
    EXPECT_EQ(KArM("1"), 4);
    EXPECT_EQ(dialogs_->messageBoxes().size(), vorher);
    EXPECT_EQ(zeileIn(block(11, 2)).Erg, 6);
    EXPECT_EQ(zeileIn(block(11, 3)).Erg, 4);
}

TEST_F(BillingRunTest, NoSheetChangesNothing) {
    positionen({"1"});
    LV lv;
    lv.MoveFirst();
    lv.setArM(4);
    lv.DBPut();
    const std::string vorher = bytes("P.PLV");
    laufen();
    const auto& calls = texte_->calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "MeldungZeigen 1110 14190"), calls.end());
    EXPECT_EQ(bytes("P.PLV"), vorher);
}

// A bound that is no number is refused before any setting is written; the
// project keeps its channels.
TEST_F(BillingRunTest, BoundThatIsNoNumberWritesNothing) {
    positionen({"1"});
    blatt("S1", {{"1", 1}});
    const std::string vorher = bytes("P.PLV");
    EXPECT_EQ(raisedError([] { rechnen({{0, "1"}, {17, "x"}}); }), 13);
    EXPECT_EQ(bytes("P.PLV"), vorher);
    rechnen({{8, "S1"}});
    EXPECT_EQ(satz("P.PLV", 5, 384).text(E::vonAMBL), "S1      ");
    ABV abv;
    abv.MoveFirst();
    EXPECT_EQ(abv.Nr(), "S1      ");
    EXPECT_EQ(ABFZeilen().Anz, 1);
}

}  // namespace

}  // namespace bau::test
