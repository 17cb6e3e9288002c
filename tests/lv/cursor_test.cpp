// The LV cursor: moves and their flags, the unit-price split, every field
// through DBPut, the refusals of DBPut, DBDelete and DBInsertKey.

#include "records/keyed_file.h"
#include "tests/lv/lv_fixture.h"

#include <functional>

namespace bau::test {
namespace {

namespace L = layout::LVSatz;

using Berichte = std::vector<std::pair<Long, std::string>>;

// The bills made here have their first position in file record 41, so cursor record n is file
// record 40 + n. The tests check the cursor through LV and the stored result through position().
class Cursor : public LVTest {
protected:
    // Reduces the collected messages to number and source, in the order they came. Message texts
    // are not compared.
    Berichte berichte() const {
        Berichte out;
        for (const Meldung& m : meldungen_) out.emplace_back(m.nr, m.quelle);
        return out;
    }
};

TEST_F(Cursor, MovesSetRecordAndFlags) {
    anlegen({"A", "B"});
    meldungen_.clear();
    struct Schritt {
        const char* was;
        std::function<void(LV&)> tun;
        int32_t rec;
        int16_t eof, bof;
        bool meldung;  // 99003 "LV:Move"
    };
    // The steps run on one cursor and each starts where the one before left it, so their order
    // matters. Record numbers outside the bill are brought to the nearest end: 0 and -5 to 1, 99
    // to 2. A key is trimmed and raised to capitals before the search. From record 0, MoveNext
    // does not find the first position again but stays at 0 with BOF set.
    const Schritt schritte[] = {
        {"first", [](LV& lv) { lv.MoveFirst(); }, 1, 0, 0, false},
        {"next", [](LV& lv) { lv.MoveNext(); }, 2, 0, 0, false},
        // Past the end: both flags, as record 0 is also below the bill.
        {"next past end", [](LV& lv) { lv.MoveNext(); }, 0, -1, -1, true},
        {"next from none", [](LV& lv) { lv.MoveNext(); }, 0, 0, -1, true},
        {"last", [](LV& lv) { lv.MoveLast(); }, 2, 0, 0, false},
        {"previous", [](LV& lv) { lv.MovePrevious(); }, 1, 0, 0, false},
        {"previous before first", [](LV& lv) { lv.MovePrevious(); }, 0, 0, -1, true},
        {"Rec 0", [](LV& lv) { lv.setRec(0); }, 1, 0, 0, false},
        {"Rec -5", [](LV& lv) { lv.setRec(-5); }, 1, 0, 0, false},
        {"Rec beyond", [](LV& lv) { lv.setRec(99); }, 2, 0, 0, false},
        {"Key lower case", [](LV& lv) { lv.setKey(" b "); }, 2, 0, 0, false},
        {"Key unknown", [](LV& lv) { lv.setKey("X"); }, 0, 0, -1, true},
    };
    LV lv;
    EXPECT_EQ(lv.Anz(), 2);
    for (const Schritt& s : schritte) {
        meldungen_.clear();
        s.tun(lv);
        EXPECT_EQ(lv.Rec(), s.rec) << s.was;
        EXPECT_EQ(lv.Eof(), s.eof) << s.was;
        EXPECT_EQ(lv.BOF(), s.bof) << s.was;
        Berichte erwartet;
        if (s.meldung) erwartet.emplace_back(99003, "LV:Move");
        // The whole list is compared, so a successful move must also report nothing.
        EXPECT_EQ(berichte(), erwartet) << s.was;
        // A failed move leaves a cleared buffer.
        if (s.rec == 0) {
            // The key is 14 characters wide, and a cleared one reads as blanks, not as an empty
            // string.
            EXPECT_EQ(lv.Key(), std::string(14, ' ')) << s.was;
        }
    }
}

TEST_F(Cursor, EmptyBillSetsBothFlags) {
    LV lv;
    EXPECT_EQ(lv.Anz(), 0);
    // In an empty bill there is no end to bring the number to, so the cursor stays at 0 and the
    // move is reported.
    lv.setRec(1);
    EXPECT_EQ(lv.Rec(), 0);
    EXPECT_EQ(lv.Eof(), -1);
    EXPECT_EQ(lv.BOF(), -1);
    EXPECT_EQ(berichte(), (Berichte{{99003, "LV:Move"}}));
}

TEST_F(Cursor, UnitPriceIsSplitOverItsShares) {
    struct Fall {
        std::array<double, 4> vorher;
        double ep;
        std::array<double, 4> nachher;
    };
    // The shares are scaled by the new price over their old sum: 30 + 20 = 50, and 100 / 50 = 2
    // gives 60 and 40. A sum of 0 allows no such factor, so the first share becomes the price less
    // the other three: 5 - (-10) = 15.
    const Fall faelle[] = {
        {{30, 20, 0, 0}, 100, {60, 40, 0, 0}},
        {{0, 0, 0, 0}, 100, {100, 0, 0, 0}},
        // Shares that cancel out: the first takes the rest, EP reads back 5.
        {{10, -10, 0, 0}, 5, {15, -10, 0, 0}},
        {{1, 1, 1, 1}, 2, {0.5, 0.5, 0.5, 0.5}},
    };
    anlegen({"A"});
    LV lv;
    lv.MoveFirst();
    for (const Fall& f : faelle) {
        lv.setEP1(f.vorher[0]);
        lv.setEP2(f.vorher[1]);
        lv.setEP3(f.vorher[2]);
        lv.setEP4(f.vorher[3]);
        lv.setEP(f.ep);
        EXPECT_EQ((std::array<double, 4>{lv.EP1(), lv.EP2(), lv.EP3(), lv.EP4()}), f.nachher) << f.ep;
        EXPECT_DOUBLE_EQ(lv.EP(), f.ep);
    }
}

TEST_F(Cursor, EveryFieldReachesItsPlaceAndCarriedBytesStay) {
    anlegen({"A1"});
    // Fields the server does not know, as another program may have set them.
    Record vorher = position(41);
    // Field positions count from 1 and the byte array from 0, hence the - 1. The letter pattern
    // makes a shifted or cleared byte visible.
    for (Field f : {L::Res3, L::Res91, L::Res98, L::Res214, L::Res234, L::Res278, L::Res290, L::Res357, L::filler})
        for (int i = 0; i < f.width; ++i) vorher.bytes()[std::size_t(f.pos - 1 + i)] = char('a' + i % 26);
    vorher.setDbl(L::Kos.pos, 12.5);
    vorher.setDbl(L::StS.pos, 0.75);
    std::string flags(8, '\0');
    // Flag bits are counted from 0, starting at the highest bit of each byte: bit 12 is bit 4 of
    // byte 1, and 0x80 >> 4 is 0x08.
    flags[1] = char(0x08);  // bit 12: unit price only
    vorher.setText(L::flags, flags);
    // The record must be in the file before MoveFirst, which reads it into the cursor's buffer.
    schreiben("P.PLV", 41, 384, vorher);

    LV lv;
    lv.MoveFirst();
    EXPECT_EQ(lv.Kos(), 12.5);
    EXPECT_EQ(lv.StS(), 0.75);
    EXPECT_EQ(lv.EP_Auswerfen(), -1);
    lv.setSaA("LG");
    lv.setKTx("Aushub");
    lv.setPoA("E");
    lv.setZkz("A");
    lv.setAKz("2");
    lv.setEH("m3");
    lv.setIGr("12");
    lv.setLB_Sachgebiet(Variant("07"));
    lv.setLB_Version(Variant(int16_t(3)));
    lv.setLB_Datum(Variant("012024"));
    // Ten digits are given on purpose: the field takes seven, so "1234567" is stored.
    lv.setLB_Nummer(Variant("1234567890"));
    const double zahlen[] = {10.5, 2, 3, 4, 5, 6, 7, 11, 12, 13, 14};
    lv.setLvM(zahlen[0]);
    lv.setArM(zahlen[1]);
    lv.setKArM(zahlen[2]);
    lv.setPm1(zahlen[3]);
    lv.setPm2(zahlen[4]);
    lv.setPm3(zahlen[5]);
    lv.setPm4(zahlen[6]);
    lv.setEP1(zahlen[7]);
    lv.setEP2(zahlen[8]);
    lv.setEP3(zahlen[9]);
    lv.setEP4(zahlen[10]);
    lv.setEP_Geschuetzt(1);
    lv.setKA_Geschuetzt(-1);
    lv.setHKZ(Variant("E"));
    // setMark can change the variable it is given, so a named one is passed here.
    Variant mark("b");
    lv.setMark(mark);
    lv.setZA(Variant(12.5));
    lv.DBPut();

    // The expectation starts from the bytes written before, and only the fields set above are
    // changed. Whatever DBPut does not carry over unchanged therefore shows in the comparison.
    Record erwartet = vorher;
    erwartet.setText(L::SaA, "LG");
    erwartet.setText(L::KTx, "Aushub");
    erwartet.setText(L::PoA, "E");
    erwartet.setText(L::Zkz, "A");
    erwartet.setText(L::AKz, "2");
    erwartet.setText(L::EH, "m3");
    erwartet.setText(L::IGr, "12");
    erwartet.setText(L::LB_Sachgebiet, "07");
    erwartet.setText(L::LB_Version, "3");
    erwartet.setText(L::LB_Datum, "012024");
    erwartet.setText(L::LB_Nummer, "1234567");
    // The order must match the array of numbers above, as both are walked with the same index.
    const Field zahlFelder[] = {L::LvM, L::ArM, L::KArM, L::Pm1, L::Pm2, L::Pm3, L::Pm4, L::EP1, L::EP2, L::EP3, L::EP4};
    for (std::size_t i = 0; i < std::size(zahlFelder); ++i) erwartet.setDbl(zahlFelder[i].pos, zahlen[i]);
    // Bits 6 (byte 0), 12 (byte 1), 22 and 23 (byte 2), 36 (byte 4).
    erwartet.setText(L::flags, std::string("\x02\x08\x03\x00\x08\x00\x00\x00", 8));
    erwartet.setText(L::Mark, "B");
    erwartet.setInt16(L::ZA.pos, 12);  // 12.5 rounds to even
    EXPECT_EQ(position(41).bytes(), erwartet.bytes());

    LV zurueck;
    zurueck.MoveFirst();
    EXPECT_EQ(zurueck.KTx(), "Aushub" + std::string(37, ' '));
    EXPECT_EQ(zurueck.LB_Nummer(), Variant("1234567"));
    EXPECT_EQ(zurueck.HKZ(), Variant("E"));
    // Set with 1 but read as -1: a flag is kept as a single bit and comes back as Basic's True.
    EXPECT_EQ(zurueck.EP_Geschuetzt(), -1);
    EXPECT_EQ(zurueck.KA_Geschuetzt(), -1);
    // The unit price is the sum of its four shares: 11 + 12 + 13 + 14.
    EXPECT_EQ(zurueck.EP(), 50);
    EXPECT_EQ(zurueck.Mark(), Variant("B"));
    EXPECT_EQ(zurueck.ZA(), Variant(int16_t(12)));
}

TEST_F(Cursor, MarkZaHkzTakeOnlyTheirValues) {
    anlegen({"A"});
    LV lv;
    lv.MoveFirst();
    struct MarkFall {
        const char* wert;
        const char* gespeichert;  // after the let, starting from "Z"
        const char* rueck;        // what the caller's value becomes
    };
    // Only the first character of the trimmed, capitalised value counts: "BC" stores B, while "CB"
    // and "1" leave the old Z. An empty value stores a blank. The caller's variable is changed
    // too: "b" becomes "B" and " q " becomes "Q".
    for (const MarkFall& f : std::initializer_list<MarkFall>{
             {"b", "B", "B"}, {"BC", "B", "BC"}, {"CB", "Z", "CB"}, {"1", "Z", "1"}, {"", " ", ""}, {" q ", "Q", "Q"}}) {
        Variant z("Z");
        lv.setMark(z);
        Variant v(f.wert);
        lv.setMark(v);
        EXPECT_EQ(lv.Mark(), Variant(f.gespeichert)) << f.wert;
        EXPECT_EQ(v, Variant(f.rueck)) << f.wert;
    }
    // The values follow one another on the same cursor, so a refused one shows the number kept
    // from before: 1000 and -1 leave 999, and "x" leaves 7.
    for (auto [wert, za] : std::initializer_list<std::pair<Variant, int16_t>>{
             {Variant(999.0), 999}, {Variant(1000.0), 999}, {Variant(-1.0), 999}, {Variant("7"), 7}, {Variant("x"), 7}}) {
        lv.setZA(wert);
        EXPECT_EQ(lv.ZA(), Variant(za));
    }
    // Here too a refused value keeps the one before it. Unlike the mark, this field is not
    // capitalised: "h" is refused and "H" is taken.
    for (auto [wert, hkz] : std::initializer_list<std::pair<const char*, const char*>>{
             {"E", "E"}, {"X", "E"}, {"h", "E"}, {"H", "H"}, {" ", " "}, {"Z", "Z"}}) {
        lv.setHKZ(Variant(wert));
        EXPECT_EQ(lv.HKZ(), Variant(hkz)) << wert;
    }
}

TEST_F(Cursor, DBPutOfABufferAnotherObjectMovedWritesNothing) {
    anlegen({"A", "B"});
    LV a, b;
    a.MoveFirst();
    b.MoveLast();  // the shared buffer now holds B
    // The text goes into the shared buffer, which holds B while a still counts itself on A.
    // Writing now would put B's data over A.
    a.setKTx("von A");
    const std::string vorher = bytes("P.PLV");
    meldungen_.clear();
    a.DBPut();
    EXPECT_EQ(berichte(), (Berichte{{99003, "LV:DBPut"}}));
    EXPECT_EQ(bytes("P.PLV"), vorher);
    // Once A's record is read again, its own DBPut goes through.
    a.MoveFirst();
    // The text has to be set again, because MoveFirst has read A's stored record over the buffer.
    a.setKTx("von A");
    a.DBPut();
    EXPECT_EQ(position(41).text(L::KTx).substr(0, 5), "von A");
    EXPECT_EQ(position(42).text(L::KTx), std::string(43, ' '));
}

TEST_F(Cursor, DBPutFollowsItsKeyWhenAnotherUserShiftedTheBill) {
    anlegen({"A", "B", "C"});
    LV lv;
    // C is in file record 43 at this point. The insert below moves it to 44 without the cursor
    // being told.
    lv.setKey("C");
    ASSERT_EQ(lv.Rec(), 3);
    // Another user inserts a record in front of all.
    int32_t vorne = 41;
    DB_InsertRec(AktPrjPfad() + ".PLV", vorne, 384);
    Record fremd = position(41);
    fremd.setText(L::PNr, "0");
    schreiben("P.PLV", 41, 384, fremd);
    lv.setKTx("neu");
    lv.DBPut();
    // DBPut looks for the record by its key and takes over the new number.
    EXPECT_EQ(lv.Rec(), 4);
    EXPECT_EQ(nummern(), (std::vector<std::string>{"0", "A", "B", "C"}));
    EXPECT_EQ(position(44).text(L::KTx).substr(0, 3), "neu");
    // Record 43 now holds B. A write to the old place would have landed there.
    EXPECT_EQ(position(43).text(L::KTx), std::string(43, ' '));

    // Then deletes it: the write finds no record with the key.
    int32_t c = 44;
    DB_DeleteRec(AktPrjPfad() + ".PLV", c);
    const std::string vorher = bytes("P.PLV");
    meldungen_.clear();
    lv.DBPut();
    EXPECT_EQ(berichte(), (Berichte{{99003, "LV:DBPut"}}));
    EXPECT_EQ(bytes("P.PLV"), vorher);
    // When the key is gone, the cursor gives up its record as well as refusing the write.
    EXPECT_EQ(lv.Rec(), 0);
}

TEST_F(Cursor, DeleteMovesOnAndReportsTheLastAndNoCurrent) {
    anlegen({"A", "B"});
    LV lv;
    lv.MoveFirst();
    lv.DBDelete();
    EXPECT_EQ(nummern(), (std::vector<std::string>{"B"}));
    // The next position moves into the deleted one's place and becomes current, so a second
    // DBDelete can follow without a move.
    EXPECT_EQ(lv.Key(), "B" + std::string(13, ' '));
    meldungen_.clear();
    lv.DBDelete();
    // The source is compared letter by letter, so "DBDelte" has to stay as DBDelete reports it.
    EXPECT_EQ(berichte(), (Berichte{{99013, "LV:DBDelte"}}));
    EXPECT_EQ(lv.Eof(), -1);
    EXPECT_EQ(lv.BOF(), -1);
    EXPECT_TRUE(nummern().empty());
    // Without a current record nothing is shifted, not even the header.
    anlegen({"C"});
    const std::string vorher = bytes("P.PLV");
    meldungen_.clear();
    LV neu;
    // A new cursor has no current record until it is moved, although the bill holds a position.
    neu.DBDelete();
    EXPECT_EQ(berichte(), (Berichte{{99003, "LV:DBDelte"}}));
    EXPECT_EQ(bytes("P.PLV"), vorher);
}

TEST_F(Cursor, InsertIntoAnUnsortedBillIsRefused) {
    // The sorted mark is taken away first; DBInsertKey checks it before it touches the file or the
    // key.
    sortiertSetzen(0);
    const std::string vorher = bytes("P.PLV");
    LV lv;
    std::string nr = "a";
    lv.DBInsertKey(nr);
    EXPECT_EQ(berichte(), (Berichte{{990071, "LV:DBInsertKey"}}));
    EXPECT_EQ(bytes("P.PLV"), vorher);
    EXPECT_EQ(lv.Rec(), 0);
    // On a refusal the caller's key stays as typed. A successful insert hands it back in capitals
    // and padded to 14 characters, as the next test shows.
    EXPECT_EQ(nr, "a");
}

// After an insert the cursor stands on the new position exactly as stored,
// with nothing left of the position it stood on before.
TEST_F(Cursor, AfterAnInsertTheCursorStandsOnTheNewPositionAsStored) {
    anlegen({"A", "C"});
    LV lv;
    lv.MoveFirst();
    // A gets second-language texts so that the insert has something to leave behind in the buffer
    // if it were not cleared.
    lv.setKTxt_ZweitSprache("Excavation");
    lv.setEH_ZweitSprache("m3");
    lv.DBPut();
    std::string nr = "b";
    lv.DBInsertKey(nr);
    EXPECT_EQ(nr, "B             ");
    // "B" sorts between A and C, so the new position is record 2 and C moves to 3.
    EXPECT_EQ(lv.Rec(), 2);
    EXPECT_EQ(lv.Anz(), 3);
    // The buffer is compared with the file byte by byte, which also covers fields that have no
    // getter call here.
    EXPECT_TRUE(LVSatz().bytes() == position(42).bytes());
    EXPECT_EQ(lv.KTxt_ZweitSprache(), "");
    EXPECT_EQ(lv.EH_ZweitSprache(), "");
    // Moving on reaches C, so the cursor's number and count fit the longer bill.
    lv.MoveNext();
    EXPECT_EQ(RTrim(lv.Key()), "C");
    EXPECT_TRUE(berichte().empty());
}

}  // namespace
}  // namespace bau::test
