/*
 * Runs ServerStart, G_Init and G_InitSprache against a registry twin, a scripted machine and a
 * recording dialog host, then checks the settings, the hives and the message boxes they leave. A
 * test lays out the machine's and the user's keys first, since start-up reads them while it runs.
 * Whether a key is copied from machine to user hinges on a marker value in it: glAdrPf for the
 * common key, glPrjPf for the program key. Two tests put the file registry beneath the twin, so
 * that hive files and a second process can take part.
 */
#include "base/registry_layer.h"
#include "base/startup.h"
#include "platform/dialog/scripted_dialog_host.h"
#include "platform/registry/store_registry.h"
#include "platform/textservice/textdienst.h"
#include "tests/startup/startup_fixture.h"
#include "tests/support/forked.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>

namespace bau::test {
namespace {

using reg::HKEY_CURRENT_USER;
using reg::HKEY_LOCAL_MACHINE;
using Op = reg::RegistryTwin::Op;

class StartUp : public StartupTest {
protected:
    void SetUp() override {
        StartupTest::SetUp();
        dialogs_ = std::make_shared<ScriptedDialogHost>();
        setDialogHost(dialogs_);
    }
    // The boxes shown so far as "title | text | style".
    std::vector<std::string> boxes() const {
        std::vector<std::string> out;
        for (const auto& b : dialogs_->messageBoxes())
            out.push_back(b.title + " | " + b.text + " | " + std::to_string(b.style));
        return out;
    }
    std::shared_ptr<ScriptedDialogHost> dialogs_;
    // Writes to the user's hive, as the twin recorded them.
    std::vector<std::string> userWrites() const {
        std::vector<std::string> out;
        // Failed writes are left out, and the name alone is kept, without the key it was written
        // to.
        for (const auto& c : registry_->calls())
            if (c.op == Op::SetValue && c.result == 0 && c.key.starts_with("HKEY_CURRENT_USER"))
                out.push_back(c.name);
        return out;
    }
};

// A fresh machine with the registry in files: the first start-up of a user
// copies both keys from the machine, the second copies nothing.
TEST_F(StartUp, FirstStartCopiesTheMachineKeysSecondCopiesNothing) {
    registry_ = std::make_shared<reg::RegistryTwin>(reg::makeFileRegistry());
    setRegistry(registry_);
    system_->user = "huber";

    ServerStart();
    const Einstellungen& e = einstellungen();
    const std::string home = home_.folder();
    EXPECT_EQ(userText(kCommon, "glAdrPf"), home + "Adressen/");
    EXPECT_EQ(userText(kProgramm, "glPrjPf"), home + "Projekte/");
    EXPECT_EQ(e.glAdrPf, home + "Adressen/");
    EXPECT_EQ(e.glPrjPf, home + "Projekte/");
    EXPECT_EQ(e.glUsr, "HUBER");
    EXPECT_EQ(e.glUsrHom, home);
    EXPECT_EQ(e.glTmpPf, home + "Temp/");
    EXPECT_TRUE(std::filesystem::is_directory(home + "Temp"));
    EXPECT_EQ(e.glAppTitel, "Tevo Orbitex");
    EXPECT_EQ(e.glProduktCode, "QV4_4");
    EXPECT_EQ(e.glSprache, "Austria");
    const auto erste = userWrites();
    EXPECT_NE(std::find(erste.begin(), erste.end(), "glExePf"), erste.end());
    EXPECT_NE(std::find(erste.begin(), erste.end(), "glUsr"), erste.end());

    // Drops the first start's calls, so that the list below holds the second's alone.
    registry_->clearCalls();
    ServerStart();
    EXPECT_EQ(userWrites(), std::vector<std::string>{});
    EXPECT_EQ(e.glAdrPf, home + "Adressen/");
}

// Every object creation runs start-up: with the settings unchanged it
// writes no hive, yet a setting another process changed meanwhile is read
// by the very next start-up.
TEST_F(StartUp, AStartUpWithUnchangedSettingsWritesNoHiveAndSeesAnotherProcesssChange) {
    registry_ = std::make_shared<reg::RegistryTwin>(reg::makeFileRegistry());
    setRegistry(registry_);
    ServerStart();
    const std::string home = home_.path().string();
    // Inode and modification time together mark a hive's state: a file replaced by a rename gets
    // another inode, one written in place a new time.
    auto versions = [&] {
        std::string out;
        for (const char* hive : {"HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE"}) {
            struct stat st {};
            EXPECT_EQ(::stat((home + "/" + hive + ".reg").c_str(), &st), 0);
            out += std::to_string(st.st_ino) + "/" + std::to_string(st.st_mtim.tv_sec) + "." +
                   std::to_string(st.st_mtim.tv_nsec) + " ";
        }
        return out;
    };
    const std::string before = versions();
    ServerStart();
    EXPECT_EQ(G_Init(10), -1);
    EXPECT_EQ(versions(), before);

    // The child writes from its own process, so this one can learn of the value only through the
    // hive file. The second round shows that a change is noticed again after one has already been
    // read.
    for (const char* prj : {"/anders/", "/wieder/"}) {
        ASSERT_EQ(runForked([prj] {
                      Reg_SetValue(HKEY_CURRENT_USER, kProgramm, "glPrjPf", Variant(std::string(prj)));
                      return 0;
                  }),
                  0);
        ServerStart();
        EXPECT_EQ(einstellungen().glPrjPf, prj);
    }
}

// A marker decides for its whole key. The empty glAdrPf lets the machine's common key replace the
// user's, other values included, so EIGEN gives way to MASCH; the filled /u/prj/ protects the
// program key, so /u/stm/ outlives /m/stm/.
TEST_F(StartUp, AnEmptyMarkerCopiesItsKeyAgain) {
    machine(kCommon, "glAdrPf", "/m/adr/");
    machine(kCommon, "glUsr", "MASCH");
    machine(kProgramm, "glPrjPf", "/m/prj/");
    machine(kProgramm, "glStmPf", "/m/stm/");
    user(kCommon, "glUsr", "EIGEN");
    user(kCommon, "glAdrPf", "");
    user(kProgramm, "glPrjPf", "/u/prj/");
    user(kProgramm, "glStmPf", "/u/stm/");

    ASSERT_EQ(G_Init(10), -1);
    const Einstellungen& e = einstellungen();
    EXPECT_EQ(e.glAdrPf, "/m/adr/");
    EXPECT_EQ(e.glUsr, "MASCH");     // overwritten by the copy
    EXPECT_EQ(e.glStmPf, "/u/stm/");  // the program key was not copied
}

// A language that counts as empty becomes Austria, in the text service and in the user's key
// alike. The print language is trimmed for that test only and used as stored: one blank gives
// Austria, while "  Deutschland" keeps its two leading blanks. A blank interface language stays a
// blank.
TEST_F(StartUp, LanguagesAreWrittenBackWhenEmpty) {
    userHasKeys();
    auto texte = std::make_shared<TableTextService>();
    setTextdienst(texte);
    struct Fall {
        const char* ui;
        const char* druck;
        const char* uiDanach;
        const char* druckDanach;
    };
    const Fall faelle[] = {
        {nullptr, nullptr, "Austria", "Austria"},
        {"", " ", "Austria", "Austria"},
        {"Russland", "  Deutschland", "Russland", "  Deutschland"},
        {" ", "x", " ", "x"},  // only the print language is trimmed
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(std::string(f.ui ? f.ui : "<fehlt>") + "/" + (f.druck ? f.druck : "<fehlt>"));
        // The row before left its languages in the user's key; an empty Variant clears them, so
        // that nullptr can stand for no text of its own.
        Reg_SetValue(HKEY_CURRENT_USER, kProgramm, "QV4_4_Sprache", Variant());
        Reg_SetValue(HKEY_CURRENT_USER, kProgramm, "QV4_4_PRNSprache", Variant());
        if (f.ui) user(kProgramm, "QV4_4_Sprache", f.ui);
        if (f.druck) user(kProgramm, "QV4_4_PRNSprache", f.druck);
        ServerStart();
        EXPECT_EQ(einstellungen().glSprache, f.uiDanach);
        EXPECT_EQ(texte->uiLanguage(), f.uiDanach);
        EXPECT_EQ(texte->printLanguage(), f.druckDanach);
        EXPECT_EQ(userText(kProgramm, "QV4_4_Sprache"), f.uiDanach);
        EXPECT_EQ(userText(kProgramm, "QV4_4_PRNSprache"), f.druckDanach);
    }
}

TEST_F(StartUp, LanguageStartsTheTextService) {
    EXPECT_EQ(G_InitSprache(), -1);  // the table of data/ is found
    EXPECT_EQ(userText(kProgramm, "QV4_4_Sprache"), "Austria");
}

// Which Windows versions start-up warns of, and which it refuses.
TEST_F(StartUp, WindowsVersionCheck) {
    userHasKeys();
    const std::string warnung = "Achtung | Unbekannte Betriebssystemversion.\r\n"
                                "Unter Umständen funktioniert die Anwendung nicht in allen Bereichen!  | 16";
    struct Fall {
        WindowsVersion v;
        bool warnt;
        Integer ergebnis;
    };
    // The rows lie on both sides of the borders: on platform 2, 6.2 passes, 6.3 warns and 10.0
    // passes again; on platform 1, 4.90 passes and 4.91 warns. A warning does not stop start-up,
    // which returns -1 in every row.
    const Fall faelle[] = {
        {{2, 5, 1}, false, -1}, {{2, 6, 0}, false, -1}, {{2, 6, 1}, false, -1}, {{2, 6, 2}, false, -1},
        {{2, 10, 0}, false, -1}, {{2, 6, 3}, true, -1}, {{2, 4, 9}, false, -1}, {{1, 4, 90}, false, -1},
        {{1, 4, 91}, true, -1},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(std::to_string(f.v.platform) + " " + std::to_string(f.v.major) + "." + std::to_string(f.v.minor));
        dialogs_->clear();
        system_->windows = f.v;
        EXPECT_EQ(G_Init(10), f.ergebnis);
        EXPECT_EQ(boxes(), f.warnt ? std::vector<std::string>{warnung} : std::vector<std::string>{});
    }
}

// The stored number goes from 6 to 8 after a good start, so a G_Init that read the settings before
// giving up would show 8. Both refusals return 0 and leave the earlier 6 in force.
TEST_F(StartUp, UnknownPlatformOrUnwritableKeyReadsNoSetting) {
    userHasKeys();
    user(kProgramm, "glUsrPrjAnz", "6");
    ASSERT_EQ(G_Init(10), -1);
    user(kProgramm, "glUsrPrjAnz", "8");

    system_->windows = {3, 10, 0, 0};
    EXPECT_EQ(G_Init(10), 0);
    EXPECT_EQ(boxes(), std::vector<std::string>{"Fehler | Falsche Windowsversion! | 16"});
    EXPECT_EQ(einstellungen().glUsrPrjAnz, 6);

    dialogs_->clear();
    // A version that passes, so that start-up gets beyond the platform check and meets the key it
    // cannot create; the 5 in the box's title is ERROR_ACCESS_DENIED.
    system_->windows = {2, 10, 0, 0};
    registry_->fail(Op::CreateKey, reg::ERROR_ACCESS_DENIED, 1, 1);
    EXPECT_EQ(G_Init(10), 0);
    EXPECT_EQ(boxes(), std::vector<std::string>{
                           "Fehler 5 | Schreibzugriff auf die Registrierungsdatei nicht möglich! | 16"});
    EXPECT_EQ(einstellungen().glUsrPrjAnz, 6);
}

// The machine does hold a glStmPf, so its absence from the user's key at the end shows that an
// empty marker on the machine's side holds back the whole key. The boxes do not end start-up:
// G_Init still returns -1.
TEST_F(StartUp, MissingMachineKeysShowTheRepairBoxAndCopyNothing) {
    machine(kProgramm, "glStmPf", "/m/stm/");  // no glPrjPf: the marker is empty
    ASSERT_EQ(G_Init(10), -1);
    const auto gezeigt = dialogs_->messageBoxes();
    ASSERT_EQ(gezeigt.size(), 2u);  // common key missing, program marker empty
    for (const auto& b : gezeigt) {
        EXPECT_EQ(b.title, "Fehlende Parameter");
        EXPECT_EQ(b.style, 16);
        EXPECT_TRUE(b.text.starts_with("Das Programm kann aufgrund von fehlenden Registrierungseinträgen "
                                       "nicht gestartet werden.\r\n\r\nUm das Problem"));
        EXPECT_NE(b.text.find("\r\n  - Markieren Sie in der Produktliste 'Tevo Orbitex 2005'\r\n"),
                  std::string::npos);
        EXPECT_TRUE(b.text.ends_with("über Administrator-Rechte verfügen)"));
    }
    EXPECT_EQ(userText(kProgramm, "glStmPf"), "<fehlt>");
    // Start-up goes on with the defaults.
    EXPECT_EQ(einstellungen().glUsrPrjAnz, 4);
}

}  // namespace
}  // namespace bau::test
