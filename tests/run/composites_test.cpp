// Composite resources: sheets of resources expanded into the using line,
// nested down to the depth limit.

#include "calc/composites.h"
#include "tests/run/run_fixture.h"

namespace bau::test {
namespace {

namespace S = layout::BMSatz;

class CompositesTest : public RunTest {
protected:
    void SetUp() override {
        RunTest::SetUp();
        bmRechenZustand().PosMengenFaktor = 1;
        Record l = resource('L', "LB");
        l.setDbl(layout::BMLSatz::KoA1.pos, 10);
        insProjekt('L', l);
    }
    // A resource of the kind whose sheet holds `zeilen`.
    void zusammengesetzt(char kind, const std::string& nr, const std::vector<Blattzeile>& zeilen,
                         const std::function<void(Record&)>& edit = {}) {
        Record r = resource(kind, nr);
        r.setInt32(S::linesHead.pos, projektBlatt(zeilen));
        if (edit) edit(r);
        insProjekt(kind, r);
    }
    // Evaluates `bnr` as line 1 of a sheet through the line evaluator.
    K7Zeile auswerten(const std::string& bnr, double erg, std::string& meldung) {
        std::vector<K7Zeile> t(kK7TableSize);
        t[1].BNr.assign(bnr);
        t[1].Erg = erg;
        K7ZeileAuswerten(1, true, t, 1, 1.0, meldung);
        return t[1];
    }
};

TEST_F(CompositesTest, LabourWithASheetAddsItsOwnSharesAndTheSheetForItsQuantity) {
    for (const auto& [nr, preis] : {std::pair{"MX", 5.0}, std::pair{"MY", 7.0}}) {
        Record m = resource('M', nr);
        m.setDbl(layout::BMMSatz::LiPr.pos, preis);
        insProjekt('M', m);
    }
    zusammengesetzt('L', "LC", {{"MMX", 2}, {"MMY", 1}},
                    [](Record& r) { r.setDbl(layout::BMLSatz::KoA1.pos, 20); });
    std::string meldung;
    const K7Zeile z = auswerten("LLC", 3, meldung);
    EXPECT_EQ(meldung, "");
    EXPECT_DOUBLE_EQ(z.Ko[1], 60 + 3 * 2 * 5 + 3 * 1 * 7);
    EXPECT_DOUBLE_EQ(z.Ko[0], z.Ko[1] + z.Ko[2]);
    EXPECT_EQ(RTrim(z.BNr.str()), "LLC");
    EXPECT_DOUBLE_EQ(z.Erg, 3);
}

TEST_F(CompositesTest, SevenLevelsExpandTheEighthIsReportedOnceWithTheDepthRestored) {
    // A1 .. A7: each sheet names the next; the seventh's names the labour.
    zusammengesetzt('A', "A7", {{"LLB", 2}});
    for (int i = 6; i >= 1; --i) zusammengesetzt('A', "A" + std::to_string(i), {{"AA" + std::to_string(i + 1), 1}});
    // B1 .. B8 the same, one level deeper.
    zusammengesetzt('A', "B8", {{"LLB", 2}});
    for (int i = 7; i >= 1; --i) zusammengesetzt('A', "B" + std::to_string(i), {{"AB" + std::to_string(i + 1), 1}});

    std::string meldung;
    EXPECT_DOUBLE_EQ(auswerten("AA1", 3, meldung).Ko[1], 60);
    EXPECT_EQ(anzahlMeldungen("MeldungZeigen 780 17050"), 0);

    EXPECT_DOUBLE_EQ(auswerten("AB1", 3, meldung).Ko[1], 0);
    EXPECT_EQ(anzahlMeldungen("MeldungZeigen 780 17050"), 1);
    EXPECT_EQ(k7Rechenzustand().AufloesTiefe, 0);
    // The next composite line expands in full again.
    EXPECT_DOUBLE_EQ(auswerten("AA1", 1, meldung).Ko[1], 20);
}

TEST_F(CompositesTest, AResourceNamingItselfStopsAtTheLimit) {
    zusammengesetzt('A', "SELBST", {{"ASELBST", 1}, {"LLB", 1}});
    std::string meldung;
    // Each of the seven levels adds its labour line; the eighth is cut.
    EXPECT_DOUBLE_EQ(auswerten("ASELBST", 1, meldung).Ko[1], 70);
    EXPECT_EQ(anzahlMeldungen("MeldungZeigen 780 17050"), 1);
    EXPECT_EQ(k7Rechenzustand().AufloesTiefe, 0);
}

TEST_F(CompositesTest, EquipmentSheetOnlyForDeviceKindsOfTypeL) {
    ProjektWerte& w = projektZustand().werte;
    w.GeraeteFaktorTabelle[1] = GeraeteFaktor{"L", "", 0, 0, 0, 100};
    w.GeraeteFaktorTabelle[2] = GeraeteFaktor{"V", "", 0, 0, 0, 1};
    zusammengesetzt('G', "GL", {{"LLB", 1}}, [](Record& r) { r.setText(layout::BMGSatz::GerArt, "1"); });
    zusammengesetzt('G', "GV", {{"LLB", 1}}, [](Record& r) { r.setText(layout::BMGSatz::GerArt, "2"); });
    std::string meldung;
    EXPECT_DOUBLE_EQ(auswerten("GGL", 2, meldung).Ko[1], 20);
    EXPECT_DOUBLE_EQ(auswerten("GGV", 2, meldung).Ko[1], 0);
}

}  // namespace
}  // namespace bau::test
