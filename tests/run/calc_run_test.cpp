// The calculation run over the bill: the quantity of each mode, the range,
// the BAS numbers, the report of missing resources, and the state a run
// leaves behind however it ends.

#include "calc/calc_run.h"
#include "core/automation_error.h"
#include "platform/fs/faulty_file_system.h"
#include "platform/utility/bits.h"
#include "layouts/uml_layout.h"
#include "records/field_access.h"
#include "records/follow_chain.h"
#include "tests/run/run_fixture.h"

#include <map>

namespace bau::test {
namespace {

namespace S = layout::BMSatz;
namespace P = layout::LVSatz;

// Runs the calculation over a small bill and compares what it stores with figures worked out by
// hand. SetUp enters one labour and one material resource, then positions of different kinds, some
// with lines naming resources that do not exist. Tests add positions, chains or an event callback,
// start the run through laufen and read the results back: quantities through mg, controlling
// chains through kette. The chain heads lie in record 4 of the bill file, which is how a chain
// seeded by ketteSchreiben before a run is found by it.
class CalcRunTest : public RunTest {
protected:
    void SetUp() override {
        RunTest::SetUp();
        Record l = resource('L', "L1");
        l.setDbl(layout::BMLSatz::KoA1.pos, 30);
        l.setInt16(layout::BMLSatz::Prod.pos, 1);
        l.setInt16(layout::BMZuschlaege::KoA.pos, 20);
        insProjekt('L', l);
        Record m = resource('M', "M1");
        m.setDbl(layout::BMMSatz::LiPr.pos, 10);
        m.setInt16(layout::BMZuschlaege::KoA.pos, 30);
        insProjekt('M', m);

        position("01", 0, {}, [](Record& r) { r.setText(P::SaA, "HG"); });
        // The first letter of a line name is the resource kind, the rest its number: "LL1" is
        // labour L1, "LFEHLT" labour FEHLT, which is entered nowhere. The third value is the BAS
        // text; the second labour line has none and books under the 12 before it.
        position("01.01", 2, {{"LL1", 1, "12"}, {"LL1", 2}, {"MM1", 3}, {"LFEHLT", 1}},
                 [](Record& r) {
                     r.setDbl(P::Pm1.pos, 10);
                     r.setDbl(P::ArM.pos, 1.5);
                     r.setText(P::KTx, "Mauerwerk");
                 });
        position("01.02", 5, {{"LL1", 1}, {"L", 1}}, [](Record& r) {
            r.setText(P::PoA, "W");
            r.setDbl(P::ArM.pos, 3);
            r.setDbl(P::KArM.pos, 4);
        });
        position("01.03", 4, {{"LL1", 1, "0"}, {"LFEHLT", 1}}, [](Record& r) {
            r.setText(P::PoA, "E");
            // The flags are bits inside a text field, so the whole field is read, changed and
            // written back to keep the other bits.
            std::string f = r.text(P::flags);
            util::SetBit(f, P::kBitEP_Auswerfen, 1);
            r.setText(P::flags, f);
        });
        // This line names a missing resource too, so evaluating the position would show up as an
        // extra entry in the report.
        position("02.01", 1, {{"L", 1}}, [](Record& r) { r.setText(P::SaA, "GO"); });
    }

    // The run changes both range ends in place; von_ and bis_ keep them for the test. If the run
    // throws, they still hold the values of the run before.
    Variant laufen(int16_t modus, std::string von = "", std::string bis = "", Variant datei = Variant::missing()) {
        Variant ergebnis;
        K7Rechenlauf(modus, datei, Variant::missing(), ergebnis, von, bis);
        von_ = von;
        bis_ = bis;
        return ergebnis;
    }
    double mg(const std::string& nr, char kind = 'L') { return gespeichert(kind, nr).dbl(S::Mg.pos); }

