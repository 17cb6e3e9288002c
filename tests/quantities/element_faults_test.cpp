// The element side under other objects, other lists and other users.

#include "platform/textservice/textdienst.h"
#include "tests/helpers/peer_process.h"
#include "tests/quantities/element_fixture.h"

namespace bau::test {
namespace {

namespace P = layout::PELSatz;

class ElementFaults : public ElementTest {
protected:
    void SetUp() override {
        ElementTest::SetUp();
        standard({{"C", "c", "", {}}, {"M", "m", "", {zeile("P1", "2", 2), zeile("P2", "1", 1)}}, {"Z", "z", "", {}}});
    }
    // Bez of each element, in file order.
    std::vector<std::string> elemente() const {
        std::vector<std::string> out;
        for (int32_t r = 11; r <= letzterSatz("P.PEL"); ++r) {
            const Record s = elementSatz(r);
            out.push_back(RTrim(s.text(P::Nr)) + "=" + RTrim(s.text(P::Bez)));
        }
        return out;
    }
};

// An element a power cut left as NUL bytes between two others: a walk of
// the list tells of it once for each open, the others are found by their
// numbers, and the lost number goes in again at its place.
TEST_F(ElementFaults, AnElementWithoutItsNumberIsToldOnceAndLookedPast) {
    schreiben("P.PEL", 12, 128, Record(std::string(128, '\0')));
    meldungen_.clear();
    PEL pel;
    pel.DBOpen(pfad("P"));
    for (int walk = 0; walk < 2; ++walk) {
        for (pel.MoveFirst(); !pel.Eof(); pel.MoveNext()) {
        }
    }
    int told = 0;
    for (const Meldung& m : meldungen_) {
        if (m.nr != 62) continue;
        ++told;
        EXPECT_EQ(m.quelle, "PEL:DBMove");
        EXPECT_NE(m.text.find("P.PEL"), std::string::npos) << m.text;
        EXPECT_NE(m.text.find(" Satz 12 "), std::string::npos) << m.text;
    }
    EXPECT_EQ(told, 1);
    pel.setKey("Z");
    EXPECT_EQ(pel.Rec(), 3);
    std::string nr = "M";
    pel.DBInsertKey(nr);
    EXPECT_EQ(pel.Rec(), 2);
    const std::vector<std::string> jetzt = elemente();
    ASSERT_EQ(jetzt.size(), 4u);
    EXPECT_EQ(jetzt[0], "C=c");
    EXPECT_EQ(jetzt[1], "M=");
    EXPECT_EQ(elementSatz(13).text(P::Nr), std::string(14, '\0')) << "the lost record stays";
    EXPECT_EQ(jetzt[3], "Z=z");
}

TEST_F(ElementFaults, EditLandsOnItsElementWhileAnotherUserShiftsTheList) {
    PEL pel;
    pel.DBOpen(pfad("P"));
    pel.setKey("M");
    ASSERT_EQ(pel.Rec(), 2);
    const int32_t kopf = elementSatz(12).int32(P::linesHead.pos);
    {
        PeerProcess peer("element_peer");
        ASSERT_EQ(peer.ask("open " + pfad("P")), "ok");
        ASSERT_EQ(peer.ask("insert A"), "ok");
        ASSERT_EQ(peer.ask("insert B"), "ok");
        ASSERT_EQ(peer.ask("delete C"), "ok");
    }
    pel.setBez("neu");
    pel.DBPut();
    EXPECT_TRUE(meldungen_.empty());
    EXPECT_EQ(elemente(), (std::vector<std::string>{"A=", "B=", "M=neu", "Z=z"}));
    EXPECT_EQ(elementSatz(13).int32(P::linesHead.pos), kopf);  // an unchanged sheet stays in its blocks

    // Deleted meanwhile: reported, nothing written.
    {
        PeerProcess peer("element_peer");
        ASSERT_EQ(peer.ask("open " + pfad("P")), "ok");
        ASSERT_EQ(peer.ask("delete M"), "ok");
    }
    const std::string vorher = bytes("P.PEL");
    pel.setBez("verloren");
    pel.DBPut();
    EXPECT_TRUE(gemeldet(99003, "PEL:DBPut"));
    EXPECT_EQ(bytes("P.PEL"), vorher);
}

TEST_F(ElementFaults, AnObjectWritesOnlyIntoItsOwnList) {
    liste("Q", pfad("V"), {{"M", "q", "", {zeile("P3", "1", 1)}}});
    const std::string q = bytes("Q.PEL"), qf = bytes("Q.PEF");
    PEL a;
    a.DBOpen(pfad("P"));
    a.setKey("M");
    PEL b;
    b.DBOpen(pfad("Q"));
    a.setBez("von a");
    a.DBPut();
    EXPECT_EQ(bytes("Q.PEL"), q);
    EXPECT_EQ(RTrim(elementSatz(12).text(P::Bez)), "von a");

    // The line table now holds Q's element: a keeps its stored lines.
    b.setKey("M");
    const int32_t kopf = elementSatz(12).int32(P::linesHead.pos);
    a.DBPut();
    EXPECT_EQ(elementSatz(12).int32(P::linesHead.pos), kopf);
    EXPECT_EQ(bytes("Q.PEL"), q);
    EXPECT_EQ(bytes("Q.PEF"), qf);
    a.setKey("M");
    PELF f;
    EXPECT_EQ(f.Anz(), 2);

    // Opened on the other list, a writes nothing of P's element there.
    a.DBOpen(pfad("Q"));
    a.DBPut();
    EXPECT_TRUE(gemeldet(99003, "PEL:DBPut"));
    EXPECT_EQ(bytes("Q.PEL"), q);
}

TEST_F(ElementFaults, ChannelsAreHandlesAndPLinesNeedADirectory) {
    PEL pel;
    pel.DBOpen(pfad("P"));
    DB_CloseAll();
    EXPECT_EQ(raisedError([&] { pel.MoveFirst(); }), 52);
    // A sheet computed with no list finds no position instead of failing.
    auto blatt = std::make_unique<ElementBlatt>();
    (*blatt)[1] = zeile("P1", "1");
    ElementBlattRechnen(nullptr, 0, 0, 0, 0, 0, 0, *blatt, 0, nullptr, "X");
    EXPECT_EQ((*blatt)[1].EP, 0);
    EXPECT_EQ(RTrim((*blatt)[1].Bez), RTrim(textdienst().GetText(34285)));
}

TEST_F(ElementFaults, LongChainLoadsTwoHundredAndIsNeverCutShort) {
    std::vector<Elementzeile> lang(205, zeile("P1", "1", 1));
    liste("P", pfad("V"), {{"L", "lang", "", lang}});
    const std::string pef = bytes("P.PEF");
    PEL pel;
    pel.DBOpen(pfad("P"));
    pel.setKey("L");
    PELF f;
    EXPECT_EQ(f.Anz(), 200);
    EXPECT_FALSE(dialogs_->messageBoxes().empty());  // the chain reader's report
    const int32_t kopf = elementSatz(12).int32(P::linesHead.pos);
    pel.setBez("neu");
    pel.DBPut();
    EXPECT_EQ(RTrim(elementSatz(12).text(P::Bez)), "neu");
    EXPECT_EQ(elementSatz(12).int32(P::linesHead.pos), kopf);
    EXPECT_EQ(bytes("P.PEF"), pef);
}

TEST_F(ElementFaults, UnchangedSavesAppendNothing) {
    PEL pel;
    pel.DBOpen(pfad("P"));
    pel.setKey("M");
    pel.setAnm("Bemerkung");
    pel.setBauBe(std::string(300, 'b'));
    pel.DBPut();
    const auto groesseNachErster = groesse("P.PEF");
    for (int i = 0; i < 100; ++i) {
        pel.setKey("M");
        pel.DBPut();
    }
    EXPECT_EQ(groesse("P.PEF"), groesseNachErster);
    pel.setKey("M");
    EXPECT_EQ(pel.BauBe(), std::string(300, 'b'));
    PELF f;
    EXPECT_EQ(f.Anz(), 2);
}

}  // namespace
}  // namespace bau::test
