#include "base/ini_file.h"

#include "tests/support/test_support.h"

#include <fstream>

namespace bau {
namespace {

class IniLesen : public test::ApartmentTest {
protected:
    void SetUp() override {
        ApartmentTest::SetUp();
        datei_ = dir_.folder() + "ADRKriterien.INI";
        std::ofstream(dir_.path() / "ADRKriterien.INI", std::ios::binary)
            << "; Kommentar\r\n"
               "[Allgemein]\r\n"
               "  Name =   Bau GmbH  \r\n"
               "Anzahl=12\r\n"
               "Leer=\r\n"
               "Kaputt=zwölf\r\n"
               "Komma=1,5\r\n"
               "Zitat=\"  mit Rand  \"\r\n"
               "Gross=70000\r\n"
               "Lang=" + std::string(300, 'x') + "\r\n"
               "[ kategorien ]\n"
               "K1=Lieferant\n"
               "[Allgemein]\n"
               "Spaeter=nie gelesen\n";
    }
    test::TempDir dir_;
    std::string datei_;
};

// Values as the profile routine gives them, then typed by the letter.
TEST_F(IniLesen, TableOfKeysDefaultsAndTypeLetters) {
    struct Fall {
        const char* sektion;
        const char* schluessel;
        const char* vorgabe;
        Variant typ;
        Variant erwartet;
    };
    const Fall faelle[] = {
        // Text: trimmed, names without regard to case or surrounding blanks.
        {"Allgemein", "Name", "", Variant::missing(), Variant("Bau GmbH")},
        {"ALLGEMEIN", "name", "", Variant(""), Variant("Bau GmbH")},
        {"Kategorien", "k1", "", Variant("X"), Variant("Lieferant")},
        {"Allgemein", "Zitat", "", Variant("i"), Variant("mit Rand")},  // letters compare exactly
        // Absent keys give the default.
        {"Allgemein", "Fehlt", "0", Variant("I"), Variant(int16_t{0})},
        {"Allgemein", "Fehlt", "  vorgabe  ", Variant::missing(), Variant("vorgabe")},
        {"Fehlt", "Name", "7", Variant("L"), Variant(int32_t{7})},
        {"Allgemein", "Spaeter", "-", Variant::missing(), Variant("-")},  // only the first section counts
        // The four letters, in the user's notation (de-AT decimal comma).
        {"Allgemein", "Anzahl", "", Variant("I"), Variant(int16_t{12})},
        {"Allgemein", "Anzahl", "", Variant("L"), Variant(int32_t{12})},
        {"Allgemein", "Komma", "", Variant("S"), Variant(1.5f)},
        {"Allgemein", "Komma", "", Variant("D"), Variant(1.5)},
        // Empty or damaged values under a number letter read as the default,
        // and as 0 when the default is no number either.
        {"Allgemein", "Fehlt", "", Variant("L"), Variant(int32_t{0})},
        {"Allgemein", "Leer", "3", Variant("I"), Variant(int16_t{3})},
        {"Allgemein", "Kaputt", "2,5", Variant("D"), Variant(2.5)},
        {"Allgemein", "Kaputt", "nix", Variant("S"), Variant(0.0f)},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(std::string(f.sektion) + "/" + f.schluessel + " " + f.typ.toString());
        Variant v = INI_GetValue(f.sektion, f.schluessel, f.vorgabe, datei_, f.typ);
        EXPECT_EQ(v.varType(), f.erwartet.varType());
        EXPECT_TRUE(v == f.erwartet) << v.toString();
    }
}

TEST_F(IniLesen, ValuesAreCutTo254AndOverflowStillRaises) {
    EXPECT_EQ(INI_GetValue("Allgemein", "Lang", "", datei_).toString(), std::string(254, 'x'));
    EXPECT_EQ(INI_GetValue("Allgemein", "Fehlt", std::string(300, 'd'), datei_).toString(), std::string(254, 'd'));
    EXPECT_EQ(test::raisedError([&] { INI_GetValue("Allgemein", "Gross", "", datei_, Variant("I")); }), 6);
}

TEST_F(IniLesen, MissingFileGivesTheDefaultAndNamesResolveLikeServerPaths) {
    EXPECT_EQ(INI_GetValue("A", "B", "da", dir_.folder() + "gibtsnicht.ini").toString(), "da");
    EXPECT_EQ(INI_GetValue("Allgemein", "Anzahl", "", dir_.folder() + "adrkriterien.ini", Variant("L")),
              Variant(int32_t{12}));
}

}  // namespace
}  // namespace bau