    // The entries of a controlling chain of ".PK7" (head at record 4).
    std::vector<Record> kette(int kopfPos, const char* art) {
        ProjektZustand& p = projektZustand();
        std::vector<std::string> d(10000);
        std::vector<int32_t> b(10001, 0);
        // The head read from record 4 goes into b[1]; the entries come back in d from index 1,
        // with their count in n.
        b[1] = satz("P.PLV", 4, 384).int32(kopfPos);
        int16_t n = 0;
        std::string pfad = AktPrjPfad() + ".PK7";
        (void)DB_Folgedaten(folgemodus::kLesen, pfad, 117, art, "", p.PK7Kan, p.PK7Ind, d, b, n);
        std::vector<Record> out;
        for (int i = 1; i <= n; ++i) out.emplace_back(d[std::size_t(i)]);
        return out;
    }
    // An entry has 117 bytes: the number at byte 1, 40 characters of text at 7 and the target at
    // 69, the places nummer and soll read.
    void ketteSchreiben(int kopfPos, const char* art, const std::vector<std::tuple<int16_t, std::string, double>>& e) {
        ProjektZustand& p = projektZustand();
        std::vector<std::string> d(e.size() + 1);
        std::vector<int32_t> b(e.size() + 2, 0);
        for (std::size_t i = 0; i < e.size(); ++i) {
            Record r(std::string(117, '\0'));
            r.setInt16(1, std::get<0>(e[i]));
            r.setText(7, 40, std::get<1>(e[i]));
            r.setDbl(69, std::get<2>(e[i]));
            d[i + 1] = r.bytes();
        }
        int16_t n = int16_t(e.size());
        std::string pfad = AktPrjPfad() + ".PK7";
        // ASSERT leaves this helper but not the calling test, so after a failed write no head is
        // stored and the test goes on.
        ASSERT_EQ(DB_Folgedaten(folgemodus::kSchreiben, pfad, 117, art, "", p.PK7Kan, p.PK7Ind, d, b, n),
                  ChainResult::Complete);
        // b[1] now holds the first record of the new chain. Without this head in record 4 neither
        // the run nor kette would reach the entries.
        ASSERT_TRUE(DB_WriteByte(p.PLVKan, 4, 384, int16_t(kopfPos), 4, Variant(int32_t(b[1]))));
    }
    static double soll(const Record& e) { return e.dbl(69); }
    static int16_t nummer(const Record& e) { return e.int16(1); }

    std::string von_, bis_;
};

TEST_F(CalcRunTest, QuantityOfEachMode) {
    // L1 per unit: 01.01 3 units (1 + 2), 01.02 1, 01.03 1; group kinds and
    // the straddling kind "GO" are never calculated.
    struct Fall {
        int16_t modus;
        double mengeL1;
    } faelle[] = {
        {100, 3 * 2},               // LvM; "W" and "E" with bit 12 count 0
        {101, 3 * 10},              // Pm1
        {105, 3 * 2 + 1 * 5 + 1 * 4},  // no apportionment record: LvM, without the W/E rule
        {106, 3 * 1.5 + 1 * 3},     // ArM
        {107, 3 * 1.5 + 1 * 7},     // ArM + KArM
    };
    // All runs work on the same project, so the exact figures also show that a run replaces the
    // quantities of the one before instead of adding to them.
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.modus);
        EXPECT_EQ(laufen(f.modus), Variant());
        EXPECT_DOUBLE_EQ(mg("L1"), f.mengeL1);
        EXPECT_EQ(satz("P.PLV", 5, 384).int16(302), f.modus);
    }
    // Left by the last run, mode 107: 3 units in 01.01 times its ArM of 1.5, as KArM is not set
    // there.
    EXPECT_DOUBLE_EQ(mg("M1", 'M'), 3 * 1.5);
}

TEST_F(CalcRunTest, ApportionmentQuantityUnderMode105) {
    ProjektZustand& p = projektZustand();
    int32_t anz = 0;
    const int32_t uml = newSideFileRecord(p.PK7SatzKan, 128, anz);
    Record satz(std::string(128, '\0'));
    satz.setDbl(layout::UMLSatz::Mg.pos, 7);
    ASSERT_TRUE(writeRecord(p.PK7SatzKan, uml, satz.bytes()).ok());
    // LvM is 1 and the apportionment record says 7, so the quantity of L1 tells which of the two a
    // mode used.
    position("01.04", 1, {{"LL1", 1}}, [&](Record& r) { r.setInt32(P::umlNumber.pos, uml); });
    (void)laufen(105, "01.04", "01.04");
    EXPECT_DOUBLE_EQ(mg("L1"), 7);
    (void)laufen(100, "01.04", "01.04");
    EXPECT_DOUBLE_EQ(mg("L1"), 1);
}

