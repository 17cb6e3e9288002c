// Second-language text chains, HKZ bits, the info table and the project's
// text sets in both forms.

#include "project/info_table.h"
#include "project/text_sets.h"
#include "records/chain_packers.h"
#include "tests/lv/lv_fixture.h"

namespace bau::test {
namespace {

// Drives the calls that store a position's texts as chains of blocks and reads the results back,
// both through the matching read mode and through the raw chain or record bytes. The first
// argument picks the direction: 2 writes, 1 reads. Chains are handed over by their head number,
// which travels in element 1 of a block list or in a variable of its own, and a head of 0 stands
// for no chain. Most read targets are filled with marker values first, so a test can tell a value
// that was read from one left alone.
class TextSets : public LVTest {
protected:
    const std::string key = "A1" + std::string(12, ' ');
    // The stored chain "Z" of a head, as one text.
    std::string zKette(int32_t kopf) {
        std::vector<int32_t> bloecke(1002, 0);
        bloecke[1] = kopf;
        std::string text;
        ProjektZustand& z = projektZustand();
        (void)DB_FolgeText(1, 103, "Z", key, z.PLTKan, z.PLTInd, bloecke, text, 32);
        return text;
    }
    // The texts are copies because the call takes them by modifiable reference in both directions.
    // The returned head is 0 when all three are blank.
    int32_t zSchreiben(std::string kurz, std::string einheit, std::string lang) {
        std::vector<int32_t> bloecke(1002, 0);
        ProjektZustand& z = projektZustand();
        (void)ZTextFelder(2, key, z.PLTKan, z.PLTInd, bloecke, kurz, einheit, lang);
        return bloecke[1];
    }
    std::array<std::string, 3> zLesen(int32_t kopf) {
        std::vector<int32_t> bloecke(1002, 0);
        bloecke[1] = kopf;
        std::array<std::string, 3> t{"alt1", "alt2", "alt3"};
        ProjektZustand& z = projektZustand();
        (void)ZTextFelder(1, key, z.PLTKan, z.PLTInd, bloecke, t[0], t[1], t[2]);
        return t;
    }
};

TEST_F(TextSets, SecondLanguageChainJoinsTheTextsWithBars) {
    const int32_t kopf = zSchreiben("a", "", "");
    // Both bars are stored even when the texts behind them are empty, so a reader can tell an
    // empty unit from a missing one.
    EXPECT_EQ(zKette(kopf), "a||");
    EXPECT_EQ(zLesen(kopf), (std::array<std::string, 3>{"a", "", ""}));
    EXPECT_EQ(zSchreiben(" ", "", "  "), 0);
    // A chain with one bar sets only the short text; none, or an empty
    // chain, sets nothing.
    auto gespeichert = [&](std::string text) {
        // Stores raw text past ZTextFelder, which would put in both bars itself.
        std::vector<int32_t> bloecke(1002, 0);
        ProjektZustand& z = projektZustand();
        (void)DB_FolgeText(2, 103, "Z", key, z.PLTKan, z.PLTInd, bloecke, text, 32);
        return bloecke[1];
    };
    EXPECT_EQ(zLesen(gespeichert("x|y")), (std::array<std::string, 3>{"x", "alt2", "alt3"}));
    EXPECT_EQ(zLesen(gespeichert("ohne Balken")), (std::array<std::string, 3>{"alt1", "alt2", "alt3"}));
    EXPECT_EQ(zLesen(0), (std::array<std::string, 3>{"alt1", "alt2", "alt3"}));
    // Only the first two bars separate, so the stored "k|m2|lang | mit Balken" still gives the
    // third text whole.
    EXPECT_EQ(zLesen(zSchreiben("k", "m2", "lang | mit Balken")),
              (std::array<std::string, 3>{"k", "m2", "lang | mit Balken"}));
}

TEST_F(TextSets, HkzCodesLiveInBits22And23) {
    struct Fall {
        int16_t code;
        unsigned char byte2;  // bits 22 and 23 are the two lowest of byte 2
    };
    // Bits count from the top of a byte, so bit 22 is 0x02 and bit 23 is 0x01: code 1 sets the
    // first, 3 the second, 2 both.
    for (const Fall& f : {Fall{0, 0x00}, Fall{1, 0x02}, Fall{2, 0x03}, Fall{3, 0x01}}) {
        // The two code bits start clear and the others set, so damage to a neighbouring bit shows
        // up.
        std::string bits("\xFF\xFF\xFC\xFF\xFF\xFF\xFF\xFF", 8);
        int16_t code = f.code;
        HKZBits(2, bits, code);
        EXPECT_EQ(static_cast<unsigned char>(bits[2]), 0xFC | f.byte2) << f.code;
        int16_t gelesen = -1;
        HKZBits(1, bits, gelesen);
        EXPECT_EQ(gelesen, f.code);
        // A code outside 0 to 3 changes nothing.
        int16_t vier = 4;
        const std::string vorher = bits;
        HKZBits(2, bits, vier);
        EXPECT_EQ(bits, vorher);
    }
}

TEST_F(TextSets, InfoTableKeepsRowsUpToTheLastFilledOne) {
    InfoTabelle tabelle;
    tabelle[0] = {"Bauleiter", "Ing. Maier"};
    tabelle[2] = {"Baubeginn", std::string(70, 'w')};
    std::vector<int32_t> bloecke(22, 0);
    PositionsInfoLesenSchreiben(2, bloecke, tabelle);
    ASSERT_GT(bloecke[1], 1);
    // Rows 0 to 2 take blocks 1 to 3. The empty row 1 gets a block too, or row 2 would come back
    // one place too early.
    EXPECT_GT(bloecke[3], 1);
    EXPECT_EQ(bloecke[4], 0);  // three chunks

    InfoTabelle gelesen;
    gelesen[5] = {"bleibt", "so"};
    // Only the head is given; the remaining blocks have to be found by following the chain.
    std::vector<int32_t> lesen{0, bloecke[1]};
    lesen.resize(22, 0);
    PositionsInfoLesenSchreiben(1, lesen, gelesen);
    EXPECT_EQ(gelesen[0], (InfoZeile{"Bauleiter", "Ing. Maier"}));
    EXPECT_EQ(gelesen[1], (InfoZeile{"", ""}));
    // 70 characters went in, 60 are kept.
    EXPECT_EQ(gelesen[2], (InfoZeile{"Baubeginn", std::string(60, 'w')}));
    EXPECT_EQ(gelesen[5], (InfoZeile{"bleibt", "so"}));

    // The block list sets the capacity: two rows here.
    std::vector<int32_t> klein(4, 0);
    tabelle[1] = {"zwei", ""};
    PositionsInfoLesenSchreiben(2, klein, tabelle);
    EXPECT_GT(klein[2], 1);
    // The fives are leftovers that the call must overwrite: an empty table has to give head 0.
    std::vector<int32_t> leer(22, 5);
    InfoTabelle nichts;
    PositionsInfoLesenSchreiben(2, leer, nichts);
    EXPECT_EQ(leer[1], 0);
}

TEST_F(TextSets, TextSetsAreStoredInBothFormsAndReadFromTheNewOne) {
    const Kanal plv = projektZustand().PLVKan;
    TextSatz texte{std::string(50, '1'), "zwei", "drei", "vier", "fünf", std::string(60, '6'), "777"};
    int32_t alt = 0, neu = 0;
    PositionsFelderLesenSchreiben(2, alt, neu, texte);
    ASSERT_GT(alt, 1);
    ASSERT_GT(neu, 1);
    LVKopfZaehler(2, "R", plv, alt, neu);
    // The two heads lie in different records: the old form's in record 2, the new form's in record
    // 4.
    EXPECT_EQ(feldLong(plv, 2, 384, Field{264, 4}), alt);
    EXPECT_EQ(feldLong(plv, 4, 384, Field{315, 4}), neu);

    int32_t a = 0, n = 0;
    LVKopfZaehler(1, "R", plv, a, n);
    EXPECT_EQ(std::pair(a, n), std::pair(alt, neu));
    TextSatz gelesen;
    PositionsFelderLesenSchreiben(1, a, n, gelesen);
    // The new form cuts text 1 at 40 characters, text 6 at 48 and text 7 at 2. Forty ones prove
    // the source, as the old form holds 30.
    EXPECT_EQ(gelesen, (TextSatz{std::string(40, '1'), "zwei", "drei", "vier", "fünf", std::string(48, '6'), "77"}));

    // Only the old form: texts 1 to 5 at 30 characters, 6 and 7 empty.
    int32_t keinNeuer = 0;
    PositionsFelderLesenSchreiben(1, a, keinNeuer, gelesen);
    // The target still held texts 6 and 7 from the read before, so the old form must clear them.
    EXPECT_EQ(gelesen, (TextSatz{std::string(30, '1'), "zwei", "drei", "vier", "fünf", "", ""}));
    // Writing again uses the blocks of the stored chains.
    texte[1] = "neu";
    int32_t alt2 = alt, neu2 = neu;
    PositionsFelderLesenSchreiben(2, alt2, neu2, texte);
    EXPECT_EQ(std::pair(alt2, neu2), std::pair(alt, neu));
    // Any other letter does nothing.
    int32_t x = 9, y = 9;
    LVKopfZaehler(1, "Q", plv, x, y);
    EXPECT_EQ(std::pair(x, y), std::pair(9, 9));
}

}  // namespace
}  // namespace bau::test
