/*
 * Runs ensureMachineDefaults in a temporary home and checks what it leaves in the machine hive and
 * on disk: texts and folders on a first run, and no change once a machine file exists. The login
 * name comes from a SystemInfoTwin, so a test that depends on it sets the name before the call.
 * Results are read back through the registry, or as raw bytes where the whole file must stay the
 * same.
 */
#include "platform/registry/file_hive_store.h"
#include "platform/registry/home.h"
#include "platform/registry/keys.h"
#include "platform/registry/machine_defaults.h"
#include "platform/registry/registry.h"
#include "platform/system/system_info_twin.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace bau::reg {
namespace {

using regkeys::kRegCommon;
using regkeys::kRegProgramm;

class MachineDefaults : public test::ApartmentTest {
protected:
    // Each test gets a new twin, so a user name set by one test can't reach the next.
    void SetUp() override {
        ApartmentTest::SetUp();
        system_ = std::make_shared<SystemInfoTwin>();
        setSystemInfo(system_);
    }
    // Failures come back as marker texts instead of ending the test: one for a key that does not
    // open, another for a value that is missing or not REG_SZ. A failed comparison then shows
    // which of the two happened.
    std::string machineText(const char* key, const char* name) {
        HKEY k = 0;
        uint32_t type = 0;
        std::string data;
        if (registry().openKey(HKEY_LOCAL_MACHINE, key, k) != ERROR_SUCCESS) return "<kein Schlüssel>";
        int32_t rc = registry().queryValue(k, name, type, data);
        (void)registry().closeKey(k);
        return rc == ERROR_SUCCESS && type == REG_SZ ? textOf(data) : "<fehlt>";
    }
    std::string machineFile() {
        std::ifstream in(hiveFilePath(home_.path().string(), HKEY_LOCAL_MACHINE), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::shared_ptr<SystemInfoTwin> system_;
};

TEST_F(MachineDefaults, AFreshMachineGetsKeysAndFolders) {
    system_->user = "mustermann";
    ASSERT_EQ(ensureMachineDefaults(), ERROR_SUCCESS);
    const std::string home = home_.folder();
    EXPECT_EQ(machineText(kRegCommon, "glAdrPf"), home + "Adressen/");
    EXPECT_EQ(machineText(kRegCommon, "glUsrHom"), home);
    // The login is upper-cased and cut to six characters: "mustermann" gives "MUSTER".
    EXPECT_EQ(machineText(kRegCommon, "glUsr"), "MUSTER");
    EXPECT_EQ(machineText(kRegCommon, "UserHomeFlag"), "0");
    EXPECT_EQ(machineText(kRegCommon, "MaxLogEntries"), "1000");
    for (const char* name : {"glPrjPf", "glStmPf", "glExePf", "glExpPf", "glArchPf", "glDruDokPf",
                             "glDocVorlPf", "glABBDat"}) {
        std::string folder = machineText(kRegProgramm, name);
        EXPECT_EQ(folder.rfind(home, 0), 0u) << name;
        EXPECT_EQ(folder.back(), '/') << name;
        EXPECT_TRUE(std::filesystem::is_directory(folder)) << name;
    }
    EXPECT_TRUE(std::filesystem::is_directory(home + "Adressen"));
}

TEST_F(MachineDefaults, ARelativeHomeIsTakenFromTheCurrentDirectory) {
    const auto vorher = std::filesystem::current_path();
    // The directory must change before the home is first resolved, since "relhome/" is taken
    // relative to it. The expected path is therefore the temporary folder plus "relhome/".
    std::filesystem::current_path(home_.path());
    setenv("BAUSERVER_HOME", "relhome/", 1);
    const std::string home = home_.folder() + "relhome/";
    EXPECT_EQ(bauserverHome() + "/", home);
    ASSERT_EQ(ensureMachineDefaults(), ERROR_SUCCESS);
    // The folders written are absolute: read from elsewhere, they still
    // name the folders made.
    std::filesystem::current_path(vorher);
    // The variable must now hold the absolute path: left at "relhome/", it would resolve against
    // the restored directory and the registry would look for its hive in another home.
    setenv("BAUSERVER_HOME", home.c_str(), 1);
    EXPECT_EQ(machineText(kRegProgramm, "glPrjPf"), home + "Projekte/");
    EXPECT_TRUE(std::filesystem::is_directory(home + "Projekte"));
}

TEST_F(MachineDefaults, AnExistingMachineFileIsLeftAlone) {
    ASSERT_EQ(ensureMachineDefaults(), ERROR_SUCCESS);
    HKEY key = 0;
    ASSERT_EQ(registry().createKey(HKEY_LOCAL_MACHINE, kRegCommon, key), ERROR_SUCCESS);
    (void)registry().setValue(key, "glAdrPf", REG_SZ, textData("/geändert/"));
    // The snapshot is taken after the value was changed by hand, so it differs from the defaults.
    // Together with the new login below, a second writing of the defaults would show in glAdrPf or
    // in glUsr.
    const std::string before = machineFile();

    system_->user = "jemand";
    EXPECT_EQ(ensureMachineDefaults(), ERROR_SUCCESS);
    EXPECT_EQ(machineFile(), before);
    EXPECT_EQ(machineText(kRegCommon, "glAdrPf"), "/geändert/");
}

TEST_F(MachineDefaults, AnUnknownLoginBecomesUSER) {
    system_->user = "";
    ASSERT_EQ(ensureMachineDefaults(), ERROR_SUCCESS);
    EXPECT_EQ(machineText(kRegCommon, "glUsr"), "USER");
}

}  // namespace
}  // namespace bau::reg