TEST_F(CalcRunTest, RangeIsNormalisedAndSwapped) {
    (void)laufen(100, "01.02", "");
    EXPECT_EQ(von_, S_LinksBuendig(Variant(std::string("01.02")), 14));
    EXPECT_EQ(bis_, std::string(14, char(255)));
    // The range reaches 01.02 and 01.03, but "W" and the flagged "E" count 0 in mode 100, so L1
    // gets nothing.
    EXPECT_DOUBLE_EQ(mg("L1"), 0);
    (void)laufen(100, "01.01", "01");
    // The ends were given in descending order. Unswapped they would enclose no position; swapped
    // they take in 01.01 with 3 x 2 = 6.
    EXPECT_EQ(RTrim(von_), "01");
    EXPECT_EQ(RTrim(bis_), "01.01");
    EXPECT_DOUBLE_EQ(mg("L1"), 6);
}

TEST_F(CalcRunTest, HoursCarryTheBASNumberForwardAndMissingResourcesAreListedOnce) {
    (void)laufen(105);
    // 01.01: both labour lines under BAS 12 (3 x LvM 2); 01.02 and 01.03
    // book under 0 (no BAS text, and "0" does not sort above "0   ").
    const std::vector<Record> bas = kette(149, "B");
    ASSERT_EQ(bas.size(), 2u);
    EXPECT_EQ(nummer(bas[0]), 0);
    EXPECT_DOUBLE_EQ(soll(bas[0]), 5 + 4);
    EXPECT_EQ(nummer(bas[1]), 12);
    EXPECT_DOUBLE_EQ(soll(bas[1]), 6);
    // The chain was empty before the run, so the entry is one the run added itself, with question
    // marks for its text.
    EXPECT_EQ(bas[1].text(7, 3), "???");

    const std::vector<std::string>& bericht = rechenlaufBericht();
    // The heading and three entries: FEHLT is listed for 01.01 and again for 01.03, since an entry
    // belongs to a position, and 02.01 adds none.
    ASSERT_EQ(bericht.size(), 4u);
    EXPECT_EQ(bericht[0], "K702|FEHLENDE BETRIEBSMITTEL");
    EXPECT_EQ(bericht[1], "K70201|LFEHLT          in Positon 01.01          fehlt.");
    EXPECT_EQ(bericht[2], "K70201|L               in Positon 01.02          fehlt.");
    EXPECT_EQ(bericht[3], "K70201|LFEHLT          in Positon 01.03          fehlt.");
    EXPECT_EQ(anzahlMeldungen("MeldungZeigen 780 14730"), 1);
    EXPECT_EQ(anzahlMeldungen("MeldungZeigen 780 17060"), 0);
    EXPECT_EQ(k7Rechenzustand().K7RechenlaufAktiv, false);
}

TEST_F(CalcRunTest, EachLineBooksUnderTheNumberOfItsOwnBASText) {
    // More BAS texts than the run keeps numbers for at once, each on a line
    // of its own quantity: every number gets exactly its line's hours.
    std::vector<Blattzeile> zeilen;
    for (int b = 1; b <= 150; ++b) zeilen.push_back({"LL1", double(b), std::to_string(b)});
    position("05.01", 1, zeilen);
    (void)laufen(105);
    std::map<int16_t, double> stunden;
    // Summing by number keeps the check right even if a number had several entries; the size then
    // counts different numbers, 1 to 150 and 0.
    for (const Record& e : kette(149, "B")) stunden[nummer(e)] += soll(e);
    ASSERT_EQ(stunden.size(), 151u);
    EXPECT_DOUBLE_EQ(stunden[0], 5 + 4);
    // 12 is also the BAS number of 01.01, whose 3 units times LvM 2 add 6 to the 12 hours of this
    // sheet's own line.
    for (int16_t b = 1; b <= 150; ++b) EXPECT_DOUBLE_EQ(stunden[b], b + (b == 12 ? 6 : 0)) << b;
}

