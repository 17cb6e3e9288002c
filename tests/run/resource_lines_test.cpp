// Resource lines: lookup, take-over from the master data, the quantity list
// and the pass that writes the quantities into the project's resources.

#include "calc/composites.h"
#include "calc/resource_line_steps.h"
#include "platform/fs/faulty_file_system.h"
#include "platform/utility/bits.h"
#include "tests/run/run_fixture.h"

namespace bau::test {
namespace {

namespace S = layout::BMSatz;
namespace L = layout::BMLSatz;

std::string nr14(const std::string& nr) { return S_LinksBuendig(Variant(nr), 14); }

class ResourceLinesTest : public RunTest {
protected:
    // A master labour resource with a two-line sheet, a text and a price
    // that has more decimals than the price lists keep.
    void stammLohn(const std::string& nr, double koa1) {
        const int32_t blatt = stammBlatt({{"T", 1}, {"T", 2}});
        Record r = resource('L', nr, "Maurer " + nr);
        r.setDbl(L::KoA1.pos, koa1);
        r.setInt32(S::linesHead.pos, blatt);
        r.setInt32(S::textHead.pos, stammBlatt({}, "Mauerwerk herstellen"));
        r.setInt32(S::remarkHead.pos, 0);
        insStamm('L', r);
    }
    std::string datei(const std::string& name) const {
        std::ifstream in(stamm_.path() / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(ResourceLinesTest, TakeOverCopiesRecordChainsAndRoundsPricesOnce) {
    stammLohn("LM1", 12.34567);
    wiederOeffnen();
    const std::string stammVorher = datei("ST.BML") + datei("ST.BMF");
    const int32_t bmfVorher = bmDateien().BMF.Anz;

    std::string meldung;
    K7Zeile z = rechnen("LLM1", 1, 1, 1, &meldung);
    EXPECT_EQ(meldung, "");
    EXPECT_EQ(RTrim(z.Txt.str()), "Maurer LM1");
    const Record p = gespeichert('L', "LM1");
    ASSERT_EQ(p.length(), 220u);
    EXPECT_DOUBLE_EQ(p.dbl(L::KoA1.pos), 12.35);
    EXPECT_DOUBLE_EQ(z.Ko[1], 12.35);
    // New chains in the project's store, none shared with the master's.
    EXPECT_GT(p.int32(S::linesHead.pos), bmfVorher);
    EXPECT_GT(p.int32(S::textHead.pos), p.int32(S::linesHead.pos));
    EXPECT_EQ(bytes("P.BMF").find("Mauerwerk herstellen") != std::string::npos, true);
    EXPECT_EQ(p.int32(S::remarkHead.pos), 0);
    EXPECT_EQ(bmDateien().BMF.Anz, bmfVorher + 3);
    EXPECT_EQ(datei("ST.BML") + datei("ST.BMF"), stammVorher);

    // The second evaluation finds the project's record.
    const std::string projektVorher = bytes("P.BML") + bytes("P.BMF");
    (void)rechnen("LLM1", 1);
    EXPECT_EQ(bytes("P.BML") + bytes("P.BMF"), projektVorher);
    EXPECT_EQ(BMMengenListeVon('L').anzahl, 1);
}

TEST_F(ResourceLinesTest, MasterCostingWithoutTakeOverAndResourcesFoundNowhere) {
    stammLohn("LM2", 20);
    wiederOeffnen();
    const std::string vorher = bytes("P.BML") + bytes("P.BMF");
    const K7Zeile z = rechnen("LLM2", 2, 1, 8);
    EXPECT_DOUBLE_EQ(z.Ko[1], 40);
    EXPECT_EQ(bytes("P.BML") + bytes("P.BMF"), vorher);
    EXPECT_EQ(BMMengenListeVon('L').anzahl, 0);

    std::string meldung;
    const K7Zeile f = rechnen("LNIRGENDS", 2, 1, 1, &meldung);
    EXPECT_EQ(meldung, "L" + nr14("NIRGENDS"));
    EXPECT_EQ(f.Ko[1], 0);
    EXPECT_EQ(f.Txt.str(), std::string(40, ' '));

    // Action 0 sets text and unit only, and still takes over.
    const K7Zeile nur = rechnen("LLM2", 2, 1, 0);
    EXPECT_EQ(RTrim(nur.Txt.str()), "Maurer LM2");
    EXPECT_EQ(nur.Ko[1], 0);
    EXPECT_EQ(anzahl('L'), 2);
}

TEST_F(ResourceLinesTest, TakeOverAheadOfListedResourcesShiftsTheirRecordNumbers) {
    for (const char* nr : {"B", "D", "F"}) insProjekt('L', resource('L', nr));
    stammLohn("A", 1);
    wiederOeffnen();
    for (const char* nr : {"LB", "LD", "LF"}) (void)rechnen(nr, 1);
    BMMengenListe& l = BMMengenListeVon('L');
    EXPECT_EQ(l.satzNr[1], 2);
    (void)rechnen("LA", 1);
    EXPECT_EQ(l.satzNr[1], 3);
    EXPECT_EQ(l.satzNr[3], 5);
    EXPECT_EQ(l.satzNr[4], 2);
    // Found through the list, with the right records.
    EXPECT_EQ(RTrim(rechnen("LF", 1).Txt.str()), "Bez F");
}

// In a run the project file of a kind is read once, at the first lookup;
// a number it did not hold then is still searched in the file (another
// user's entry), and a take-over keeps the record numbers of that read
// right.
TEST_F(ResourceLinesTest, RunReadsTheProjectFileOnce) {
    for (const char* nr : {"B", "D", "F"}) insProjekt('L', resource('L', nr));
    stammLohn("A", 1);
    auto faulty = std::make_shared<FaultyFileSystem>(currentFileSystem());
    setFileSystem(faulty);
    wiederOeffnen();
    k7Rechenzustand().K7RechenlaufAktiv = true;
    (void)rechnen("LB", 1);
    const int lesen = faulty->calls(FsCall::read);
    EXPECT_EQ(RTrim(rechnen("LD", 1).Txt.str()), "Bez D");
    EXPECT_EQ(faulty->calls(FsCall::read), lesen);

    insProjekt('L', resource('L', "G", "Eintrag eines anderen"));
    EXPECT_EQ(RTrim(rechnen("LG", 1).Txt.str()), "Eintrag eines anderen");
    (void)rechnen("LA", 1);
    EXPECT_EQ(RTrim(rechnen("LF", 1).Txt.str()), "Bez F");
    BMMengenListe& l = BMMengenListeVon('L');
    for (int32_t k = 1; k <= l.anzahl; ++k)
        EXPECT_EQ(satz("P.BML", l.satzNr[std::size_t(k)], 220).text(S::Nr), l.nummern[std::size_t(k)]);
    EXPECT_EQ(l.anzahl, 5);
    k7Rechenzustand().K7RechenlaufAktiv = false;
    setFileSystem(nullptr);
}

TEST_F(ResourceLinesTest, TakeOverMeetingAnotherUsersRecordWritesNothing) {
    stammLohn("LM3", 5);
    wiederOeffnen();
    // Another user entered the number after this evaluation searched.
    insProjekt('L', resource('L', "LM3", "Eigener Eintrag"));
    const std::string vorher = bytes("P.BML") + bytes("P.BMF");
    const int32_t pos = bmzeile::uebernehmen(*bmArt('L'), nr14("LM3"), 2);
    EXPECT_EQ(pos, 2);
    EXPECT_EQ(bytes("P.BML") + bytes("P.BMF"), vorher);
    EXPECT_EQ(RTrim(BMLSatz().text(S::Bez)), "Eigener Eintrag");
}

TEST_F(ResourceLinesTest, EmptyMasterChainLeavesNoHead) {
    // A head that points at a block the master file does not hold.
    Record r = resource('L', "LM4");
    r.setInt32(S::linesHead.pos, 40);
    r.setInt32(S::textHead.pos, 41);
    insStamm('L', r);
    wiederOeffnen();
    (void)rechnen("LLM4", 1);
    const Record p = gespeichert('L', "LM4");
    EXPECT_EQ(p.int32(S::linesHead.pos), 0);
    EXPECT_EQ(p.int32(S::textHead.pos), 0);
}

TEST_F(ResourceLinesTest, QuantityListGrowsPast100AndRebuilds) {
    BMMengenListe& l = BMMengenListeVon('M');
    for (int i = 1; i <= 101; ++i) {
        l.anfuegen(nr14("M" + std::to_string(i)), i + 1);
        l.summe[std::size_t(i)] = i;
    }
    EXPECT_EQ(l.kapazitaet, 200);
    EXPECT_EQ(l.suchen(nr14("M1")), 1);
    EXPECT_EQ(l.suchen(nr14("M101")), 101);
    EXPECT_DOUBLE_EQ(l.summe[100], 100);
    EXPECT_EQ(l.satzNr[101], 102);
    EXPECT_EQ(l.suchen(nr14("M102")), 0);

    for (const char* nr : {"X", "Y"}) insProjekt('M', resource('M', nr));
    int16_t aktion = -1;
    K7Zeile z;
    std::string m;
    BMZeileRechnenM(aktion, z, 0, m);
    EXPECT_EQ(l.anzahl, 2);
    EXPECT_EQ(l.suchen(nr14("Y")), 2);
    EXPECT_EQ(l.satzNr[2], 3);
}

// The index by number grows several times over a thousand entries and keeps
// finding each one; a number met twice is found at its first entry.
TEST_F(ResourceLinesTest, QuantityListFindsEveryEntryAcrossItsGrowth) {
    BMMengenListe& l = BMMengenListeVon('L');
    for (int i = 1; i <= 1000; ++i) l.anfuegen(nr14("L" + std::to_string(i)), i);
    EXPECT_EQ(l.anfuegen(nr14("L7"), 5000), 1001);
    for (int i = 1; i <= 1000; ++i) ASSERT_EQ(l.suchen(nr14("L" + std::to_string(i))), i) << i;
    EXPECT_EQ(l.suchen(nr14("L1001")), 0);
    EXPECT_EQ(l.suchen(nr14("L")), 0);
    l.leeren();
    EXPECT_EQ(l.suchen(nr14("L7")), 0);
    EXPECT_EQ(l.anfuegen(nr14("L7"), 3), 1);
    EXPECT_EQ(l.suchen(nr14("L7")), 1);
}

class QuantityPassTest : public ResourceLinesTest {
protected:
    void pass(char kind, int16_t aktion) {
        K7Zeile z;
        std::string m;
        BMZeileRechnen(kind, aktion, z, 0, m);
    }
    bool benutzt(const Record& r) { return util::GetBit(r.text(S::KzBits), S::kBitQuantityPass) != 0; }
};

TEST_F(QuantityPassTest, SetsQuantitiesAndUsedMarksOnce) {
    for (const char* nr : {"A", "B"}) insProjekt('L', resource('L', nr));
    pass('L', 3);
    bmRechenZustand().PosMengenFaktor = 10;
    (void)rechnen("LA", 2);
    bmRechenZustand().PosMengenFaktor = 1;
    (void)rechnen("LA", 3);
    pass('L', 6);
    EXPECT_DOUBLE_EQ(gespeichert('L', "A").dbl(S::Mg.pos), 23);
    EXPECT_TRUE(benutzt(gespeichert('L', "A")));
    EXPECT_DOUBLE_EQ(gespeichert('L', "B").dbl(S::Mg.pos), 0);
    EXPECT_FALSE(benutzt(gespeichert('L', "B")));
    // The sums were used: a second pass writes 0 and keeps the mark.
    pass('L', 6);
    EXPECT_DOUBLE_EQ(gespeichert('L', "A").dbl(S::Mg.pos), 0);
    EXPECT_TRUE(benutzt(gespeichert('L', "A")));
    // With MengenZielWp the quantities go to MgWp.
    bmRechenZustand().MengenZielWp = true;
    (void)rechnen("LB", 4);
    pass('L', 6);
    EXPECT_DOUBLE_EQ(gespeichert('L', "B").dbl(S::MgWp.pos), 4);
    EXPECT_DOUBLE_EQ(gespeichert('L', "B").dbl(S::Mg.pos), 0);
}

// The pass walks the file under one whole-file lock and writes only the
// records whose bytes change: booking what the records already hold writes
// nothing.
TEST_F(QuantityPassTest, WritesOnlyChangedRecordsUnderOneLock) {
    auto faulty = std::make_shared<FaultyFileSystem>(currentFileSystem());
    setFileSystem(faulty);
    wiederOeffnen();
    for (const char* nr : {"A", "B", "C"}) insProjekt('L', resource('L', nr));
    const auto buchen = [&](double menge) {
        pass('L', 3);
        bmRechenZustand().PosMengenFaktor = 1;
        (void)rechnen("LB", menge);
        const int schreiben = faulty->calls(FsCall::write), sperren = faulty->calls(FsCall::lock);
        pass('L', 6);
        return std::pair{faulty->calls(FsCall::write) - schreiben, faulty->calls(FsCall::lock) - sperren};
    };
    EXPECT_EQ(buchen(4), std::pair(1, 1));
    const std::string vorher = bytes("P.BML");
    EXPECT_EQ(buchen(4), std::pair(0, 1));
    EXPECT_EQ(bytes("P.BML"), vorher);
    EXPECT_EQ(buchen(5), std::pair(1, 1));
    EXPECT_DOUBLE_EQ(gespeichert('L', "B").dbl(S::Mg.pos), 5);
    EXPECT_FALSE(benutzt(gespeichert('L', "A")));
    setFileSystem(nullptr);
}

// Another user holding the file: the pass waits for it, and books the sums
// once. When the file stays held, the pass reports 70 and keeps the sums
// for the next pass.
TEST_F(QuantityPassTest, HeldFileIsWaitedForAndKeepsTheSums) {
    auto faulty = std::make_shared<FaultyFileSystem>(currentFileSystem());
    setFileSystem(faulty);
    wiederOeffnen();
    insProjekt('M', resource('M', "A"));
    bmRechenZustand().PosMengenFaktor = 1;
    pass('M', 3);
    (void)rechnen("MA", 2);
    faulty->failAt(FsCall::lock, 1, err::kPermissionDenied);
    pass('M', 7);
    EXPECT_EQ(faulty->faultsHit(), 1);
    EXPECT_DOUBLE_EQ(gespeichert('M', "A").dbl(S::Mg.pos), 2);

    (void)rechnen("MA", 3);
    faulty->failAt(FsCall::lock, 1, err::kPermissionDenied, true);
    EXPECT_EQ(raisedError([&] { pass('M', 7); }), err::kPermissionDenied);
    faulty->disarm();
    EXPECT_DOUBLE_EQ(gespeichert('M', "A").dbl(S::Mg.pos), 2);
    pass('M', 7);
    EXPECT_DOUBLE_EQ(gespeichert('M', "A").dbl(S::Mg.pos), 5);
    setFileSystem(nullptr);
}

TEST_F(QuantityPassTest, DeletingPassKeepsTheUsedAndVisitsEveryRecord) {
    for (const char* nr : {"A", "B", "C", "D", "E"}) insProjekt('M', resource('M', nr));
    bmRechenZustand().PosMengenFaktor = 1;
    pass('M', 3);
    (void)rechnen("MB", 1);
    (void)rechnen("MC", 2);
    (void)rechnen("ME", 5);
    pass('M', 4);
    EXPECT_EQ(anzahl('M'), 4);
    EXPECT_EQ(gespeichert('M', "A").length(), 0u);
    EXPECT_EQ(gespeichert('M', "D").length(), 0u);
    EXPECT_DOUBLE_EQ(gespeichert('M', "C").dbl(S::Mg.pos), 2);
    EXPECT_DOUBLE_EQ(gespeichert('M', "E").dbl(S::Mg.pos), 5);
}

TEST_F(QuantityPassTest, HeaderOnlyFileEndsTheWalk) {
    ASSERT_EQ(anzahl('G'), 1);
    pass('G', 6);
    pass('G', 4);
    EXPECT_EQ(anzahl('G'), 1);
}

TEST_F(QuantityPassTest, MasterDataNeverReceiveQuantities) {
    // A project whose resource files are the master files, named through
    // another path to the same folder.
    prj_->DBClose();
    stammAnlegen("STAMMBAU");
    std::string name = stamm_.folder() + "./STAMMBAU";
    ASSERT_EQ(prj_->DBOpen(name), Variant(int16_t(-1)));
    ASSERT_TRUE(feldSchreiben(projektZustand().PLVKan, 4, 384, layout::LVKopfKalkulation::Preisliste2,
                              Variant(std::string("STAMMBAU"))));
    ASSERT_EQ(prj_->DBOpen(name), Variant(int16_t(-1)));
    insProjekt('A', resource('A', "A1"));
    const std::string vorher = datei("STAMMBAU.BMA");
    pass('A', 6);
    pass('A', 4);
    EXPECT_EQ(datei("STAMMBAU.BMA"), vorher);

    // A project that only has "STAMM" in its name does receive them.
    prj_->DBClose();
    std::string eigenes = pfad("STAMMHAUS");
    ASSERT_EQ(prj_->DBOpen(eigenes), Variant(int16_t(-1)));
    insProjekt('A', resource('A', "A1"));
    pass('A', 4);
    EXPECT_EQ(satz("STAMMHAUS.BMA", 1, 220).int32(1), 1);
}

}  // namespace
}  // namespace bau::test
