// Global calculation variables of a project: loaded by the project's open,
// edited through KALKglobVAR, stored as the chain "V", and copied between
// projects by KACls.

#include "calc/formula_command.h"
#include "calc/global_variables.h"
#include "calc/ka_cls.h"
#include "calc/kalk_glob_var.h"
#include "platform/utility/number_images.h"
#include "records/follow_chain.h"
#include "tests/project/project_fixture.h"

namespace bau {
namespace {

// Tests start with the project object made but no project open; one that needs stored rows calls
// oeffnenAls first. Closing and opening again under the same name proves that a change reached the
// files and not just the table in memory.
class GlobaleVariablen : public test::ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        prj_ = neuesPRJ();
    }
    void oeffnenAls(const std::string& projekt) {
        std::string name = projekt;
        ASSERT_EQ(oeffnen(*prj_, name), Variant(int16_t(-1)));
    }
    void einfuegen(KALKglobVAR& k, std::string zeile) { k.DBInsert(zeile); }
    std::vector<Long> nummern() const {
        std::vector<Long> n;
        for (const auto& m : meldungen_) n.push_back(m.nr);
        return n;
    }
    // Reads the head block number of the variable chain straight from the .PLV record, four bytes
    // from offset 300. Zero means that no chain is stored.
    int32_t kopf(const std::string& projekt) const {
        return util::CVL(satz(projekt + ".PLV", 4, 384).bytes().substr(300, 4));
    }
    double rechnen(std::string zeile) {
        double wert = 0;
        int16_t status = 0;
        FormelBefehl(formel::kRechnen, zeile, wert, 2, status);
        return wert;
    }

};

// The two counts differ by the predefined row: GlobVarAnzahl gives -1 with no project open and 1
// for a new one, while Anz counts user rows only and gives 0 both times.
TEST_F(GlobaleVariablen, ANewProjectHoldsThePredefinedRowOnly) {
    EXPECT_EQ(GlobVarAnzahl(), -1);
    KALKglobVAR k;
    EXPECT_EQ(k.Anz(), 0);
    prj_ = neuesPRJ();  // start-up again, then the test's master folder
    oeffnenAls("P");
    EXPECT_EQ(GlobVarAnzahl(), 1);
    EXPECT_EQ(globVarTabelle().namen, std::vector<std::string>{"&LvMg"});
    EXPECT_EQ(globVarTabelle().texte[0].substr(0, 9), "&LvMg=0 ;");
    EXPECT_EQ(globVarTabelle().texte[0].size(), 40u);
    EXPECT_EQ(k.Anz(), 0);
    // With no user row there is nothing to move to, so this reports 99003; as soon as rows exist,
    // a number out of range is moved to the first or last row instead.
    k.setRec(1);
    EXPECT_EQ(nummern(), std::vector<Long>{99003});
    EXPECT_EQ(kopf("P"), 0);
    prj_->DBClose();
    EXPECT_EQ(GlobVarAnzahl(), -1);
}

TEST_F(GlobaleVariablen, InsertedRowsAreStoredComputedAndReadBackAfterReopening) {
    oeffnenAls("P");
    KALKglobVAR k;
    // The comma is the decimal sign and the part after the semicolon is a note, so 2,5*2 gives 5.
    einfuegen(k, "&A = 2,5*2 ;note");
    EXPECT_EQ(k.Anz(), 1);
    EXPECT_EQ(k.Rec(), 1);
    EXPECT_EQ(k.Erg(), 5);
    EXPECT_EQ(rechnen("&A*2"), 10);  // the substitution knows it at once
    einfuegen(k, "&B = &A*2 ;double");
    EXPECT_EQ(k.Erg(), 10);
    EXPECT_TRUE(meldungen_.empty());
    EXPECT_GT(kopf("P"), 1);

    prj_->DBClose();
    oeffnenAls("P");
    const GlobVarTabelleState& t = globVarTabelle();
    EXPECT_EQ(t.namen, (std::vector<std::string>{"&LvMg", "&A", "&B"}));
    EXPECT_EQ(t.werte, (std::vector<double>{0, 5, 10}));
    // Row texts are kept 40 characters wide: the 17 typed here are followed by 23 blanks.
    EXPECT_EQ(t.texte[2], "&B = &A*2 ;double" + std::string(23, ' '));
    KALKglobVAR neu;
    neu.setRec(2);
    EXPECT_EQ(neu.Erg(), 10);
}