TEST_F(CalcRunTest, AReferenceLineWithoutBASBooksUnderItsOwnBlankBAS) {
    // 03.01 ends on BAS 12; 03.02 starts with a reference to it that names
    // no BAS: the referenced line books under its 12, the reference and the
    // labour line after it under 0, not under the 12 of the line before.
    position("03.01", 1, {{"LL1", 1, "12"}});
    position("03.02", 1, {{"R03.01", 1}, {"LL1", 2}});
    (void)laufen(100, "03.01", "03.02");
    const std::vector<Record> bas = kette(149, "B");
    ASSERT_EQ(bas.size(), 2u);
    EXPECT_EQ(nummer(bas[0]), 0);
    EXPECT_DOUBLE_EQ(soll(bas[0]), 2);
    EXPECT_EQ(nummer(bas[1]), 12);
    // One hour from 03.01 itself and one more from the same line reached through the reference in
    // 03.02.
    EXPECT_DOUBLE_EQ(soll(bas[1]), 1 + 1);
}

TEST_F(CalcRunTest, ARunWhileOneIsInProgressAndAProjectCloseAreRefused) {
    int aufrufe = 0;
    Variant zweites;
    setRechenlaufEreignisse([&] {
        // Acting on the second event alone puts the nested calls in the middle of the run, and
        // events after it return at once.
        if (++aufrufe != 2) return;
        std::string von, bis;
        K7Rechenlauf(100, Variant::missing(), Variant::missing(), zweites, von, bis);
        prj_->DBClose();
        std::string name = pfad("P");
        // An open that succeeds returns -1, so the empty value means refusal here.
        EXPECT_EQ(prj_->DBOpen(name), Variant());
    });
    (void)laufen(100);
    // For the run it is the other way round: -1 is the refusal, while a run that finishes leaves
    // the result empty.
    EXPECT_EQ(zweites, Variant(int16_t(-1)));
    EXPECT_TRUE(reported(990075, "K7Rechenlauf"));
    EXPECT_TRUE(reported(990075, "PRJ:DBClose"));
    EXPECT_TRUE(reported(990075, "PRJ:DBOpen"));
    // The first run went on with its files and finished.
    EXPECT_DOUBLE_EQ(mg("L1"), 6);
    // After the run a close goes through.
    setRechenlaufEreignisse({});
    meldungen_.clear();
    prj_->DBClose();
    EXPECT_TRUE(meldungen_.empty());
}

TEST_F(CalcRunTest, AnAbortedRunWritesNoResultsAndLeavesNothingOpen) {
    const int kanaele = openChannels();
    setRechenlaufEreignisse([] { rechenlaufZustand().RechenlaufAbbruch = true; });
    (void)laufen(100);
    EXPECT_EQ(satz("P.PLV", 4, 384).int32(149), 0);
    EXPECT_DOUBLE_EQ(mg("L1"), 0);
    // The mode is stored even though the run was aborted; the chain head and the quantity above
    // stay 0.
    EXPECT_EQ(satz("P.PLV", 5, 384).int16(302), 100);
    EXPECT_EQ(openChannels(), kanaele);
    EXPECT_FALSE(k7Rechenzustand().K7RechenlaufAktiv);
    EXPECT_FALSE(rechenlaufAktiv());
}

TEST_F(CalcRunTest, AFailureMidRunLeavesNoStateAndTheNextRunWorks) {
    const int kanaele = openChannels();
    // bmVorher and the two channels are copies taken before the first fault, whereas p is a
    // reference and shows the state after each run.
    const BMDateienZustand bmVorher = bmDateien();
    const ProjektZustand& p = projektZustand();
    const Kanal rueckPLV = p.RueckgriffPLVKan, rueckPK7 = p.RueckgriffPK7Kan;
    int fehlgeschlagen = 0;
    const int laeufe = runWithFaults(
        [&] {
            try {
                (void)laufen(100);
            } catch (const AutomationError&) {
                ++fehlgeschlagen;
            }
        },
        [&](const FaultRun&) {
            const RechenlaufZustand& rz = rechenlaufZustand();
            EXPECT_FALSE(rechenlaufAktiv());
            EXPECT_FALSE(rz.CORechenlauf);
            // Outside a run the hours table is down to a single element.
            EXPECT_EQ(rz.COStunden.size(), 1u);
            EXPECT_FALSE(k7Rechenzustand().K7RechenlaufAktiv);
            EXPECT_EQ(openChannels(), kanaele);
            EXPECT_EQ(bmDateien().BML.kanal, bmVorher.BML.kanal);
            EXPECT_EQ(bmDateien().BML.KanWasOpen, bmVorher.BML.KanWasOpen);
            EXPECT_EQ(p.RueckgriffPLVKan, rueckPLV);
            EXPECT_EQ(p.RueckgriffPK7Kan, rueckPK7);
        },
        FaultLoop{FsCall::read});
    // Without these two checks the test would also pass if the loop ended early or no fault
    // reached the caller as an error.
    EXPECT_GT(laeufe, 3);
    EXPECT_GT(fehlgeschlagen, 0);
    (void)laufen(100);
    EXPECT_DOUBLE_EQ(mg("L1"), 6);
}

