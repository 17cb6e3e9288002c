// The measurement-sheet cursor ABV: moves, writes by sheet number, the
// remark that stays with its sheet.

#include "tests/quantities/measurement_fixture.h"

#include "records/by_key.h"
#include "records/keyed_file.h"

#include <gtest/gtest.h>

namespace bau::test {

namespace {

namespace S = layout::ABVSatz;

class MeasurementSheetsTest : public MeasurementTest {
protected:
    std::vector<Long> nummern() const {
        std::vector<Long> out;
        for (const Meldung& m : meldungen_) out.push_back(m.nr);
        return out;
    }
    // Three sheets with one, two and three rows.
    void dreiBlaetter() {
        blatt("A1", {{"1", 1, " ", "1"}});
        blatt("B2", {{"1", 1, " ", "1"}, {"2", 2, " ", "2"}});
        blatt("C3", {{"1", 1, " ", "1"}, {"2", 2, " ", "2"}, {"3", 3, " ", "3"}});
        meldungen_.clear();
    }
};

TEST_F(MeasurementSheetsTest, PRJCreationMakesAnEmptyRowStore) {
    ABFZeilenSpeicher& s = ABFZeilen();
    s.Zeilen.clear();
    PRJ neu;
    ASSERT_EQ(s.Zeilen.size(), 601u);
    EXPECT_EQ(s.Zeilen[600], ABFZeile{});
    EXPECT_EQ(s.Zeilen[1].PNr.view(), std::string(14, '\0'));
    EXPECT_EQ(s.Anz, 0);
}

TEST_F(MeasurementSheetsTest, CursorMovesAndClamps) {
    ABV abv;
    EXPECT_EQ(abv.Anz(), 0);
    EXPECT_EQ(abv.Eof(), 0);
    EXPECT_EQ(abv.Bof(), 0);
    abv.MoveFirst();
    EXPECT_EQ(nummern(), std::vector<Long>{99003});

    dreiBlaetter();
    abv.setRec(0);
    EXPECT_EQ(abv.Rec(), 1);
    EXPECT_EQ(abv.Bof(), -1);
    abv.setRec(9);
    EXPECT_EQ(abv.Rec(), 3);
    EXPECT_EQ(abv.Eof(), -1);
    EXPECT_EQ(ABFZeilen().Anz, 3);
    abv.MoveNext();
    EXPECT_EQ(abv.Rec(), 0);
    EXPECT_EQ(nummern(), std::vector<Long>{99003});
    EXPECT_EQ(ABFZeilen().Anz, 3);  // the rows of the last sheet stay

    abv.setKey("b2");
    EXPECT_EQ(abv.Nr(), "B2      ");
    EXPECT_EQ(ABFZeilen().Anz, 2);
    EXPECT_EQ(ABFZeilen().Rec, 0);
}

TEST_F(MeasurementSheetsTest, FieldsAsTexts) {
    dreiBlaetter();
    ABV abv;
    abv.setKey("A1");
    abv.setLz("7");
    abv.setGeprueft(true);
    abv.setDat("");
    EXPECT_EQ(raisedError([&] { abv.setAZ("x"); }), 13);
    EXPECT_EQ(raisedError([&] { abv.setAZ("70000"); }), 6);
    abv.DBPut();
    const Record r = blattSatz(11);
    EXPECT_EQ(r.int16(S::Lz.pos), 7);
    EXPECT_EQ(uint8_t(r.bytes()[S::KzBits.pos - 1]), 0x40);
    abv.MoveFirst();
    EXPECT_EQ(abv.Lz(), "7");
    EXPECT_TRUE(abv.Geprueft());
    EXPECT_EQ(abv.Dat(), "");
    abv.DBInit();
    EXPECT_EQ(ABV::buffer().bytes(), std::string(128, '\0'));
}

// The rows go back into the blocks they were read from; a sheet emptied of
// rows stores no chain head.
TEST_F(MeasurementSheetsTest, DBPutRewritesItsOwnBlocks) {
    dreiBlaetter();
    ABV abv;
    abv.setKey("C3");
    const int32_t kopf = blattSatz(13).int32(S::FKopf.pos);
    const std::size_t laenge = bytes("P.PAF").size();
    ABF abf;
    abf.setRec(2);
    abf.setAns("5*5");
    abv.DBPut();
    EXPECT_EQ(blattSatz(13).int32(S::FKopf.pos), kopf);
    EXPECT_EQ(bytes("P.PAF").size(), laenge);
    abv.setKey("C3");
    EXPECT_EQ(ABFZeilen().Zeilen[2].Erg, 25);

    for (int i = 0; i < 3; ++i) {
        abf.MoveFirst();
        abf.DBDelete();
    }
    abv.DBPut();
    EXPECT_EQ(blattSatz(13).int32(S::FKopf.pos), 0);
    EXPECT_EQ(bytes("P.PAF").size(), laenge);
}

TEST_F(MeasurementSheetsTest, DeletingTheOnlySheetReports99013) {
    blatt("A1", {});
    meldungen_.clear();
    ABV abv;
    abv.MoveFirst();
    abv.DBDelete();
    EXPECT_EQ(nummern(), std::vector<Long>{99013});
    EXPECT_EQ(abv.Anz(), 0);
    EXPECT_EQ(abv.Rec(), 0);
}

// Writes and deletes go by the sheet number: another user's insert in front
// moves the record, another user's delete leaves nothing to write.
TEST_F(MeasurementSheetsTest, WritesFindTheSheetByNumber) {
    dreiBlaetter();
    ABV abv;
    abv.setKey("B2");
    abv.setBez("neu");
    // Another user inserts "0" in front: B2 moves to record 13.
    std::string nr = "0";
    int32_t pos = 0;
    bool ok = false;
    DB_NewKey(AktPrjPfad() + ".PAV", nr, 10, projektZustand().PAVKan, projektZustand().PAVInd, pos, ok);
    ASSERT_TRUE(ok);
    abv.DBPut();
    EXPECT_EQ(Trim(blattSatz(13).text(S::Bez)), "neu");
    EXPECT_EQ(blattSatz(12).text(S::Nr), "A1      ");
    EXPECT_EQ(Trim(blattSatz(12).text(S::Bez)), "");
    abv.DBDelete();
    EXPECT_EQ(blattSatz(13).text(S::Nr), "C3      ");
    EXPECT_EQ(abv.Nr(), "C3      ");

    // Another user deletes C3 before this cursor writes it.
    ASSERT_EQ(deleteByKey(projektZustand().PAVKan, *keyPlaceOf(10), "C3", 13).outcome, ByKey::Found);
    meldungen_.clear();
    abv.DBPut();
    EXPECT_EQ(nummern(), std::vector<Long>{99003});
    const std::string nachher = bytes("P.PAV");
    EXPECT_EQ(nachher.find("C3"), std::string::npos);
}

// Refused writes write nothing: a cleared buffer, a sheet read under an
// earlier open of the project.
TEST_F(MeasurementSheetsTest, RefusedDBPutWritesNothing) {
    dreiBlaetter();
    ABV abv;
    ABF abf;
    const std::string vorher = bytes("P.PAV") + bytes("P.PAF");
    abv.setKey("A1");
    abf.setRec(1);
    abf.setAns("9");
    abv.DBInit();
    abv.DBPut();
    EXPECT_EQ(nummern(), std::vector<Long>{990073});
    abv.setKey("A1");
    abf.setRec(1);
    abf.setAns("9");
    std::string name = "P";
    ASSERT_EQ(oeffnen(*prj_, name), Variant(int16_t(-1)));
    meldungen_.clear();
    abv.DBPut();
    EXPECT_EQ(nummern(), std::vector<Long>{99003});
    EXPECT_EQ(bytes("P.PAV") + bytes("P.PAF"), vorher);
}

// A remark belongs to the sheet it was read or set for.
TEST_F(MeasurementSheetsTest, RemarkNeverCrossesSheets) {
    dreiBlaetter();
    ABV a, b;
    a.setKey("A1");
    a.setAnm("Bemerkung zu A1");
    a.setKey("B2");
    a.DBPut();
    EXPECT_EQ(blattSatz(12).int32(S::AKopf.pos), 0);
    a.setKey("A1");
    a.DBPut();
    EXPECT_GT(blattSatz(11).int32(S::AKopf.pos), 0);

    // Read for A1 by one object; the shared cursor moved on by another.
    EXPECT_EQ(a.Anm(), "Bemerkung zu A1");
    b.setKey("C3");
    a.DBPut();
    b.setAnm("zu C3");
    b.setKey("C3");
    b.DBPut();
    a.setKey("A1");
    EXPECT_EQ(a.Anm(), "Bemerkung zu A1");
    a.setKey("C3");
    EXPECT_EQ(a.Anm(), "zu C3");
    a.setKey("B2");
    EXPECT_EQ(a.Anm(), "");
}

}  // namespace

}  // namespace bau::test