// Refused are names already taken by a row, whatever the case, or by the predefined row, a missing
// or late &, a second & in the name, an unfinished formula and a division by zero. Each line gives
// exactly one 99012, no message box and no new row.
TEST_F(GlobaleVariablen, LinesThatAreNoGlobalAssignmentAreRefused) {
    oeffnenAls("P");
    KALKglobVAR k;
    einfuegen(k, "&A = 1");
    meldungen_.clear();
    for (const char* zeile : {"&A = 1", "&a = 2", "&LvMg = 1", "A = 1", " &A = 1", "&A&B = 1", "&X = 1/",
                              // a failed evaluation is no valid assignment
                              "&X = 5/0"})
        einfuegen(k, zeile);
    EXPECT_EQ(nummern(), std::vector<Long>(8, 99012));
    EXPECT_EQ(meldungen_[0].quelle, "KALKglobVAR:DBInsert");
    EXPECT_EQ(k.Anz(), 1);
    EXPECT_TRUE(dialogs_->messageBoxes().empty());
}

TEST_F(GlobaleVariablen, WritingARowEvaluatesItAloneAndItsOwnNameMayStay) {
    oeffnenAls("P");
    KALKglobVAR k;
    einfuegen(k, "&A = 1");
    einfuegen(k, "&B = &A*2");
    k.setRec(1);
    k.setAnsatz("&A = 3");  // its own row is not compared
    EXPECT_EQ(k.Ansatz(), "&A = 3");
    k.DBPut();
    EXPECT_EQ(k.Erg(), 3);
    k.setRec(2);
    EXPECT_EQ(k.Erg(), 2);  // &B keeps its value until it is written itself
    k.setAnsatz("&A = 4");  // the name is taken by row 1
    EXPECT_EQ(nummern(), std::vector<Long>{99012});
    EXPECT_EQ(k.Ansatz(), "&B = &A*2" + std::string(31, ' '));
}

TEST_F(GlobaleVariablen, DeleteRewritesTheChainOverItsFirstBlock) {
    oeffnenAls("P");
    KALKglobVAR k;
    for (const char* z : {"&A = 1", "&B = 2", "&C = 3"}) einfuegen(k, z);
    const int32_t erster = kopf("P");
    k.setRec(1);
    k.DBDelete();
    EXPECT_EQ(k.Anz(), 2);
    EXPECT_EQ(k.Rec(), 1);
    // Rec stays at 1 but the text of the deleted row is gone; setRec has to load the row that
    // moved up before it can be read.
    EXPECT_EQ(k.Ansatz(), "");
    k.setRec(1);
    EXPECT_EQ(k.Erg(), 2);  // the former row 2
    k.DBDelete();
    EXPECT_EQ(kopf("P"), erster);
    k.setRec(1);
    k.DBDelete();
    EXPECT_EQ(kopf("P"), 0);  // no rows: no chain
    EXPECT_EQ(k.Anz(), 0);
}

TEST_F(GlobaleVariablen, RecMovesWithinTheRows) {
    oeffnenAls("P");
    KALKglobVAR k;
    for (const char* z : {"&A = 1", "&B = 2", "&C = 3"}) einfuegen(k, z);
    k.setRec(0);
    EXPECT_EQ(k.Rec(), 1);
    k.setRec(-5);
    EXPECT_EQ(k.Rec(), 1);
    k.setRec(9);
    EXPECT_EQ(k.Rec(), 3);
    EXPECT_EQ(k.Erg(), 3);
    EXPECT_TRUE(meldungen_.empty());
}

TEST_F(GlobaleVariablen, AtMost99UserRows) {
    oeffnenAls("P");
    KALKglobVAR k;
    // &V1 and &V10 begin alike but are different names; comparing only the beginnings would refuse
    // the later ones.
    for (int i = 1; i <= 99; ++i) einfuegen(k, "&V" + std::to_string(i) + " = " + std::to_string(i));
    EXPECT_EQ(k.Anz(), 99);
    EXPECT_TRUE(meldungen_.empty());
    einfuegen(k, "&W = 1");
    EXPECT_EQ(nummern(), std::vector<Long>{99008});
    prj_->DBClose();
    oeffnenAls("P");
    EXPECT_EQ(GlobVarAnzahl(), 100);
}