TEST_F(CalcRunTest, TargetsAreZeroedThenBookedAndPlaceholdersAreReused) {
    ketteSchreiben(145, "k", {{40, "Beton", 99}, {20, "Lohn", 5}, {20, "Lohn doppelt", 7}});
    ketteSchreiben(149, "B", {{15, "Maurer", 1}, {5, "Erdbau", 2}, {-2, "Alt", 3}, {12000, "Weit", 4}});
    // The second run meets the placeholders 30 and 12 that the first one added and must book into
    // them; the sizes 4 and 5 would grow otherwise.
    for (int lauf = 1; lauf <= 2; ++lauf) {
        SCOPED_TRACE(lauf);
        (void)laufen(100);
        const std::vector<Record> k = kette(145, "k");
        ASSERT_EQ(k.size(), 4u);
        EXPECT_EQ(soll(k[0]), 0);
        EXPECT_DOUBLE_EQ(soll(k[1]), 3 * 2 * 30);  // the first entry of a number takes it
        EXPECT_EQ(soll(k[2]), 0);
        // No seeded entry has cost type 30, that of M1, so the run appends one at the end; this
        // chain keeps its order, unlike the BAS chain.
        EXPECT_EQ(nummer(k[3]), 30);
        EXPECT_EQ(RTrim(k[3].text(7, 40)), "???");
        EXPECT_DOUBLE_EQ(soll(k[3]), 3 * 2 * 10);
        EXPECT_EQ(anzahlMeldungen("MeldungZeigen 16560 16565"), lauf);

        // BAS: the placeholder for 12 sorted in, the others whole.
        const std::vector<Record> b = kette(149, "B");
        // The four seeded entries and 12. Number 0 gets none, as 01.02 and 01.03 count 0 in mode
        // 100.
        ASSERT_EQ(b.size(), 5u);
        const std::vector<int16_t> nummern{nummer(b[0]), nummer(b[1]), nummer(b[2]), nummer(b[3]), nummer(b[4])};
        EXPECT_EQ(nummern, (std::vector<int16_t>{-2, 5, 12, 15, 12000}));
        EXPECT_EQ(RTrim(b[0].text(7, 40)), "Alt");
        EXPECT_EQ(RTrim(b[4].text(7, 40)), "Weit");
        EXPECT_EQ(soll(b[0]), 0);
        EXPECT_DOUBLE_EQ(soll(b[2]), 6);
    }
    // A range without positions: every target 0, placeholders of cost
    // types blank, nothing added.
    (void)laufen(100, "99", "99");
    const std::vector<Record> k = kette(145, "k");
    ASSERT_EQ(k.size(), 4u);
    // The entry stays in the chain with number 0 and blank text, so the chain keeps its length.
    EXPECT_EQ(nummer(k[3]), 0);
    EXPECT_EQ(k[3].text(7, 40), std::string(40, ' '));
    for (const Record& e : kette(149, "B")) EXPECT_EQ(soll(e), 0);
}

