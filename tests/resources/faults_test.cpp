// What a resource cursor never does: put one record's texts or lines under
// another record, write a blank key into the sorted file, lose texts on an
// insert, or change a neighbour after another user shifted the file.

#include "tests/resources/resource_fixture.h"
#include "tests/support/refusals.h"

#include <algorithm>

namespace bau::test {
namespace {

namespace S = layout::BMSatz;

using ResourceFaults = ResourceTest;

TEST_F(ResourceFaults, TextsNeverCrossRecords) {
    BML c;
    fill(c, {"A", "B"});
    const int32_t headA = head(".BML", 2, S::textHead), headB = head(".BML", 3, S::textHead);
    ASSERT_GT(headA, 0);
    ASSERT_NE(headA, headB);

    // Read on A, then written on B: B keeps its text and head.
    c.setKey("A");
    EXPECT_EQ(c.Txt(), "Text A");
    c.MoveNext();
    c.setBez("neu");
    c.DBPut();
    EXPECT_EQ(head(".BML", 3, S::textHead), headB);
    EXPECT_EQ(c.Txt(), "Text B");

    // Assigned on A, then written on B: the same.
    c.setKey("A");
    c.setAnm("Bemerkung A");
    c.setTxt("geändert A");
    c.MoveNext();
    c.DBPut();
    EXPECT_EQ(c.Txt(), "Text B");
    EXPECT_EQ(c.Anm(), "");

    // A fresh object that never read the texts keeps them.
    BML other;
    other.setKey("A");
    other.DBPut();
    EXPECT_EQ(head(".BML", 2, S::textHead), headA);
    EXPECT_EQ(other.Txt(), "Text A");

    // Read and assigned on the record itself: written, in the same blocks.
    other.setTxt("Neuer Text A");
    other.DBPut();
    EXPECT_EQ(head(".BML", 2, S::textHead), headA);
    EXPECT_EQ(other.Txt(), "Neuer Text A");
    // Reading after an assignment gives the stored text and drops the value.
    other.setTxt("verworfen");
    EXPECT_EQ(other.Txt(), "Neuer Text A");
}

TEST_F(ResourceFaults, HeadAnotherObjectWroteMeanwhileIsKept) {
    BML a, b;
    fill(a, {"A"});
    a.MoveFirst();  // holds the record, texts not read
    b.MoveFirst();
    b.setAnm("Bemerkung");
    b.DBPut();
    const int32_t remark = head(".BML", 2, S::remarkHead);
    ASSERT_GT(remark, 0);
    a.setBez("von a");
    a.DBPut();  // its buffer still has remark head 0
    EXPECT_EQ(head(".BML", 2, S::remarkHead), remark);
    EXPECT_EQ(a.Anm(), "Bemerkung");
}

TEST_F(ResourceFaults, BlankOrForeignKeyInTheBufferIsRefused) {
    BMM c;
    fill(c, {"A", "B"});
    const std::string before = bytes("P.BMM");
    c.setKey("B");
    c.DBInit();
    meldungen_.clear();
    c.DBPut();
    EXPECT_EQ(meldungen_, (std::vector<Meldung>{{990073, "BMM:DBPut", "Key darf nicht leer sein"}}));
    EXPECT_EQ(bytes("P.BMM"), before);
    // The cursor still stands on B: a move back and a write work.
    c.setKey("B");
    c.DBPut();
    EXPECT_EQ(numbers(".BMM"), (std::vector<std::string>{"A", "B"}));
}

TEST_F(ResourceFaults, InsertOfANumberInAnotherCaseKeepsTheExistingTexts) {
    BMG c;
    fill(c, {"ABC"});
    const int32_t text = head(".BMG", 2, S::textHead);
    std::string nr = "abc";
    meldungen_.clear();
    c.DBInsertKey(nr);
    EXPECT_EQ(meldungen_, (std::vector<Meldung>{{990072, "BMG:DBInsertKey", "Key bereits vorhanden"}}));
    EXPECT_EQ(RTrim(c.Bez()), "Bez ABC");
    c.setBez("geändert");
    c.DBPut();
    EXPECT_EQ(head(".BMG", 2, S::textHead), text);
    EXPECT_EQ(c.Txt(), "Text ABC");
    EXPECT_EQ(numbers(".BMG"), (std::vector<std::string>{"ABC"}));
}

TEST_F(ResourceFaults, WritesAndDeletesFindTheirRecordAfterOthersShiftedTheFile) {
    BML a, b;
    fill(a, {"B", "D", "F"});
    a.setKey("D");  // record 3
    std::string nr = "C";
    b.DBInsertKey(nr);  // D moves to record 4
    a.setBez("D neu");
    a.DBPut();
    EXPECT_EQ(RTrim(record(".BML", 4).text(S::Bez)), "D neu");
    EXPECT_EQ(RTrim(record(".BML", 3).text(S::Bez)), "");  // C as inserted
    EXPECT_EQ(a.Rec(), 3);  // the cursor follows its record

    b.setKey("B");
    b.DBDelete();  // D back to record 3
    a.DBDelete();
    EXPECT_EQ(numbers(".BML"), (std::vector<std::string>{"C", "F"}));
    EXPECT_EQ(RTrim(a.Nr()), "F");

    // A record another user deleted is refused, nothing written.
    b.setKey("F");
    b.DBDelete();
    a.setBez("weg");
    meldungen_.clear();
    a.DBPut();
    a.DBDelete();
    EXPECT_EQ(meldungen_.size(), 2u);
    EXPECT_EQ(meldungen_[0].nr, 99003);
    EXPECT_EQ(meldungen_[0].quelle, "BML:DBPut");
    EXPECT_EQ(meldungen_[1].quelle, "BML:DBDelete");
    EXPECT_EQ(numbers(".BML"), (std::vector<std::string>{"C"}));
}

TEST_F(ResourceFaults, TextOfTenThousandTwoHundredIsStoredOneMoreIsRefusedKeepingTheOld) {
    BMA c;
    fill(c, {"A"});
    c.MoveFirst();
    const std::string longest(10200, 'x');
    c.setTxt(longest);
    const int32_t blocksBefore = satz("P.BMF", 1, 128).int32(1);
    c.DBPut();
    EXPECT_EQ(c.Txt(), longest);
    EXPECT_EQ(satz("P.BMF", 1, 128).int32(1) - blocksBefore, 100);  // not read first: a whole new chain
    const int32_t full = head(".BMA", 2, S::textHead);

    meldungen_.clear();
    c.setTxt(longest + "y");
    c.DBPut();
    EXPECT_EQ(head(".BMA", 2, S::textHead), full);
    EXPECT_EQ(c.Txt(), longest);
    ASSERT_EQ(meldungen_.size(), 1u);
    EXPECT_EQ(meldungen_[0].nr, 18995);
    EXPECT_EQ(meldungen_[0].quelle, "BMA:DBPut");
    EXPECT_NE(meldungen_[0].text.find("AA"), std::string::npos);  // the owner: kind letter and number
}

TEST_F(ResourceFaults, ObjectsMovingAlternatelyNeverShareLineBlocks) {
    withLineStores();
    BML one, two;
    fill(one, {"X", "Y"});
    // Each record gets a sheet of its own.
    for (const char* n : {"X", "Y"}) {
        one.setKey(n);
        setLines('L', 3, std::string("Ansatz ") + n);
        one.DBPut();
    }
    const int32_t x = head(".BML", 2, S::linesHead), y = head(".BML", 3, S::linesHead);
    ASSERT_GT(x, 1);
    ASSERT_GT(y, 1);
    ASSERT_NE(x, y);

    for (int round = 0; round < 3; ++round) {
        one.setKey("X");
        two.setKey("Y");  // the store now holds Y's lines
        one.DBPut();      // keeps X's head, writes no lines
        two.DBPut();
        two.setKey("Y");
        one.setKey("X");
        two.DBPut();
        one.DBPut();
    }
    EXPECT_EQ(head(".BML", 2, S::linesHead), x);
    EXPECT_EQ(head(".BML", 3, S::linesHead), y);
    one.setKey("X");
    EXPECT_EQ(stores_['L'].count, 3);
    EXPECT_EQ(RTrim(stores_['L'].lines[1].Ans.str()), "Ansatz X");
    one.setKey("Y");
    EXPECT_EQ(RTrim(stores_['L'].lines[3].Ans.str()), "Ansatz Y");
}

TEST_F(ResourceFaults, NewFourthKindObjectEmptiesTheStoreWithItsCount) {
    withLineStores();
    BMA a;
    fill(a, {"A"});
    a.MoveFirst();
    setLines('A', 2, "1");
    a.DBPut();
    const int32_t k = head(".BMA", 2, S::linesHead);
    ASSERT_GT(k, 1);
    // The chain carries the kind letter and the number as owner key.
    EXPECT_EQ(saveKeys_.back(), "AA             ");
    EXPECT_EQ(satz("P.BMF", k, 128).text(12, 15), "AA             ");

    BMA b;  // empties the store: lines and count
    EXPECT_EQ(stores_['A'].count, 0);
    saveKeys_.clear();
    a.DBPut();  // the store is nobody's now: a keeps its lines
    EXPECT_TRUE(saveKeys_.empty());
    EXPECT_EQ(head(".BMA", 2, S::linesHead), k);

    // Without lines the head becomes 0.
    a.MoveFirst();
    stores_['A'].count = 0;
    a.DBPut();
    EXPECT_EQ(head(".BMA", 2, S::linesHead), 0);
}

TEST_F(ResourceFaults, RefusedInsertReloadsTheLinesOfMaterialOnly) {
    withLineStores();
    BMM m;
    BMG g;
    fill(m, {"A"});
    fill(g, {"A"});
    m.MoveFirst();
    setLines('M', 2, "m");
    m.DBPut();
    g.MoveFirst();
    setLines('G', 2, "g");  // unsaved lines in the store

    m.MoveFirst();
    stores_['M'].count = 0;
    const int loadsBefore = loads_;
    std::string nr = "a";
    m.DBInsertKey(nr);
    EXPECT_EQ(loads_, loadsBefore + 1);
    EXPECT_EQ(stores_['M'].count, 2);  // the existing record's lines
    nr = "A";
    g.DBInsertKey(nr);
    EXPECT_EQ(loads_, loadsBefore + 1);
    EXPECT_EQ(stores_['G'].count, 2);
    EXPECT_EQ(RTrim(stores_['G'].lines[1].Ans.str()), "g");
}

// Another user holding the resource file at any moment of an insert or a
// delete: the change fails before it happens, or is not reported as failed.
TEST_F(ResourceFaults, ResourceChangesReportTheOutcomeOnDisk) {
    auto faulty = std::make_shared<FaultyFileSystem>(currentFileSystem());
    setFileSystem(faulty);
    prj_.reset();
    prj_ = neuesPRJ();
    std::string name = "P";
    ASSERT_EQ(oeffnen(*prj_, name), Variant(int16_t(-1)));
    auto stored = [&](const std::string& nr) {
        const std::vector<std::string> n = numbers(".BML");
        return std::find(n.begin(), n.end(), nr) != n.end();
    };
    int round = 0;
    std::string nr;
    eachLockRefusal(
        *faulty, [&](int) { nr = "N" + std::to_string(++round); },
        [&] {
            BML bml;
            std::string k = nr;
            bml.DBInsertKey(k);
        },
        [&](int) { return stored(nr); });
    std::unique_ptr<BML> bml;
    eachLockRefusal(
        *faulty,
        [&](int) {
            nr = "D" + std::to_string(++round);
            BML fresh;
            fill(fresh, {nr.c_str()});
            bml = std::make_unique<BML>();
            bml->setKey(nr);
        },
        [&] { bml->DBDelete(); },
        [&](int) { return !stored(nr); });
}

}  // namespace
}  // namespace bau::test