TEST_F(GlobaleVariablen, WritesNeedAnOpenProject) {
    KALKglobVAR k;
    einfuegen(k, "&A = 1");  // refused: nothing claims a stored row
    k.DBPut();
    k.DBDelete();
    EXPECT_EQ(nummern(), (std::vector<Long>{99003, 99003, 99003}));
    EXPECT_EQ(meldungen_[2].quelle, "KALKglobVAR:DBDelte");
    EXPECT_EQ(GlobVarAnzahl(), -1);
}

TEST_F(GlobaleVariablen, NamesALineRefersTo) {
    // Names come back in capitals, and nothing after the semicolon counts. In the last case the
    // three & characters give three entries, but only the first is filled, because a & inside a
    // name does not start a new one.
    const struct {
        const char* zeile;
        std::vector<std::string> namen;
    } faelle[] = {
        {"X = &A*2 + &B ;&C", {"&A", "&B"}},
        {"X = 2 ;&C", {}},
        {"&a.1^2", {"&A.1^2"}},  // "." and "^" do not end a name here
        {"&A&B&C", {"&A&B&C", "", ""}},
    };
    for (const auto& f : faelle) {
        // The old entry shows that the list is replaced, not extended, even when the line names
        // nothing.
        std::vector<std::string> namen{"alt"};
        GlobVarVerweiseListen(f.zeile, namen);
        EXPECT_EQ(namen, f.namen) << f.zeile;
    }
}

// &A exists only in Q, and &B in both projects with different values, so the result tells an added
// row from an overwritten one: &A arrives with 5, &B keeps its 7.
TEST_F(GlobaleVariablen, CopierTakesTheMissingRowsFromTheSource) {
    oeffnenAls("Q");
    {
        KALKglobVAR k;
        einfuegen(k, "&A = 5");
        einfuegen(k, "&B = 2");
    }
    prj_->DBClose();
    oeffnenAls("Z");
    {
        KALKglobVAR k;
        einfuegen(k, "&B = 7");
    }
    // The source's files beside the open target.
    std::string plv = pfad("Q.PLV"), pk7 = pfad("Q.PK7");
    Kanal qlv, qk7;
    int32_t qlvAnz = 0, qk7Anz = 0;
    bool warOffen = false;
    DB_Open(plv, access::kRecordsShared, qlv, qlvAnz, warOffen);
    std::vector<std::string> keineDaten;
    std::vector<int32_t> keineBloecke;
    int16_t n = 0;
    DB_Folgedaten(folgemodus::kOeffnen, pk7, 117, "", "", qk7, qk7Anz, keineDaten, keineBloecke, n);

    // The copier is not handed the lines; it finds them in this shared table, whose index 0 stays
    // blank. The 3 passed below is the last row to search.
    std::vector<K7Zeile>& zeilen = KopierteK7Zeilen();
    zeilen.assign(4, K7Zeile{});
    zeilen[1].BNr.assign("M");
    zeilen[1].Ans.assign("2*&A");
    zeilen[2].BNr.assign("#");
    zeilen[2].Ans.assign("X = &B+&A");
    zeilen[3].BNr.assign("T");
    zeilen[3].Ans.assign("&C");

    ProjektZustand& z = projektZustand();
    KACls kopierer;
    kopierer.GlobVarTabsRead(qlv, qk7, qk7Anz, z.PLVKan, z.PK7Kan, z.PK7Ind);
    kopierer.LookForGlobK7VarsInAnsatz(3);
    EXPECT_EQ(kopierer.namen(), (std::vector<std::string>{"&A", "&B"}));
    kopierer.UpdateGlobZielTabelle();
    // Looked at before the project is closed, so the flag must have been written by the update
    // itself.
    EXPECT_EQ(util::CVI(satz("Z.PLV", 4, 384).bytes().substr(304, 2)), -1);

    prj_->DBClose();
    oeffnenAls("Z");
    EXPECT_EQ(globVarTabelle().namen, (std::vector<std::string>{"&LvMg", "&B", "&A"}));
    EXPECT_EQ(globVarTabelle().werte, (std::vector<double>{0, 7, 5}));
}

}  // namespace
}  // namespace bau
