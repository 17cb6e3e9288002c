// Additional order fields: the "F" chain in the text store, the parse of an
// exchange record, the machine switch.

#include "base/registry_layer.h"
#include "base/settings.h"
#include "project/order_fields.h"
#include "tests/project/project_fixture.h"

namespace bau::test {
namespace {

// Checks how the two additional order numbers travel between an LVZusFelderCls object and the open
// project's text file, how they are cut out of an exchange record, and how a registry value
// switches the feature. The storage tests write through one object and read through another,
// passing on the head number that the write returned. The project opened in SetUp supplies the
// channel and the index that both helpers take from the shared project state.
class OrderFields : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        (void)neuesProjektOeffnen("F");
    }
    Variant schreiben(LVZusFelderCls& z) {
        return z.WriteLVZuatzFelder(kOwner, projektZustand().PLTKan, projektZustand().PLTInd);
    }
    void lesen(LVZusFelderCls& z, int32_t kopf) {
        z.ReadLVZuatzFelder(kopf, kOwner, projektZustand().PLTKan, projektZustand().PLTInd);
    }
    const std::string kOwner = "01.02.0003    ";
};

TEST_F(OrderFields, StoredAsSixtyCharactersWithNulFillAndReadBack) {
    LVZusFelderCls z;
    z.setAuftragsNummer("  A-4711   ");
    z.setBestellNummer(std::string(35, 'B'));
    const Variant kopf = schreiben(z);
    ASSERT_EQ(kopf.type(), VarType::Long);
    // Two fields of 30 characters and 43 NULs: "  A-4711" keeps its leading blanks and is filled
    // with 22 more, while the 35 B are cut to 30.
    const std::string gespeichert = "  A-4711" + std::string(22, ' ') + std::string(30, 'B') + std::string(43, '\0');
    EXPECT_NE(bytes("F.PLT").find(gespeichert), std::string::npos);

    LVZusFelderCls neu;
    lesen(neu, kopf.toLong());
    // Trailing blanks are dropped when reading, leading ones stay part of the number.
    EXPECT_EQ(neu.AuftragsNummer(), "  A-4711");
    EXPECT_EQ(neu.BestellNummer(), std::string(30, 'B'));
}

TEST_F(OrderFields, ReadThenWriteRewritesInPlaceASecondWriteAppends) {
    LVZusFelderCls z;
    z.setAuftragsNummer("1");
    const int32_t erster = schreiben(z).toLong();
    // Reading ties the object to the stored chain, so the next write goes to the same head. That
    // holds for one write: the second one below, without a read between, gets a new and higher
    // head.
    lesen(z, erster);
    z.setBestellNummer("2");
    EXPECT_EQ(schreiben(z).toLong(), erster);
    const int32_t dritter = schreiben(z).toLong();
    EXPECT_GT(dritter, erster);
    LVZusFelderCls neu;
    lesen(neu, dritter);
    EXPECT_EQ(neu.AuftragsNummer() + "|" + neu.BestellNummer(), "1|2");
}

TEST_F(OrderFields, BlankNumbersWriteNothing) {
    LVZusFelderCls z;
    z.setAuftragsNummer("   ");
    const int32_t vorher = projektZustand().PLTInd;
    const Variant kopf = schreiben(z);
    // An Integer 0 instead of a Long head marks that nothing was stored, and the file's index has
    // not moved.
    EXPECT_EQ(kopf.type(), VarType::Integer);
    EXPECT_EQ(kopf.toLong(), 0);
    EXPECT_EQ(projektZustand().PLTInd, vorher);
}

TEST(OrderFieldsParse, BothMethodsAtTheirOffsets) {
    struct Fall {
        std::string satz, bestell, auftrag;
    };
    // In the first row the colon after "Bestellung" is skipped and eleven digits are taken, so
    // "789" is left over. For the order number the colon and the blank are both passed before the
    // twelve digits, and "Z" is left over.
    const Fall faelle[] = {
        // One character behind the word is skipped, then 11 or 12 are taken.
        {"xxBestellung:45000123456789 CO-Auftrag: 700012345678Z", "45000123456", "700012345678"},
        // The record ends earlier: fewer characters.
        {"Bestellung 123", "123", ""},
        {"Bestellung", "", ""},
        // Exact, case-sensitive search.
        {"bestellung 45000123456 co-auftrag: 700012345678", "", ""},
        {"", "", ""},
        // The first occurrence counts.
        {"Bestellung 11111111111 Bestellung 22222222222", "11111111111", ""},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.satz);
        EXPECT_EQ(LVZusFelderCls::ParseReVUBestellnummer(f.satz), f.bestell);
        EXPECT_EQ(LVZusFelderCls::ParseReVUAuftragsnummer(f.satz), f.auftrag);
    }
}

TEST_F(OrderFields, MachineSwitch) {
    struct Fall {
        Variant wert;
        bool an;
    };
    const Fall faelle[] = {
        {Variant(), false},  // missing
        {Variant(std::string("0")), false},
        {Variant(std::string("1")), true},
        {Variant(std::string("-1")), true},
        {Variant(std::string("abc")), false},  // no number: off
        {Variant(Long(0)), false},
        {Variant(Long(7)), true},
    };
    // The key name comes from the settings; it must not be empty, or the values below would be
    // written to the wrong place.
    const std::string& key = einstellungen().glRegProgramm;
    ASSERT_FALSE(key.empty());
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.wert.toString());
        Reg_SetValue(reg::HKEY_LOCAL_MACHINE, key, "ZODFeatures", f.wert);
        // A new object per row, so no earlier answer can be carried over. Numbers other than 0
        // switch on, negative ones too.
        EXPECT_EQ(LVZusFelderCls().ReVUReg(), f.an);
    }
    // The user's key does not count.
    Reg_SetValue(reg::HKEY_LOCAL_MACHINE, key, "ZODFeatures", Variant());
    // The machine's value is set to missing first; otherwise the 7 of the last row would still
    // switch the feature on.
    Reg_SetValue(reg::HKEY_CURRENT_USER, key, "ZODFeatures", Variant(std::string("1")));
    EXPECT_FALSE(LVZusFelderCls().ReVUReg());
}

}  // namespace
}  // namespace bau::test
