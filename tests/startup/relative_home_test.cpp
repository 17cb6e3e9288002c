// A relative BAUSERVER_HOME is resolved once for the process: a client that
// changes its current directory after start-up keeps its one home, its
// settings and its master data.

#include "base/settings.h"
#include "calc/calc_run.h"
#include "platform/registry/home.h"
#include "tests/run/run_fixture.h"

#include <filesystem>
#include <unistd.h>

namespace bau::test {
namespace {

namespace stdfs = std::filesystem;

class RelativeHome : public RunTest {
protected:
    void TearDown() override {
        RunTest::TearDown();
        std::error_code ec;
        stdfs::current_path(vorher_, ec);
    }

    // A new object of the client: start-up and the settings read anew.
    void neuesObjekt() {
        prj_.reset();
        prj_ = std::make_unique<PRJ>();
    }

    const stdfs::path vorher_ = stdfs::current_path();
    TempDir arbeit_;  // the client's current directories
};

TEST_F(RelativeHome, ChangingTheCurrentDirectoryKeepsTheHomeAndTheRunsPrices) {
    stdfs::create_directories(arbeit_.path() / "a");
    stdfs::create_directories(arbeit_.path() / "b");
    stdfs::current_path(arbeit_.path() / "a");
    // A text of its own: the resolution is kept per text for the process.
    setenv("BAUSERVER_HOME", "heim-des-klienten", 1);
    neuesObjekt();
    const std::string heim = arbeit_.folder() + "a/heim-des-klienten";
    ASSERT_EQ(bauserverHome(), heim);
    const std::string stammOrdner = einstellungen().glStmPf;
    ASSERT_EQ(stammOrdner.rfind(heim + "/", 0), 0u) << stammOrdner;

    // The master data "ST" with a labour resource at 30, in the home's
    // master folder, and a position of quantity 2 that uses it.
    Record l = resource('L', "S1");
    l.setDbl(layout::BMLSatz::KoA1.pos, 30);
    insStamm('L', l);
    for (const char* ext : {".BML", ".BMM", ".BMG", ".BMA", ".BMF"})
        stdfs::copy_file(stamm_.path() / (std::string("ST") + ext), stammOrdner + "ST" + ext);
    std::string name = "P";
    ASSERT_EQ(oeffnen(*prj_, name), Variant(int16_t(-1)));
    position("01", 2, {{"LS1", 1}});

    stdfs::current_path(arbeit_.path() / "b");
    neuesObjekt();
    EXPECT_EQ(bauserverHome(), heim);
    EXPECT_EQ(einstellungen().glStmPf, stammOrdner);
    EXPECT_FALSE(stdfs::exists(arbeit_.path() / "b" / "heim-des-klienten"));

    wiederOeffnen();
    EXPECT_GT(bmDateien().StammBML.kanal.nr, 0);
    Variant ergebnis;
    std::string von, bis;
    K7Rechenlauf(100, Variant::missing(), Variant::missing(), ergebnis, von, bis);
    const Record genommen = gespeichert('L', "S1");
    ASSERT_EQ(genommen.length(), 220u);
    EXPECT_DOUBLE_EQ(genommen.dbl(layout::BMLSatz::KoA1.pos), 30);
    EXPECT_DOUBLE_EQ(genommen.dbl(layout::BMSatz::Mg.pos), 2);
}

}  // namespace
}  // namespace bau::test