TEST_F(CalcRunTest, HoursExportRecordsByteForByte) {
    const std::string datei = pfad("STUNDEN.DAT");
    (void)laufen(2, "", "", Variant(datei));
    const std::string b = bytes("STUNDEN.DAT");
    ASSERT_EQ(b.size(), 79u * 4);
    auto satzMit = [](const std::string& bas, const std::string& pnr, const std::string& ktx, int16_t aus,
                      double h1, double h2) {
        // Bytes 1 to 61 are text and start as blanks, the 18 after them hold an integer and two
        // doubles and start as zeros, so unset fields compare equal too.
        Record r(std::string(61, ' ') + std::string(18, '\0'));
        r.setText(1, 4, bas);
        r.setText(5, 14, pnr);
        r.setText(19, 43, ktx);
        r.setInt16(62, aus);
        r.setDbl(64, h1);
        r.setDbl(72, h2);
        return r.bytes();
    };
    Record kopf(std::string(61, ' ') + std::string(18, '\0'));
    kopf.setInt32(1, 4);
    EXPECT_EQ(b.substr(0, 79), kopf.bytes());
    // Per position and BAS number, hours per unit times LvM and ArM.
    EXPECT_EQ(b.substr(79, 79), satzMit("0012", "01.01", "Mauerwerk", 0, 2 * 3, 1.5 * 3));
    // Every position counts 1 in this mode, "W" ones too.
    EXPECT_EQ(b.substr(158, 79), satzMit("0000", "01.02", "", 0, 5 * 1, 3 * 1));
    // The -1 marks the "E" position whose flag is set; 01.03 has no ArM, so its second amount is
    // 0.
    EXPECT_EQ(b.substr(237, 79), satzMit("0000", "01.03", "", -1, 4 * 1, 0));

    // The totals by BAS number, weighted with LvM (0 with bit 12).
    (void)laufen(3, "", "", Variant(datei));
    const std::string c = bytes("STUNDEN.DAT");
    // The same file held four records before; three now show that nothing of the older export
    // remains behind the new end.
    ASSERT_EQ(c.size(), 79u * 3);
    auto summe = [](const std::string& bas, double h) {
        Record r(std::string(61, ' ') + std::string(18, '\0'));
        r.setText(1, 4, bas);
        r.setDbl(64, h);
        return r.bytes();
    };
    // 5 comes from 01.02 alone, where "W" still counts; 01.03 has the flag and adds 0.
    EXPECT_EQ(c.substr(79, 79), summe("0000", 5));
    EXPECT_EQ(c.substr(158, 79), summe("0012", 3 * 2));
}

TEST_F(CalcRunTest, ABrokenSheetChainEndsTheSheetAndIsReported) {
    // 01.01's first block points back at itself; 01.03's beyond the file.
    ProjektZustand& p = projektZustand();
    // Overwrites the link to the next block in a position's first sheet block; a target of 0
    // stands for the block itself and makes a loop.
    auto naechsterSetzen = [&](const std::string& nr, int32_t ziel) {
        for (int32_t r = 41; r <= satz("P.PLV", 1, 384).int32(1); ++r) {
            const Record pos = satz("P.PLV", r, 384);
            if (RTrim(pos.text(P::PNr)) != nr) continue;
            const int32_t kopf = pos.int32(P::sheetHead.pos);
            Record n(std::string(4, '\0'));
            n.setInt32(1, ziel == 0 ? kopf : ziel);
            // Blocks have 128 bytes and the link starts at byte 5: for block 3 that is 2 x 128 + 5
            // = 261.
            ASSERT_TRUE(writeBytes(p.PK7Kan, int64_t(kopf - 1) * 128 + 5, n.bytes()).ok());
        }
    };
    naechsterSetzen("01.01", 0);
    naechsterSetzen("01.03", 99999);
    (void)laufen(105);
    std::vector<std::string> beschaedigt;
    for (const std::string& z : rechenlaufBericht())
        if (z.rfind("K704", 0) == 0) beschaedigt.push_back(z);
    ASSERT_EQ(beschaedigt.size(), 3u);
    EXPECT_EQ(beschaedigt[0], "K704|BESCHÄDIGTE KALKULATIONEN");
    EXPECT_NE(beschaedigt[1].find("01.01"), std::string::npos);
    EXPECT_NE(beschaedigt[2].find("01.03"), std::string::npos);
    // 01.01's first line was evaluated 500 times before the cut.
    EXPECT_DOUBLE_EQ(mg("L1"), 500 * 2 + 5 + 4);
}

}  // namespace
}  // namespace bau::test
