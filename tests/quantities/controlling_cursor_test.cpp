// The cursors of both controlling classes: an empty chain, `Rec` brought
// into the table, moves past either end, and field reads without a current
// entry.

#include "quantities/controlling_bas.h"
#include "quantities/controlling_koa.h"
#include "tests/quantities/controlling_fixture.h"

namespace bau::test {
namespace {

// Both controlling classes run through one script, so a cursor rule that holds for just one of
// them fails in that class's test alone.
class ControllingCursorTest : public ControllingTest {
protected:
    // `quelle` is the source that every report of a failed move has to carry. A failing ASSERT
    // leaves only this function, which is enough because the tests do nothing after calling it.
    template <class T>
    void cursorFaelle(controlling::KettenArt art, const std::string& quelle) {
        T leer;
        // These reads and the `DBOpen` below have to stay silent, because the single report
        // counted after `MoveFirst` covers them too.
        EXPECT_EQ(leer.Nr(), 0);  // before any DBOpen
        EXPECT_EQ(leer.Bez(), "");
        leer.DBOpen();  // no chain yet
        EXPECT_EQ(leer.Anz(), 0);
        leer.MoveFirst();
        ASSERT_EQ(meldungen_.size(), 1u);  // one report for both ends
        EXPECT_EQ(meldungen_[0].nr, 99003);
        EXPECT_EQ(meldungen_[0].quelle, quelle);
        EXPECT_EQ(leer.Eof(), -1);
        EXPECT_EQ(leer.Bof(), -1);
        EXPECT_EQ(leer.Rec(), 0);

        // The numbers are out of order, so the checks at the end show that the cursor follows the
        // stored order. `Rec` is a position counted from 1, not an entry number.
        ketteSchreiben(art, {{7, "Sieben", 1.5, 0, "", ""}, {3, "Drei", 0, 0, "", ""}, {9, "Neun", 0, 0, "", ""}});
        T t;
        t.DBOpen();
        ASSERT_EQ(t.Anz(), 3);
        struct Fall {
            const char* was;
            std::function<void(T&)> tun;
            int16_t rec, eof, bof;
            bool meldung;
        };
        // In the last case `MoveLast` gives Rec 3, the first `MoveNext` gives 0 with the expected
        // report, and the second goes from 0 to 1 and clears both flags.
        const std::vector<Fall> faelle{
            {"Rec 0 goes to the first", [](T& c) { c.setRec(0); }, 1, 0, 0, false},
            {"Rec below 0 goes to the first", [](T& c) { c.setRec(-4); }, 1, 0, 0, false},
            {"Rec beyond Anz goes to the last", [](T& c) { c.setRec(12); }, 3, 0, 0, false},
            {"MoveLast", [](T& c) { c.MoveLast(); }, 3, 0, 0, false},
            // Past the end, Rec becomes 0, which is also before the start.
            {"MoveNext past the end", [](T& c) { c.MoveLast(); c.MoveNext(); }, 0, -1, -1, true},
            {"MovePrevious past the start", [](T& c) { c.MoveFirst(); c.MovePrevious(); }, 0, 0, -1, true},
            {"MoveNext from no entry starts again", [](T& c) { c.MoveLast(); c.MoveNext(); c.MoveNext(); },
             1, 0, 0, true},
        };
        // All cases share `t`, so each `tun` first sets an absolute position and does not depend
        // on where the case before it stopped.
        for (const Fall& f : faelle) {
            SCOPED_TRACE(f.was);
            meldungen_.clear();
            f.tun(t);
            EXPECT_EQ(t.Rec(), f.rec);
            EXPECT_EQ(t.Eof(), f.eof);
            EXPECT_EQ(t.Bof(), f.bof);
            EXPECT_EQ(!meldungen_.empty(), f.meldung);
            for (const Meldung& m : meldungen_) EXPECT_EQ(m.quelle, quelle);
            if (f.rec == 0) {
                EXPECT_EQ(t.Nr(), 0);
                EXPECT_EQ(t.Bez(), "");
            }
        }
        t.MoveFirst();
        EXPECT_EQ(t.Nr(), 7);
        EXPECT_EQ(t.Bez(), "Sieben");
        t.MoveNext();
        EXPECT_EQ(t.Nr(), 3);
    }
};

TEST_F(ControllingCursorTest, BASCursor) { cursorFaelle<CO_BAS>(controlling::kBASEintraege, "CO_BAS:Move"); }

TEST_F(ControllingCursorTest, CostTypeCursor) { cursorFaelle<CO_KOA>(controlling::kKostenarten, "CO_KOA:Move"); }

TEST_F(ControllingCursorTest, FieldsOfBothEntries) {
    std::string b = eintragBytes({42, "Maurer", 12.5, 3.25, "", ""});
    // Bytes 47 to 52 are read here as a one-character group and a five-character assignment. Cost
    // types read bytes 47 to 49 of the same entry layout as their group assignment.
    MidAssign(b, 47, 6, "X12345");
    ketteSchreibenRoh(controlling::kBASEintraege, {b});
    CO_BAS bas;
    bas.DBOpen();
    bas.MoveFirst();
    EXPECT_EQ(bas.Nr(), 42);
    EXPECT_EQ(bas.Umlagegruppe(), "X");
    EXPECT_EQ(bas.ZuordnungULG(), "12345");
    EXPECT_EQ(bas.SollStunden(), 12.5);
    EXPECT_EQ(bas.IstStunden(), 3.25);

    // The blanks around the texts are stored but must not come back, and the assignment returns as
    // the text "12", not as a number.
    ketteSchreiben(controlling::kKostenarten, {{510, " Beton ", 100, 80, " 12", "4711"}});
    CO_KOA koa;
    koa.DBOpen();
    koa.MoveFirst();
    EXPECT_EQ(koa.Bez(), "Beton");
    EXPECT_EQ(koa.Gruppenzuordnung(), Variant(std::string("12")));
    EXPECT_EQ(koa.Kontonummer(), Variant(std::string("4711")));
    EXPECT_EQ(koa.Soll_Kosten(), 100);
    EXPECT_EQ(koa.Ist_Kosten(), 80);
}

}  // namespace
}  // namespace bau::test
