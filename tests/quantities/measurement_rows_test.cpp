// The row store of the current measurement sheet and its cursor ABF.

#include "tests/quantities/measurement_fixture.h"

#include <gtest/gtest.h>

namespace bau::test {

namespace {

class MeasurementRowsTest : public MeasurementTest {
protected:
    // The store with the rows given, no current row.
    static void zeilen(const std::vector<Messzeile>& rows) {
        // The rows go straight into the shared store, past the setters of ABF, so a test can place
        // status letters, blanks and results that the cursor itself would refuse or change.
        ABFZeilenSpeicher& s = ABFZeilen();
        s.neu();
        s.Anz = int16_t(rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // Rows count from 1, so the first given row lands in Zeilen[1] and element 0 stays out
            // of use.
            ABFZeile& z = s.Zeilen[i + 1];
            ABFSatzLeeren(z);
            z.PNr.assign(rows[i].PNr);
            z.Ans.assign(rows[i].Ans);
            z.Erg = rows[i].Erg;
            z.PrV.assign(rows[i].PrV);
        }
    }
    static const ABFZeile& zeile(int i) { return ABFZeilen().Zeilen[std::size_t(i)]; }
    // Gathers the message numbers in the order they were reported since the last
    // meldungen_.clear().
    std::vector<Long> nummern() const {
        std::vector<Long> out;
        for (const Meldung& m : meldungen_) out.push_back(m.nr);
        return out;
    }
};

// The status letter against edit, delete, insert in front and recompute.
TEST_F(MeasurementRowsTest, StatusLettersProtectRows) {
    struct Fall {
        const char* PrV;
        bool editierbar;       // PNr, Ans, DBDelete
        bool davorEinfuegbar;  // DBInsert behind the row before it
        double nachRechnen;    // Erg after a recompute of the row (stored 99, formula 2*3)
    };
    const Fall faelle[] = {
        {" ", true, true, 6},
        {"K", false, false, 6},
        {"O", false, false, 99},
        {"X", false, true, 6},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.PrV);
        ABF abf;
        zeilen({{"1", 1, " ", "1"}, {"2", 99, f.PrV, "2*3"}});
        abf.setRec(2);
        // Cleared here so that the three calls below are the only source of the messages compared.
        meldungen_.clear();
        abf.setPNr("7");
        abf.setAns("4");
        abf.DBDelete();
        // With " " the delete succeeds and takes row 2 away, so nothing is left for the checks
        // further down.
        if (f.editierbar) {
            EXPECT_EQ(nummern(), std::vector<Long>{});
            EXPECT_EQ(abf.Anz(), 1);
            continue;
        }
        // One 99009 for each of the refused calls setPNr, setAns and DBDelete, and the row keeps
        // its texts.
        EXPECT_EQ(nummern(), (std::vector<Long>{99009, 99009, 99009}));
        EXPECT_EQ(Trim(zeile(2).PNr.view()), "2");
        EXPECT_EQ(Trim(zeile(2).Ans.view()), "2*3");

        // Row 2 is still current. For "K" and "X" the formula 2*3 replaces the stored 99 by 6,
        // while "O" keeps 99.
        abf.Rechnen();
        EXPECT_EQ(zeile(2).Erg, f.nachRechnen);

        meldungen_.clear();
        // DBInsert adds behind the current row, so from row 1 the new row would land in front of
        // row 2, whose letter decides.
        abf.setRec(1);
        abf.DBInsert();
        EXPECT_EQ(abf.Anz(), f.davorEinfuegbar ? 3 : 2);
        EXPECT_EQ(nummern(), f.davorEinfuegbar ? std::vector<Long>{} : std::vector<Long>{99009});
    }
}

TEST_F(MeasurementRowsTest, InsertStopsAt599Rows) {
    ABF abf;
    zeilen({});
    // The first 599 calls each add a row and make it current; call 600 is refused with the single
    // 99008 and leaves the cursor on row 599.
    for (int i = 0; i < 600; ++i) abf.DBInsert();
    EXPECT_EQ(abf.Anz(), 599);
    EXPECT_EQ(nummern(), std::vector<Long>{99008});
    EXPECT_EQ(abf.Rec(), 599);
}

TEST_F(MeasurementRowsTest, StoredFormulaIsKeptLeftTrimmed) {
    ABF abf;
    zeilen({{"1", 5, " ", "   @5"}});
    abf.setRec(1);
    // The stored formula starts with "@" after its blanks, so the new one is refused: Erg stays 5
    // instead of becoming 9. The refusal still trims the stored text, padded to 52 characters.
    abf.setAns("3*3");
    EXPECT_EQ(nummern(), std::vector<Long>{99011});
    EXPECT_EQ(abf.Ans(), "@5" + std::string(50, ' '));
    EXPECT_EQ(abf.Erg(), 5);
}

// A variable row makes the rows below follow; an ordinary row recomputes
// alone; an "O" row keeps its result; a row without number is skipped.
TEST_F(MeasurementRowsTest, VariableRowsReachTheRowsBelow) {
    ABF abf;
    // With A=2 row 2 gives 2*3=6 and row 5 gives 2*4=8. Row 3 would give 10 but keeps 7 for its
    // "O", and row 4 keeps 9 for want of a number.
    zeilen({{"#", 0, " ", "A=2"}, {"1", 0, " ", "A*3"}, {"2", 7, "O", "A*5"}, {"", 9, " ", "A"}, {"3", 0, " ", "A*4"}});
    abf.setRec(1);
    abf.Rechnen();
    EXPECT_EQ(zeile(2).Erg, 6);
    EXPECT_EQ(zeile(3).Erg, 7);
    EXPECT_EQ(zeile(4).Erg, 9);
    EXPECT_EQ(zeile(5).Erg, 8);

    // Written past the setter, so nothing is recomputed yet. Rechnen on the ordinary row 2 then
    // picks up A=5 and gives 15, while row 5 stays at 8 instead of 20.
    ABFZeilen().Zeilen[1].Ans.assign("A=5");
    abf.setRec(2);
    abf.Rechnen();
    EXPECT_EQ(zeile(2).Erg, 15);
    EXPECT_EQ(zeile(5).Erg, 8);

    // An Ans let recomputes the row: leading blanks go, the number is left-aligned.
    abf.setRec(5);
    // A number that starts with "#" once trimmed marks the row as a variable row in VarKz; the
    // next let with "  12" takes the mark away again.
    abf.setPNr("  #B");
    EXPECT_EQ(abf.PNr(), "#B" + std::string(12, ' '));
    EXPECT_EQ(zeile(5).VarKz.view(), "#");
    abf.setPNr("  12");
    EXPECT_EQ(zeile(5).VarKz.view(), " ");
    abf.setAns("  A+1");
    EXPECT_EQ(abf.Ans(), "A+1" + std::string(49, ' '));
    EXPECT_EQ(abf.Erg(), 6);
}

TEST_F(MeasurementRowsTest, CursorOnEmptyAndFilledStore) {
    ABF abf;
    zeilen({});
    // Without rows Eof is already true (-1) while Bof is not, so the two are not symmetric on an
    // empty store.
    EXPECT_EQ(abf.Eof(), -1);
    EXPECT_EQ(abf.Bof(), 0);
    abf.MoveFirst();
    EXPECT_EQ(nummern(), std::vector<Long>{99003});
    EXPECT_EQ(abf.Rec(), 0);

    zeilen({{"1", 1}, {"2", 2}});
    meldungen_.clear();
    abf.MoveFirst();
    EXPECT_EQ(abf.Bof(), -1);
    EXPECT_EQ(abf.Eof(), 0);
    abf.MoveLast();
    EXPECT_EQ(abf.Eof(), -1);
    // Stepping past the last row reports 99003 and leaves no current row, whereas setRec clamps
    // without a message: 0 becomes 1 and 9 becomes 2.
    abf.MoveNext();
    EXPECT_EQ(abf.Rec(), 0);
    EXPECT_EQ(nummern(), std::vector<Long>{99003});
    abf.setRec(0);
    EXPECT_EQ(abf.Rec(), 1);
    abf.setRec(9);
    EXPECT_EQ(abf.Rec(), 2);
}

TEST_F(MeasurementRowsTest, FieldsWithoutCurrentRowRaise9) {
    ABF abf;
    zeilen({{"1", 1}});
    const std::vector<std::function<void()>> zugriffe = {
        [&] { (void)abf.PNr(); },  [&] { abf.setPNr("1"); }, [&] { (void)abf.Ans(); },
        [&] { abf.setAns("1"); },  [&] { (void)abf.Erg(); }, [&] { (void)abf.PrV(); },
        [&] { abf.DBInit(); },
    };
    // The fill leaves no current row, so getters, setters and DBInit alike must raise error 9; the
    // check after the loop shows that the setters did not fall through to row 1.
    for (const auto& z : zugriffe) EXPECT_EQ(raisedError(z), 9);
    EXPECT_EQ(Trim(zeile(1).PNr.view()), "1");
}

TEST_F(MeasurementRowsTest, DeletingTheOnlyRowReports99013) {
    ABF abf;
    zeilen({{"1", 1}});
    abf.setRec(1);
    abf.DBDelete();
    EXPECT_EQ(nummern(), std::vector<Long>{99013});
    EXPECT_EQ(abf.Anz(), 0);
    EXPECT_EQ(abf.Rec(), 0);
    // The first delete emptied the store and set Rec to 0, so this one has no row to work on and
    // reports 99003.
    abf.DBDelete();
    EXPECT_EQ(nummern(), (std::vector<Long>{99013, 99003}));
}

}  // namespace

}  // namespace bau::test
