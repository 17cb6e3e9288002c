/*
 * Drives the functions that prepare a print and compares what they produce with literals: the
 * footer stamp, the calls recorded by the print object, the version text and the entries of the
 * settings bag. The tests work through shared state: the fixture fills the settings before each
 * test, the test then changes only the flags or project fields it is about and calls the function,
 * which reads them from there. Values set in the fixture therefore reappear in the expectations
 * and must be changed in both places.
 */
#include "base/print_setup.h"

#include "base/date_value.h"
#include "base/format.h"
#include "base/project_basics.h"
#include "base/settings.h"
#include "platform/system/version.h"
#include "tests/support/test_support.h"

namespace bau {
namespace {

class Druckeinrichtung : public test::ApartmentTest {
protected:
    void SetUp() override {
        ApartmentTest::SetUp();
        Einstellungen& e = einstellungen();
        e.glUsr = "MK";
        e.glAppTitel = "Tevo Orbitex";
        // The blank at the end is deliberate: the print object must receive "INST-0042 "
        // untrimmed.
        e.glInstallationsKennung = "INST-0042 ";
        e.glPPFont = "Tahoma";
        e.glPPBund = 1;
        e.glPPWaZeFile = "/prog/entwurf.bmp";
        e.glDruDokPf = "/dok/";
        e.glArchPf = "/archiv/";
    }
    // The stamp, built again when the minute turned while it was made.
    template <class Expected>
    void expectStamp(Expected erwartet) {
        // The expectation is a function of the time, so it can be worked out on both sides of the
        // call. A stamp that fits neither the earlier nor the later time fails.
        std::string vorher = erwartet(Now());
        std::string stempel = PP_FussStempel();
        if (stempel != vorher) {
            EXPECT_EQ(stempel, erwartet(Now()));
        }
    }
};

TEST_F(Druckeinrichtung, FooterStampOverTheThreeFlags) {
    struct Fall {
        int16_t uid, dat, zeit;
        const char* muster;  // U user, D date, Z time
    };
    // The eight rows are all the on/off combinations. Some flags are 1 instead of -1, because any
    // non-zero value switches a part on here. " / " follows the user, " - " stands between date
    // and time.
    const Fall faelle[] = {
        {0, 0, 0, ""},        {0, 0, -1, "Z"},        {0, -1, 0, "D"},        {0, -1, -1, "D - Z"},
        {-1, 0, 0, "U"},      {-1, 0, 1, "U / Z"},    {-1, 1, 0, "U / D"},    {-1, -1, -1, "U / D - Z"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.muster);
        Einstellungen& e = einstellungen();
        e.glDrUID = f.uid;
        e.glDrDat = f.dat;
        e.glDrZeit = f.zeit;
        expectStamp([&](double jetzt) {
            std::string s;
            // Letters are replaced and all other characters copied, so "U / Z" at 09:05 becomes
            // "MK / 09:05".
            for (const char* p = f.muster; *p; ++p)
                s += *p == 'U' ? std::string("MK")
                     : *p == 'D' ? FormatDate(jetzt, "dd.mm.yyyy")
                     : *p == 'Z' ? Format(jetzt, "Short Time")
                                 : std::string(1, *p);
            return s;
        });
    }
    // The time in the user's short time pattern: hours and minutes.
    einstellungen().glDrZeit = -1;
    // With user and date off the time stands alone, and a colon at index 2 of five characters
    // means a two-digit hour, as in "09:05".
    einstellungen().glDrUID = einstellungen().glDrDat = 0;
    EXPECT_EQ(PP_FussStempel().size(), 5u);
    EXPECT_EQ(PP_FussStempel()[2], ':');
}

TEST_F(Druckeinrichtung, SixValuesInOrderAndTheProjectOnlyForMinusOne) {
    projektBasis().AktPrjPfad = "/srv/bau/ANGEBOT";
    projektBasis().PrjOrdner = "/srv/bau/";
    projektBasis().PrjDateiName = "ANGEBOT";
    // Unlike the footer flags, 1 does not count as set here: only -1 passes the project path, the
    // other two pass an empty text.
    for (int16_t drPrj : {-1, 1, 0}) {
        SCOPED_TRACE(drPrj);
        einstellungen().glDrPrj = drPrj;
        // A new object for each value starts with an empty log, so the six lines can be compared
        // as a whole.
        Paginor_4 druck;
        PP_Einrichten(druck, 1);
        const std::vector<std::string> erwartet = {
            "SetJobValue(1)",
            drPrj == -1 ? "SetProjectText(\"/srv/bau/ANGEBOT\")" : "SetProjectText(\"\")",
            "SetFooterStamp(\"\")",
            "SetProgramName(\"Tevo Orbitex\")",
            "SetVersion(\"" + printVersionText(version::kMajor, version::kMinor) + "\")",
            "SetInstallationId(\"INST-0042 \")",
        };
        EXPECT_EQ(druck.log().lines(), erwartet);
    }
}

TEST_F(Druckeinrichtung, VersionHasTwoDigitMinor) {
    EXPECT_EQ(printVersionText(2, 7), "2.07");
    EXPECT_EQ(printVersionText(3, 12), "3.12");
    EXPECT_EQ(printVersionText(1, 5), "1.05");
}

TEST_F(Druckeinrichtung, SettingsBagHasItsSevenEntriesInOrder) {
    auto bag = PP_DruckEinstellungen(0);
    const std::vector<std::pair<std::string, BagValue>> erwartet = {
        {"StdDruckFont", std::string("Tahoma")},
        {"CenterPrinting", int16_t{1}},
        {"WaterMarkPicture", std::string("/prog/entwurf.bmp")},
        {"PrintWaterMark", false},
        {"ExportPath", std::string("/dok/")},
        {"EnableHelp", true},
        {"ArchivPath", std::string("/archiv/")},  // no project opened yet
    };
    EXPECT_EQ(bag->entries(), erwartet);
    // The argument decides the watermark: 0 above gives false, -1 gives true.
    EXPECT_EQ(PP_DruckEinstellungen(-1)->ReadProperty("PrintWaterMark"), std::optional<BagValue>(true));

    // After a project was opened, its documents folder is the archive.
    projektBasis().AktPrjPfad = "/srv/bau/ANGEBOT";
    projektBasis().PrjOrdner = "/srv/bau/";
    projektBasis().PrjDateiName = "ANGEBOT";
    EXPECT_EQ(PP_DruckEinstellungen(0)->ReadProperty("ArchivPath"),
              std::optional<BagValue>(std::string("/srv/bau/ANGEBOT.qvdocs")));
    // The file name the project open set decides.
    projektBasis().PrjDateiName.clear();
    // The path and folder are still set at this point, yet the archive falls back to glArchPf.
    EXPECT_EQ(PP_DruckEinstellungen(0)->ReadProperty("ArchivPath"), std::optional<BagValue>(std::string("/archiv/")));
}

TEST_F(Druckeinrichtung, SettingsGoToThePrintObject) {
    Paginor_4 druck;
    PP_EinstellungenAnwenden(druck, -1);
    EXPECT_EQ(druck.settings().entries(), PP_DruckEinstellungen(-1)->entries());
    // The whole bag is handed over in one recorded call, not entry by entry.
    EXPECT_EQ(druck.log().lines().size(), 1u);
}

// A broken print preview reaches the caller.
TEST_F(Druckeinrichtung, PreviewFailurePassesToTheCaller) {
    Paginor_4 druck;
    // The failure lies inside the six calls of PP_Einrichten, so the error has to leave it in
    // mid-sequence with its number unchanged.
    druck.log().failAtCall(3, err::kPrinterError, "gestört");
    EXPECT_EQ(test::raisedError([&] { PP_Einrichten(druck, 1); }), err::kPrinterError);
}

}  // namespace
}  // namespace bau
