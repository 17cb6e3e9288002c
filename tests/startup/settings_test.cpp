#include "base/host_form.h"
#include "base/numbers.h"
#include "base/settings_reader.h"
#include "base/startup.h"
#include "platform/codepage/codepage.h"
#include "platform/locale/locale.h"
#include "tests/startup/startup_fixture.h"
#include "tests/support/syncs_heard.h"
#include "tests/support/told_to_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace bau::test {
namespace {

class Settings : public StartupTest {
protected:
    void SetUp() override {
        StartupTest::SetUp();
        userHasKeys();
    }
    const Einstellungen& laden() {
        EXPECT_EQ(G_Init(10), -1);
        return einstellungen();
    }
};

TEST_F(Settings, DefaultsWhenNothingIsStored) {
    const Einstellungen& e = laden();
    EXPECT_EQ(e.glUsrPrjAnz, 4);
    EXPECT_EQ(e.glScreenFont, "MS Sans Serif");
    EXPECT_EQ(e.glPPFont, "Arial");
    EXPECT_EQ(e.glPPLTxtFont, "Arial");
    EXPECT_EQ(e.Laenderkennung, "AT");
    EXPECT_EQ(e.glHfE, static_cast<int32_t>(0x80000005u));
    EXPECT_EQ(e.glHfK, static_cast<int32_t>(0x80000005u));
    EXPECT_EQ(e.glVfgE, static_cast<int32_t>(0x80000008u));
    EXPECT_FALSE(e.glBeep);
    EXPECT_FALSE(e.MdiChildEscUnload);
    EXPECT_EQ(e.glAnpassen, 0);
    EXPECT_EQ(e.glTextbausteinePf, "/adr/Textbausteine");
    EXPECT_EQ(e.glInstallationsKennung, std::string(10, ' '));
    EXPECT_EQ(e.AnwenderFirma, "");
    EXPECT_EQ(e.glTab, "\t");
    EXPECT_EQ(e.glRegProgramm, regkeys::kRegProgramm);
}

// The kinds' rules, each row a stored text and what it reads as.
TEST_F(Settings, ReadingRules) {
    struct Fall {
        const char* name;
        const char* key;
        const char* gespeichert;
        double erwartet;
    };
    const Fall faelle[] = {
        {"glBeep", kCommon, "True", 0},
        {"glInsert", kCommon, "-1", 1},
        {"glSelect", kCommon, "1", 1},
        {"glFillChars", kCommon, "0", 0},
        {"glDrPrj", kCommon, "0.5", -1},  // number rule: anything but 0 is on (-1 when no whole number)
        {"glDrPrj", kCommon, "1", 1},     // print flags keep the stored number
        {"glDrDat", kCommon, "1E999", 0},  // too large for a number: damaged, off
        {"glUsrPrjAnz", kProgramm, "7", 7},
        {"glUsrPrjAnz", kProgramm, "x", 0},
        {"glUsrPrjAnz", kProgramm, "2.5", 2},      // rounded halves to even
        {"glUsrPrjAnz", kProgramm, "99999", 0},    // out of range reads as no number
        {"InputOverwritePasteMode", kCommon, " 3 Zeilen", 3},
        {"glHfE", kCommon, "&HFF", 255},
        {"glHfE", kCommon, "&H80000005", -2147483643},  // eight hex digits are a Long
        {"glAnpassen", kCommon, "1,5", 1.5},  // the user's notation (de-AT)
        {"glAnpassen", kCommon, "-1", -1},
        {"glAnpassen", kCommon, "gross", 0},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(std::string(f.name) + " = " + f.gespeichert);
        user(f.key, f.name, f.gespeichert);
        const Einstellungen& e = laden();
        const std::string n = f.name;
        double gelesen = n == "glBeep"                    ? e.glBeep
                         : n == "glInsert"                ? e.glInsert
                         : n == "glSelect"                ? e.glSelect
                         : n == "glFillChars"             ? e.glFillChars
                         : n == "glDrPrj"                 ? e.glDrPrj
                         : n == "glDrDat"                 ? e.glDrDat
                         : n == "glUsrPrjAnz"             ? e.glUsrPrjAnz
                         : n == "InputOverwritePasteMode" ? e.InputOverwritePasteMode
                         : n == "glHfE"                   ? e.glHfE
                                                          : e.glAnpassen;
        EXPECT_EQ(gelesen, f.erwartet);
    }
}

TEST_F(Settings, TextsAsStoredExceptUserCodeAndBuildSettings) {
    user(kCommon, "glUsr", "  AB  ");
    user(kProgramm, "glUsrPrj(3)", "/prj/Dach/");
    user(kProgramm, "L\xE4nderkennung", "DE");
    user(kProgramm, "glExePf", "/prog/");
    user(kCommon, "AnwenderFirma", " Bau " + std::string(50, 'G'));
    user(kCommon, "glInstallationsKennung", "K1");
    user(kCommon, "glScreenFont", "Tahoma");
    const Einstellungen& e = laden();
    EXPECT_EQ(MDIMain().StatusBarUI.FontName, "Tahoma");
    EXPECT_EQ(e.glUsr, "AB");
    EXPECT_EQ(e.glUsrPrj[3], "/prj/Dach/");
    EXPECT_EQ(e.glUsrPrj[4], "");
    EXPECT_EQ(e.Laenderkennung, "DE");
    EXPECT_EQ(e.glADDInsPf, "/prog/Add-Ins/");
    EXPECT_EQ(e.AnwenderFirma, "Bau " + std::string(36, 'G'));
    EXPECT_EQ(e.glInstallationsKennung, "K1        ");
}

TEST_F(Settings, TempFolderFollowsHomeAndIsCreated) {
    const std::string home = home_.folder() + "Heim/";
    std::filesystem::create_directory(home_.path() / "Heim");
    machine(kCommon, "glUsrHom", home);
    const Einstellungen& e = laden();
    EXPECT_EQ(e.glUsrHom, home);
    EXPECT_EQ(e.glTmpPf, home + "Temp/");
    EXPECT_TRUE(std::filesystem::is_directory(home + "Temp"));

    // A stored temp folder wins; one that already holds a file is left alone.
    const std::string eigen = home_.folder() + "Eigen/";
    std::filesystem::create_directory(eigen);
    std::ofstream(eigen + "datei.tmp") << "x";
    user(kCommon, "glTmpPf", eigen);
    EXPECT_EQ(laden().glTmpPf, eigen);
}

// The temp folder is the server's own scratch, made anew where a power cut
// took it: its making syncs nothing.
TEST_F(Settings, TempFolderIsMadeWithoutASync) {
    TempDir ablage;  // apart from the home folder, whose settings keep their syncs
    user(kCommon, "glTmpPf", ablage.folder() + "Tmp/");
    SyncsHeard heard;
    laden();
    EXPECT_TRUE(std::filesystem::is_directory(ablage.path() / "Tmp"));
    std::string dort;
    for (const auto& f : heard.folders())
        if (f.starts_with(ablage.path().string())) dort += f + "; ";
    for (const auto& f : heard.files())
        if (f.starts_with(ablage.path().string())) dort += f + "; ";
    EXPECT_EQ(dort, "");
}

// The folder is a server path: either separator, names in any letter case.
TEST_F(Settings, TempFolderIsMadeAsTheFileLayerReadsItsPath) {
    std::filesystem::create_directory(home_.path() / "Heim");
    user(kCommon, "glTmpPf", home_.folder() + "heim\\Tmp\\");
    laden();
    EXPECT_TRUE(std::filesystem::is_directory(home_.path() / "Heim" / "Tmp"));
    EXPECT_FALSE(std::filesystem::exists(home_.path() / "heim"));
}

TEST_F(Settings, RelativeFoldersAreTakenFromTheHomeFolder) {
    // Not from wherever the process happens to run; an empty glUsrHom gives
    // the relative temp folder "Temp/".
    TempDir anderswo;
    user(kProgramm, "glPrjPf", "Projekte/");
    user(kProgramm, "glExePf", "/prog/");
    const auto vorher = std::filesystem::current_path();
    std::filesystem::current_path(anderswo.path());
    const Einstellungen& e = laden();
    std::filesystem::current_path(vorher);
    const std::string heim = home_.path().string() + "/";
    EXPECT_EQ(e.glTmpPf, heim + "Temp/");
    EXPECT_EQ(e.glPrjPf, heim + "Projekte/");
    EXPECT_EQ(e.glExePf, "/prog/");
    EXPECT_TRUE(std::filesystem::is_directory(home_.path() / "Temp"));
    EXPECT_FALSE(std::filesystem::exists(anderswo.path() / "Temp"));
}

// A folder expanded from a variable that Windows-1252 cannot spell is not
// made in its "?" form, another folder: the setting takes its default, and
// the error log says so once, not at every start-up.
TEST_F(Settings, AnExpandedFolderWindows1252CannotSpellTakesItsDefaultAndIsToldOnce) {
    TempDir t;
    std::filesystem::create_directory(t.path() / "d?");
    setenv("BAU_ABLAGE", (t.path().string() + "/d\xC5\x82").c_str(), 1);
    registry_->put(reg::HKEY_CURRENT_USER, kCommon, "glTmpPf", reg::REG_EXPAND_SZ,
                   reg::textData("%BAU_ABLAGE%/Tmp/"));
    laden();
    EXPECT_EQ(laden().glTmpPf, home_.folder() + "Temp/");
    unsetenv("BAU_ABLAGE");
    EXPECT_TRUE(std::filesystem::is_empty(t.path() / "d?"));
    // In the home folder: the scripted server's folder is not there.
    EXPECT_EQ(toldToLog(home_.path() / "libbauserver.LOG", "glTmpPf"),
              std::vector<std::string>{"Fehler: 64; Modul: glTmpPf; Beschreibung: BAU_ABLAGE nennt einen Pfad, den "
                                       "Windows-1252 nicht schreiben kann: nach \"" +
                                       t.path().string() + "/d\" kommt U+0142; der Wert wird nicht verwendet"});
}

// glUsrHom comes from the user's key only on a terminal server whose
// machine key says so.
TEST_F(Settings, UserHomeFlagChoosesTheHive) {
    struct Fall {
        const char* flag;
        bool terminalServer;
        const char* erwartet;
    };
    const Fall faelle[] = {
        {"1", true, "/benutzer/"},
        {"1", false, "/maschine/"},
        {"0", true, "/maschine/"},
        {"", true, "/maschine/"},
    };
    machine(kCommon, "glUsrHom", "/maschine/");
    user(kCommon, "glUsrHom", "/benutzer/");
    for (const Fall& f : faelle) {
        SCOPED_TRACE(std::string("flag ") + f.flag + (f.terminalServer ? " TS" : ""));
        machine(kCommon, "UserHomeFlag", f.flag);
        system_->terminalServices = f.terminalServer;
        IsTerminalserver();
        EXPECT_EQ(laden().glUsrHom, f.erwartet);
    }
}

TEST_F(Settings, SeparatorsFromTheLocale) {
    LocaleProfile l;
    l.thousandsSep = ' ';
    l.decimalSep = '.';
    l.dateSep = '\0';
    setCurrentLocale(l);
    const Einstellungen& e = laden();
    EXPECT_EQ(e.glTausenderTrenner, ".");  // the blank is trimmed away
    EXPECT_EQ(e.glDezimalTrenner, ".");
    EXPECT_EQ(e.glDatumTrenner, ".");
}

TEST_F(Settings, RegionalSettingsOfTheUserReplaceTheLocale) {
    user(kInternationalKey, "sDecimal", ".");
    user(kInternationalKey, "sThousand", "'");
    user(kInternationalKey, "sDate", "");  // empty: the field stays
    user(kInternationalKey, "sShortDate", "yyyy-MM-dd");
    const Einstellungen& e = laden();
    EXPECT_EQ(e.glDezimalTrenner, ".");
    EXPECT_EQ(e.glTausenderTrenner, "'");
    EXPECT_EQ(e.glDatumTrenner, ".");
    EXPECT_EQ(currentLocale().shortDate, "yyyy-MM-dd");
    EXPECT_EQ(CStr(1.5), "1.5");
}

}  // namespace
}  // namespace bau::test
