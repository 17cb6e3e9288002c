// The position's texts: long text, extended short text and note through
// DBPut, a text too long for its chain, the second-language texts with the
// HKZ bits, the gap fill-in switch and the calculation-sheet calls.

#include "project/lv_hooks.h"
#include "tests/lv/lv_fixture.h"

namespace bau::test {
namespace {

namespace L = layout::LVSatz;

// Checks how a position's texts pass between an LV object, the position's record and the chains
// whose heads the record holds. Setters only prepare a change and DBPut writes it, so the tests
// mostly read back through a second LV object or look at the record itself. The first position
// created is record 41, the second 42. Where a hook is involved, a stub stands in for it and
// leaves a visible trace in its result.
class Texts : public LVTest {};

TEST_F(Texts, LongShortAndNoteTextsAreWrittenByDBPutAndReadBack) {
    anlegen({"A", "B"});
    LV lv;
    lv.MoveFirst();
    lv.setLTxt(std::string(500, 'l') + "\nEnde");
    lv.setErwKTxt("Erweiterter Kurztext");
    lv.setNotiz("Notiz zur Position");
    EXPECT_EQ(lv.Notiz(), "");  // nothing is written before DBPut
    lv.DBPut();
    const Record a = position(41);
    EXPECT_GT(a.int32(L::longTextHead.pos), 1);
    EXPECT_GT(a.int32(L::shortTextHead.pos), 1);
    EXPECT_GT(a.int32(L::noteHead.pos), 1);
    EXPECT_EQ(position(42).int32(L::longTextHead.pos), 0);

    LV zurueck;
    zurueck.MoveFirst();
    EXPECT_EQ(zurueck.LTxt(), std::string(500, 'l') + "\nEnde");
    EXPECT_EQ(zurueck.ErwKTxt(), "Erweiterter Kurztext");
    EXPECT_EQ(zurueck.Notiz(), "Notiz zur Position");
    // The move to B must not leave A's texts showing.
    zurueck.MoveNext();
    EXPECT_EQ(zurueck.LTxt(), "");
    EXPECT_EQ(zurueck.Notiz(), "");
}

TEST_F(Texts, ATextTooLongForItsChainKeepsTheOldText) {
    anlegen({"A"});
    LV lv;
    lv.MoveFirst();
    lv.setErwKTxt("alt");
    lv.DBPut();
    const int32_t kopf = position(41).int32(L::shortTextHead.pos);
    // 21 * 103 = 2163 characters, one chunk more than the 20 * 103 = 2060 that fit.
    lv.setErwKTxt(std::string(21 * 103, 'x'));  // the extended short text holds 20 chunks
    lv.setKTx("neuer Kurztext");
    lv.DBPut();
    // The refused text leaves the old chain and its head in place, while the rest of the record,
    // here the short text, is still written.
    EXPECT_EQ(position(41).int32(L::shortTextHead.pos), kopf);
    EXPECT_EQ(position(41).text(L::KTx).substr(0, 14), "neuer Kurztext");
    LV zurueck;
    zurueck.MoveFirst();
    EXPECT_EQ(zurueck.ErwKTxt(), "alt");
}

TEST_F(Texts, SecondLanguageTextsTravelWithThePositionAndItsHkz) {
    anlegen({"A", "B"});
    LV lv;
    lv.MoveFirst();
    lv.setKTxt_ZweitSprache("Excavation");
    lv.setEH_ZweitSprache("m3");
    lv.setLTxt_ZweitSprache("Long text | with a bar");
    lv.setHKZ(Variant("H"));
    lv.DBPut();
    lv.MoveNext();
    lv.setKTxt_ZweitSprache("nur kurz");
    lv.DBPut();

    LV zurueck;
    zurueck.MoveFirst();
    EXPECT_EQ(zurueck.KTxt_ZweitSprache(), "Excavation");
    EXPECT_EQ(zurueck.EH_ZweitSprache(), "m3");
    EXPECT_EQ(zurueck.LTxt_ZweitSprache(), "Long text | with a bar");
    EXPECT_EQ(zurueck.HKZ(), Variant("H"));
    zurueck.MoveNext();
    EXPECT_EQ(zurueck.KTxt_ZweitSprache(), "nur kurz");
    // B got a short text only, so A's "m3" must not have been carried along by the move.
    EXPECT_EQ(zurueck.EH_ZweitSprache(), "");
    // Blanking all three drops the chain; a move brings empty texts.
    zurueck.setKTxt_ZweitSprache(" ");
    zurueck.DBPut();
    EXPECT_EQ(position(42).int32(L::secondLanguageHead.pos), 0);
    // Going through A makes the object load B again instead of showing the blank it was just
    // given.
    zurueck.MoveFirst();
    zurueck.MoveNext();
    EXPECT_EQ(zurueck.KTxt_ZweitSprache(), "");
}

TEST_F(Texts, ABarInTheSecondLanguageShortTextOrUnitIsRefused) {
    anlegen({"A"});
    LV lv;
    lv.MoveFirst();
    lv.setKTxt_ZweitSprache("gut");
    // The bar separates the texts in the stored chain: "a|b" with unit "m3" would come back as
    // short text "a" and unit "b".
    EXPECT_EQ(raisedError([&] { lv.setKTxt_ZweitSprache("a|b"); }), 5);
    EXPECT_EQ(raisedError([&] { lv.setEH_ZweitSprache("|"); }), 5);
    // A refused value leaves the earlier one standing. Unlike the note, this text can be read
    // before DBPut.
    EXPECT_EQ(lv.KTxt_ZweitSprache(), "gut");
    EXPECT_EQ(lv.EH_ZweitSprache(), "");
}

TEST_F(Texts, GapFillInIsOnAfterEveryMoveUnlessSwitchedOff) {
    anlegen({"A"});
    LVHooks hooks;
    // The brackets and the position number show whether a text went through the hook; the stored
    // text stays plain.
    hooks.langtextAufbauen = [](const std::string& t, int32_t, const std::string& pnr, const std::string&,
                                const std::string&) { return "[" + t + "|" + RTrim(pnr) + "]"; };
    setLVHooks(hooks);
    LV lv;
    lv.MoveFirst();
    lv.setLTxt("Text");
    lv.DBPut();
    EXPECT_EQ(lv.LTxt(), "[Text|A]");
    for (const char* aus : {"false", " FaLsE ", "0", ""}) {
        // Another value goes in first, so that an off value has to do the switching itself and
        // cannot profit from the round before.
        lv.setLueckenAufl("x");
        lv.setLueckenAufl(aus);
        EXPECT_EQ(lv.LTxt(), "Text") << aus;
    }
    lv.setLueckenAufl("ja");
    EXPECT_EQ(lv.LTxt(), "[Text|A]");
    lv.setLueckenAufl("0");
    // The move alone turns the fill-in on again, although "0" was set just before.
    lv.MoveFirst();
    EXPECT_EQ(lv.LTxt(), "[Text|A]");
}

TEST_F(Texts, TheSheetIsSavedUnlessProtected) {
    anlegen({"A"});
    int gespeichert = 0;
    LVHooks hooks;
    hooks.k7ZeilenAnzahl = [] { return int16_t(3); };
    // The hook hands the sheet's head back through its reference, and DBPut puts that number into
    // the position's record.
    hooks.k7RechnenUndSpeichern = [&](int32_t& kopf) {
        ++gespeichert;
        kopf = 77;
    };
    setLVHooks(hooks);
    LV lv;
    lv.MoveFirst();
    lv.DBPut();
    EXPECT_EQ(gespeichert, 1);
    EXPECT_EQ(position(41).int32(L::sheetHead.pos), 77);

    lv.setKA_Geschuetzt(1);
    lv.setKTx("geschützt");
    // Drops earlier messages so that the count below belongs to this DBPut alone.
    meldungen_.clear();
    lv.DBPut();
    // The protected sheet is not saved again and one message reports it, but the position's own
    // fields are still written.
    EXPECT_EQ(gespeichert, 1);
    ASSERT_EQ(meldungen_.size(), 1u);
    EXPECT_EQ(meldungen_[0].quelle, "LV:DBPut - K7 Write");
    EXPECT_EQ(position(41).text(L::KTx).substr(0, 9), "geschützt");
}

}  // namespace
}  // namespace bau::test
