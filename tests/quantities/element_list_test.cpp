// The element list `PEL` and the line cursor `PELF`.

#include "platform/textservice/textdienst.h"
#include "tests/quantities/element_fixture.h"

namespace bau::test {
namespace {

namespace P = layout::PELSatz;

// Fields come back at their full stored width, so expected texts are padded to match; longer ones
// are cut.
std::string breit(const std::string& s, std::size_t n) {
    std::string t = s.substr(0, n);
    t.resize(n, ' ');
    return t;
}

// Given as a number so that it is a single byte whatever the encoding of this source file.
const std::string kAkzent(1, char(180));

class PelOpen : public ElementTest {};

TEST_F(PelOpen, FailuresAndTheirDescriptions) {
    vorlage("V", {{"1", "a", "", 1}, {"2", "b", "", 1}});
    liste("LEERE", pfad("V"), {});                          // header area only
    liste("OHNE", "", {{"A", "", "", {}}});                 // names no template
    liste("FALSCH", pfad("FEHLT"), {{"A", "", "", {}}});    // names a missing one
    struct Fall {
        const char* name;
        Long nr;
        // When empty, only the number and the source of the message are checked.
        std::string beschreibung;
    } faelle[] = {
        {"LEERE", 99100, ""},
        {"NICHTDA", 99100, ""},
        {"OHNE", 99103, "Das Vorlage LV " + kAkzent + kAkzent + " nicht vorhanden!"},
        {"FALSCH", 99103, "Das Vorlage LV " + kAkzent + pfad("FEHLT") + kAkzent + " nicht vorhanden!"},
    };
    for (const Fall& f : faelle) {
        meldungen_.clear();
        dialogs_->clear();
        PEL pel;
        pel.DBOpen(pfad(f.name));
        // A failed open reports exactly once, so the more specific template message does not come
        // on top of a general one.
        ASSERT_EQ(meldungen_.size(), 1u) << f.name;
        EXPECT_EQ(meldungen_[0].nr, f.nr) << f.name;
        EXPECT_EQ(meldungen_[0].quelle, "PEL:DBOpen");
        if (!f.beschreibung.empty()) {
            EXPECT_EQ(meldungen_[0].text, f.beschreibung) << f.name;
        }
        // After a failed open the object can still be called: a move reports 99003 and raises
        // nothing.
        pel.MoveFirst();
        EXPECT_TRUE(gemeldet(99003, "PEL:DBMove")) << f.name;
    }
    // Ten header records of 128 bytes; the failed open has added nothing.
    EXPECT_EQ(groesse("LEERE.PEL"), 1280u);
    EXPECT_FALSE(gibt("FEHLT.PLV"));  // the template is never created
    EXPECT_EQ(openChannels(), 0);     // every failure closed what it opened
    // The list without a template told the user once.
    liste("OHNE", "", {});
    // The loop cleared the dialogs again for the case after OHNE, so the list is opened once more
    // to count its boxes.
    dialogs_->clear();
    PEL pel;
    pel.DBOpen(pfad("OHNE"));
    const auto boxen = dialogs_->messageBoxes();
    ASSERT_EQ(boxen.size(), 1u);
    EXPECT_EQ(boxen[0].text, textdienst().GetText(34260));
}

// PEL objects share state such as the position directory, so neither a failed open nor the end of
// one object may take it from another that is still open.
TEST_F(PelOpen, OtherObjectsKeepWorking) {
    standard({{"A", "Wand", "m2", {zeile("P1", "1", 1)}}});
    auto erster = std::make_unique<PEL>();
    erster->DBOpen(pfad("P"));
    {
        // The inner block ends this object before the second one opens, so its destructor is part
        // of the test too.
        PEL gescheitert;
        gescheitert.DBOpen(pfad("NICHTDA"));
    }
    PEL zweiter;
    zweiter.DBOpen(pfad("P"));
    EXPECT_EQ(zweiter.LVVorlProj(), pfad("V"));
    erster.reset();  // its end takes nothing from the second
    zweiter.MoveFirst();
    EXPECT_EQ(zweiter.Bez(), breit("Wand", 43));
    PELF f;
    f.MoveFirst();
    // 11 is 10 + 1 from position 1 of the template; without the directory the line would find no
    // position and cost 0.
    EXPECT_DOUBLE_EQ(f.EP(), 11);  // the directory is still there
    zweiter.setBez("Wand 2");
    zweiter.DBPut();
    EXPECT_EQ(elementSatz(11).text(P::Bez), breit("Wand 2", 43));
    // The failed open may have left its 99100, but no later message may follow it.
    EXPECT_TRUE(meldungen_.empty() || meldungen_.back().nr == 99100);
}

// The numbers leave gaps, so a seek can fall between two elements (B) or behind the last (Z).
class PelCursor : public ElementTest {
protected:
    void SetUp() override {
        ElementTest::SetUp();
        standard({{"A", "a", "", {}}, {"C", "c", "", {}}, {"E", "e", "", {zeile("P1", "1", 1)}}});
        pel_.DBOpen(pfad("P"));
        meldungen_.clear();
    }
    PEL pel_;
};

TEST_F(PelCursor, MovesAndSeeks) {
    EXPECT_EQ(pel_.Anz(), 3);
    struct Fall {
        // Numbers outside the list are held to its ends: 0 and -5 give the first element, 99 the
        // third.
        int32_t rec;
        const char* nr;
    } rec[] = {{0, "A"}, {-5, "A"}, {2, "C"}, {99, "E"}};
    for (const Fall& f : rec) {
        pel_.setRec(f.rec);
        EXPECT_EQ(pel_.Nr(), breit(f.nr, 14)) << f.rec;
    }
    struct Such {
        // Case and outer blanks do not count, and a number that is missing leads to the next
        // higher one: B finds C. Z has none above it, so the cursor is at the end, Nr is blank and
        // 99003 is reported.
        const char* key;
        const char* nr;  // "" : beyond the end
    } such[] = {{"c", "C"}, {"B", "C"}, {" e ", "E"}, {"Z", ""}};
    for (const Such& s : such) {
        meldungen_.clear();
        pel_.setKey(s.key);
        EXPECT_EQ(RTrim(pel_.Nr()), s.nr) << s.key;
        EXPECT_EQ(pel_.Eof(), *s.nr ? 0 : -1) << s.key;
        EXPECT_EQ(gemeldet(99003, "PEL:DBMove"), !*s.nr) << s.key;
    }
    pel_.MoveLast();
    pel_.MoveNext();
    EXPECT_EQ(pel_.Eof(), -1);
    EXPECT_EQ(pel_.Rec(), 0);
}

TEST_F(PelCursor, InsertPutDelete) {
    // A number already in the list is refused and also leaves no current element, which is why the
    // DBPut that follows has nothing to write.
    std::string nr = "C";
    pel_.DBInsertKey(nr);
    EXPECT_TRUE(gemeldet(990072, "PEL:DBInsertKey"));
    EXPECT_EQ(pel_.Rec(), 0);
    pel_.DBPut();  // no current element
    EXPECT_TRUE(gemeldet(99003, "PEL:DBPut"));

    nr = "b";
    pel_.DBInsertKey(nr);
    // The caller's string is changed to the stored form, in capitals and padded to 14. B sorts
    // between A and C, hence Rec 2 and record 12 below.
    EXPECT_EQ(nr, breit("B", 14));
    EXPECT_EQ(pel_.Rec(), 2);
    pel_.setBez("Wand");
    pel_.setEH("m2");
    pel_.setStk(2);
    pel_.setLaenge(1.5);
    pel_.setAnm("Bemerkung");
    pel_.DBPut();
    // The record byte for byte: no lines (E head 0), no second text.
    Record erwartet(std::size_t(P::kLength), ' ');
    PELSatzLeeren(erwartet);
    erwartet.setText(P::Nr, "B");
    erwartet.setText(P::Bez, "Wand");
    erwartet.setText(P::EH, "m2");
    erwartet.setDbl(P::Stk.pos, 2);
    erwartet.setDbl(P::Laenge.pos, 1.5);
    const Record gespeichert = elementSatz(12);
    EXPECT_GT(gespeichert.int32(P::anmHead.pos), 10);
    // The note's block number depends on the chain file, so it is copied from the stored record;
    // every other byte must match on its own.
    erwartet.setInt32(P::anmHead.pos, gespeichert.int32(P::anmHead.pos));
    EXPECT_EQ(gespeichert.bytes(), erwartet.bytes());
    // Leaving B and coming back loads it anew, so Anm is the stored note and not the value just
    // set.
    pel_.setKey("A");
    pel_.setKey("B");
    EXPECT_EQ(pel_.Anm(), "Bemerkung");

    // Deleting moves to the follower; the last one leaves the header area.
    pel_.DBDelete();
    EXPECT_EQ(pel_.Nr(), breit("C", 14));
    // The first pass deletes C and moves to E; the second deletes E, which has no follower, and
    // falls back to A.
    for (int i = 0; i < 2; ++i) pel_.DBDelete();
    EXPECT_EQ(pel_.Nr(), breit("A", 14));  // behind the end: the new last
    meldungen_.clear();
    // Deleting the only element succeeds although 99013 is reported: it says that the list is now
    // empty.
    pel_.DBDelete();
    EXPECT_TRUE(gemeldet(99013, "PEL:DBDelete"));
    EXPECT_EQ(pel_.Eof(), -1);
    EXPECT_EQ(pel_.Bof(), -1);
    EXPECT_EQ(groesse("P.PEL"), 1280u);
}

// f_ is never tied to pel_: it works on the shared line sheet that pel_.setKey fills, so the
// element has to be chosen first.
class PelfCursor : public ElementTest {
protected:
    void SetUp() override {
        ElementTest::SetUp();
        standard({{"A", "a", "", {zeile("P1", "1", 1), zeile("P2", "1", 1)}}, {"LEER", "", "", {}}});
        pel_.DBOpen(pfad("P"));
    }
    PEL pel_;
    PELF f_;
};

TEST_F(PelfCursor, InsertRules) {
    pel_.setKey("A");
    f_.MoveFirst();
    // A line number needs P or E and something after it; it is stored trimmed and in capitals. A
    // "#" line, though valid in a stored sheet, cannot be inserted this way.
    struct Fall {
        std::string nr;
        Long fehler;
        const char* gespeichert;
    } faelle[] = {
        {"p12", 0, "P12"}, {" e7 ", 0, "E7"}, {"E", 99003, ""}, {"X1", 99003, ""}, {"#A=1", 99003, ""}, {"", 99003, ""},
    };
    for (const Fall& c : faelle) {
        meldungen_.clear();
        const int16_t vorher = f_.Anz();
        std::string nr = c.nr;
        f_.DBInsert(nr);
        if (c.fehler) {
            EXPECT_TRUE(gemeldet(c.fehler, "PELF:DBInsert")) << c.nr;
            // A refused insert leaves the sheet as it was.
            EXPECT_EQ(f_.Anz(), vorher) << c.nr;
        } else {
            EXPECT_EQ(f_.Nr(), breit(c.gespeichert, 15)) << c.nr;
            EXPECT_EQ(f_.Anz(), vorher + 1) << c.nr;
        }
    }
    // Inserted behind line 1: P12 then E7, then the old line 2.
    f_.setRec(2);
    EXPECT_EQ(RTrim(f_.Nr()), "P12");
    f_.setRec(4);
    EXPECT_EQ(RTrim(f_.Nr()), "P2");
    // Each new line becomes the current one, so the sheet grows from 4 to 199 lines, the most that
    // DBInsert allows.
    while (f_.Anz() < 199) {
        std::string nr = "P1";
        f_.DBInsert(nr);
    }
    meldungen_.clear();
    std::string nr = "P1";
    f_.DBInsert(nr);
    EXPECT_TRUE(gemeldet(99008, "PELF:DBInsert"));
    EXPECT_EQ(f_.Anz(), 199);
    pel_.DBPut();
    // Saves and loads the full sheet again to show that all 199 lines pass through the chain.
    pel_.setKey("A");
    EXPECT_EQ(f_.Anz(), 199);
}

TEST_F(PelfCursor, EmptySheet) {
    pel_.setKey("LEER");
    // With no lines there is nothing to hold the cursor to, so both ends are true at once and the
    // move is reported.
    f_.setRec(1);
    EXPECT_EQ(f_.Eof(), -1);
    EXPECT_EQ(f_.Bof(), -1);
    EXPECT_TRUE(gemeldet(99003, "PELF:Move"));
    std::string nr = "P1";
    f_.DBInsert(nr);
    EXPECT_EQ(f_.Anz(), 1);
    EXPECT_EQ(f_.Rec(), 1);
    f_.setAns("3");
    meldungen_.clear();
    // Removing the last line reports 99013 but does remove it; with no current line left, the next
    // delete gives 99003 instead.
    f_.DBDelete();
    EXPECT_TRUE(gemeldet(99013, "PELF:DBDelte"));
    EXPECT_EQ(f_.Anz(), 0);
    EXPECT_EQ(f_.Rec(), 0);
    f_.DBDelete();
    EXPECT_TRUE(gemeldet(99003, "PELF:DBDelte"));
}

}  // namespace
}  // namespace bau::test
