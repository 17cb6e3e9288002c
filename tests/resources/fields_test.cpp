// The properties of the four resource classes: where each lands in the
// 220-byte record, and the rules of `ko`, `ExtPreisWartung`, `GerArt` and
// the date stamp.

#include "base/date_text.h"
#include "platform/utility/dates.h"
#include "tests/resources/resource_fixture.h"

namespace bau::test {
namespace {

using Fields = ResourceTest;

// Copies the value's bytes in the order memory holds them, so expected and stored bytes agree only
// where the host keeps numbers as the file does. On a little-endian machine i16(3) gives 03 00.
std::string le(const void* p, std::size_t n) { return std::string(static_cast<const char*>(p), n); }
std::string i16(int16_t v) { return le(&v, 2); }
std::string dbl(double v) { return le(&v, 8); }
std::string sgl(float v) { return le(&v, 4); }

// A place in the record, counted from 1, and the bytes expected there. The length of `bytes`
// decides how much is compared, so padding blanks and trailing NULs must be spelled out.
struct At {
    int pos;
    std::string bytes;
};

void expectBytes(const Record& r, const std::vector<At>& at) {
    for (const At& a : at) EXPECT_EQ(r.text(a.pos, int(a.bytes.size())), a.bytes) << "at " << a.pos;
}

// Values too long for their field are cut and short ones padded with blanks: the designation keeps
// 40 characters, from 58 on the next field begins. The five Integers from 110 end at 119, the four
// Doubles from 126 at 157. Record 2 is the first resource, since record 1 holds the file's last
// record number.
TEST_F(Fields, LabourRecordHoldsEveryPropertyAtItsPlace) {
    BML c;
    std::string nr = "L1";
    c.DBInsertKey(nr);
    c.setBez("Facharbeiter mit einer viel zu langen Bezeichnung");
    c.setEH("h");
    c.setDat("03.02.2025");
    c.setZu1(3);
    c.setZu2(-1);
    c.setZu3(99);
    c.setKoA(12);
    c.setWGr(999);
    c.setKoA1(10.5);
    c.setKoA2(1);
    c.setKoA3(2);
    c.setKoA4(-3);
    c.setProd(1);
    c.setUserID("meier");
    c.DBPut();
    const Record r = record(".BML", 2);
    expectBytes(r, {
                       {1, "LL1            "},
                       {18, "Facharbeiter mit einer viel zu langen Be"},
                       {58, "h   "},
                       {62, i16(int16_t(todayDayNumber()))},  // a user: stamped at the write
                       {64, "MEIER "},
                       {110, i16(3) + i16(-1) + i16(99) + i16(12) + i16(999)},
                       {120, "      "},
                       {126, dbl(10.5) + dbl(1) + dbl(2) + dbl(-3)},
                       {158, i16(1) + i16(0)},
                       {170, std::string(51, '\0')},
                   });
    c.MoveFirst();
    // The four parts add up to it: 10.5 + 1 + 2 - 3 = 10.5.
    EXPECT_EQ(c.ko(), 10.5);
    EXPECT_EQ(c.UserID(), "MEIER ");
    EXPECT_EQ(c.Bez().size(), 40u);
}

// Neighbouring fields are joined into one expected string, so a field of the wrong width shifts
// all that follow it. In the material record "Lieferant AG" is cut to 10 characters and
// "12345678X" to 8, then "A" is padded to 2. In the equipment record "XY" keeps only its X.
TEST_F(Fields, MaterialAndEquipmentRecordsHoldTheirOwnFields) {
    BMM m;
    std::string nr = "M1";
    m.DBInsertKey(nr);
    m.setLiPr(7.25);
    m.setRab(15);
    m.setFra(1.5);
    m.setMan(2.5);
    m.setLaZ(3.5);
    m.setVerl(4);
    m.setGew(1.25f);
    m.setVol(0.5f);
    m.setLief("Lieferant AG");
    m.setBSLNr("12345678X");
    m.setBSLVer("A");
    m.setBSLFak(0.75);
    m.setRGTNr("R1");
    m.DBPut();
    expectBytes(record(".BMM", 2), {
                                       {120, dbl(7.25) + i16(15) + dbl(1.5) + dbl(2.5) + dbl(3.5) + i16(4)},
                                       {156, sgl(1.25f) + sgl(0.5f) + "Lieferant 12345678A " + dbl(0.75)},
                                       {204, "R1  "},
                                       {208, std::string(13, '\0')},
                                   });

    BMG g;
    nr = "G1";
    g.DBInsertKey(nr);
    g.setBGLNr("1234.567");
    g.setNeuWe(1000);
    g.setAV(2);
    g.setRep(3);
    g.setAntr("D");
    g.setVerlA("XY");
    g.setGew(1);
    g.setVol(2);
    g.setMoLei(3);
    g.setVorhMg(4);
    g.setBDau(5);
    g.setSDau(6);
    g.setGerArt(Variant(int16_t(42)));
    g.setKoAL(7);
    g.setKoAM(8);
    g.DBPut();
    expectBytes(record(".BMG", 2), {
                                       {120, "1234.567    " + dbl(1000) + dbl(2) + dbl(3)},
                                       {156, " DX" + sgl(1) + sgl(2) + sgl(3) + dbl(4) + dbl(5) + dbl(6)},
                                       {203, "42" + i16(7) + i16(8) + std::string(12, '\0')},
                                   });
}

// Each part is scaled by value / sum: 50 over 10, 20, 30 and 40 gives the factor 0.5, hence 5, 10,
// 15, 20. With a sum of about zero there is no proportion to keep, so the first part takes the
// value and the others stay: 1, -1 with 3 becomes 3, -1.
TEST_F(Fields, CostLetSplitsOverThePartsInTheirProportions) {
    struct Case {
        std::array<double, 4> parts;
        Variant value;
        std::array<double, 4> expected;
    };
    const Case cases[] = {
        {{10, 20, 30, 40}, Variant(50.0), {5, 10, 15, 20}},
        {{0, 0, 0, 0}, Variant(50.0), {50, 0, 0, 0}},
        // A sum within 0.0005 of zero: the whole value goes to the first part.
        {{0.0002, 0.0002, 0, 0}, Variant(7.0), {7, 0.0002, 0, 0}},
        {{1, -1, 0, 0}, Variant(3.0), {3, -1, 0, 0}},
        {{1, 3, 0, 0}, Variant("8"), {2, 6, 0, 0}},
        {{1, 3, 0, 0}, Variant("keine Zahl"), {0, 0, 0, 0}},  // a text that is no number counts 0
    };
    BML c;
    for (const Case& k : cases) {
        // All four parts are set anew for each case, because the assignment to `ko` below
        // overwrites them.
        c.setKoA1(k.parts[0]);
        c.setKoA2(k.parts[1]);
        c.setKoA3(k.parts[2]);
        c.setKoA4(k.parts[3]);
        c.setko(k.value);
        EXPECT_DOUBLE_EQ(c.KoA1(), k.expected[0]);
        EXPECT_DOUBLE_EQ(c.KoA2(), k.expected[1]);
        EXPECT_DOUBLE_EQ(c.KoA3(), k.expected[2]);
        EXPECT_DOUBLE_EQ(c.KoA4(), k.expected[3]);
    }
}

// The flag is the bit 0x04 of the byte at 70, number five when the highest bit counts as 0. It
// reads back as -1 or 0, whatever was assigned. Null sets it, a default Variant clears it, and
// -0.5 sets it, so the value is not rounded to a whole number first.
TEST_F(Fields, PriceMaintenanceFlagIsBitFiveOfTheFlags) {
    struct Case {
        Variant value;
        int16_t expected;
    };
    const Case cases[] = {
        {Variant("x"), -1}, {Variant(""), 0},         {Variant(int16_t(1)), -1}, {Variant(int16_t(0)), 0},
        {Variant(true), -1}, {Variant(false), 0},     {Variant::null(), -1},     {Variant(), 0},
        {Variant(-0.5), -1},
    };
    BMM m;
    for (const Case& k : cases) {
        // One object serves all cases, so a 0 after a -1 also shows that the bit is cleared again.
        // Nothing is written here; the check reads the buffer.
        m.setExtPreisWartung(k.value);
        EXPECT_EQ(m.ExtPreisWartung(), Variant(k.expected));
        EXPECT_EQ(m.buffer().text(70, 1), std::string(1, k.expected ? '\x04' : '\0'));
    }
    // The other bits stay as they are.
    std::string nr = "M";
    m.DBInsertKey(nr);
    m.setExtPreisWartung(Variant("j"));
    m.DBPut();
    // The explicit length 4 is needed: without it the string would end at the first NUL and hold
    // one byte.
    EXPECT_EQ(record(".BMM", 2).text(70, 4), std::string("\x04\0\0\0", 4));
}

// The kind is kept as two characters of text at 203, left-aligned and padded with a blank, not as
// a binary Integer.
TEST_F(Fields, EquipmentKindIsANumberFromZeroToNinetyNine) {
    BMG g;
    std::string nr = "G";
    g.DBInsertKey(nr);
    EXPECT_EQ(g.GerArt(), Variant(0.0));  // blanks
    g.setGerArt(Variant(int16_t(7)));
    EXPECT_EQ(g.buffer().text(203, 2), "7 ");
    EXPECT_EQ(g.GerArt(), Variant(7.0));
    // The nearest values outside the range on either side. Each is reported and leaves the stored
    // 7 as it was.
    for (int16_t bad : {int16_t(100), int16_t(-1)}) {
        meldungen_.clear();
        g.setGerArt(Variant(bad));
        EXPECT_EQ(meldungen_, (std::vector<Meldung>{{9, "BMG:GerArt", "Index außerhalb des Bereiches"}}));
        EXPECT_EQ(g.GerArt(), Variant(7.0));
    }
    g.setGerArt(Variant(12.6));  // rounded as an Integer
    EXPECT_EQ(g.GerArt(), Variant(13.0));
    // A text that is no number raises an error here, whereas `ko` counts it as 0.
    EXPECT_NE(raisedError([&] { g.setGerArt(Variant("sieben")); }), 0);

    // A record of the older layout: two NULs read as kind 0.
    Record old = record(".BMG", 2);
    // The record is changed in the file behind the cursor, so MoveFirst has to load it before the
    // buffer shows the NULs.
    old.setText(203, 2, std::string(2, '\0'));
    old.setText(156, 1, "3");
    schreiben("P.BMG", 2, 220, old);
    g.MoveFirst();
    EXPECT_EQ(g.GerArt(), Variant(0.0));
}

// Labour and material take today's date only when the record names a user; equipment and the
// fourth kind take it on every write. The old date assigned before each write tells a stamp from a
// date left alone.
TEST_F(Fields, DateStampOnWrite) {
    const int16_t today = int16_t(todayDayNumber());
    const int16_t then = int16_t(util::EDate2Num("01.01.2001"));
    auto stamped = [&](ResourceCursor& c, const char* ext, bool blankUser) {
        std::string nr = "D";
        c.DBInsertKey(nr);
        c.setDat("01.01.2001");
        // The user is blanked in the file itself. MoveFirst then reloads the record and drops the
        // unsaved date, so the date is assigned a second time.
        if (blankUser) {
            Record r = record(ext, 2);
            r.setText(64, 6, "");
            schreiben(std::string("P") + ext, 2, 220, r);
            c.MoveFirst();
            c.setDat("01.01.2001");
        }
        c.DBPut();
        return record(ext, 2).int16(62);
    };
    BML l;
    BMM m;
    BMG g;
    BMA a;
    EXPECT_EQ(stamped(l, ".BML", true), then);  // no user: the date stays
    EXPECT_EQ(stamped(m, ".BMM", true), then);
    EXPECT_EQ(stamped(g, ".BMG", true), today);  // always
    EXPECT_EQ(stamped(a, ".BMA", true), today);
    // The same labour record as before, now with a user: the old date assigned here must give way
    // to today's.
    l.setDat("01.01.2001");
    l.setUserID("x");
    l.DBPut();
    EXPECT_EQ(record(".BML", 2).int16(62), today);
    EXPECT_EQ(l.Dat(), Dat_NumZuText(today));  // the buffer shows what was written
}

}  // namespace
}  // namespace bau::test
