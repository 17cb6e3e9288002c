// The resource file set of the project and of the master data.

#include "base/strings.h"
#include "project/header_fields.h"
#include "layouts/project_header_layout.h"
#include "resources/resource_files.h"
#include "tests/project/project_fixture.h"

namespace bau::test {
namespace {

using ResourceFiles = ProjectTest;

// Project files first, then the master files in the same order. The pointers lead into the live
// state, so they show what a later open or close changed.
std::vector<BMDatei*> alle(BMDateienZustand& z) {
    return {&z.BML, &z.BMM, &z.BMG, &z.BMA, &z.BMF, &z.StammBML, &z.StammBMM, &z.StammBMG, &z.StammBMA, &z.StammBMF};
}

TEST_F(ResourceFiles, ProjectOpenOpensTheMasterFilesNamedInTheHeader) {
    stammAnlegen("STAMM");
    auto prj = neuesPRJ();
    std::string name = "P";
    ASSERT_EQ(oeffnen(*prj, name), Variant(int16_t(-1)));
    // The first open is needed to create the project and give a channel for this write. The second
    // one reads the name, whose blanks on both sides must be gone.
    ASSERT_TRUE(feldSchreiben(projektZustand().PLVKan, 4, 384, layout::LVKopfKalkulation::Preisliste2,
                              Variant("  STAMM  ")));
    // name is set back to "P" because the first open replaced it with the full path.
    ASSERT_EQ(oeffnen(*prj, name = "P"), Variant(int16_t(-1)));
    EXPECT_EQ(bmDateien().StammDatenName, "STAMM");
    std::string pfad;
    DB_KanalInfo(bmDateien().StammBMG.kanal.nr, &pfad);
    EXPECT_EQ(RTrim(pfad), stamm_.folder() + "STAMM.BMG");
    for (BMDatei* d : alle(bmDateien())) EXPECT_GT(d->kanal.nr, 0);
}

TEST_F(ResourceFiles, SecondOpenGetsTheSameChannelsAndItsCloseLeavesThemOpen) {
    auto prj = neuesPRJ();
    std::string name = "P";
    ASSERT_EQ(oeffnen(*prj, name), Variant(int16_t(-1)));
    BMDateienZustand& z = bmDateien();
    // Copies of the channels, not pointers, since the second open works on the same state and
    // would otherwise be compared with itself.
    std::vector<Kanal> vorher;
    for (BMDatei* d : alle(z)) vorher.push_back(d->kanal);
    bool fehlgeschlagen = false;
    BMDateienOeffnen(AktPrjPfad(), access::kRecordsShared, fehlgeschlagen);
    EXPECT_FALSE(fehlgeschlagen);
    for (std::size_t i = 0; i < vorher.size(); ++i) {
        EXPECT_EQ(alle(z)[i]->kanal, vorher[i]) << i;
        EXPECT_TRUE(alle(z)[i]->KanWasOpen) << i;
    }
    const int offen = openChannels();
    // KanWasOpen marks a file that was already open when the set was opened. All ten carry it now,
    // so the close must leave each of them to the project.
    BMDateienSchliessen();
    EXPECT_EQ(openChannels(), offen);
}

TEST_F(ResourceFiles, ProjectFileThatCannotBeOpenedStopsTheSet) {
    // A directory with the file's name makes the open of ".BMM" fail.
    std::filesystem::create_directory(dir_.path() / "Q.BMM");
    auto prj = neuesPRJ();
    std::string name = "Q";
    ASSERT_EQ(oeffnen(*prj, name), Variant(int16_t(-1)));  // the project opens all the same
    // The project's own channels must go first. Otherwise the next call would find ".BML" already
    // open, and the close at the end would leave it open. The path in AktPrjPfad outlasts the
    // close.
    prj->DBClose();
    bool fehlgeschlagen = false;
    BMDateienOeffnen(AktPrjPfad(), access::kRecordsShared, fehlgeschlagen);
    EXPECT_TRUE(fehlgeschlagen);
    BMDateienZustand& z = bmDateien();
    // ".BML" comes before the failing file and stays open, the files after it are not tried. The
    // caller therefore has to close the set even after a failure.
    EXPECT_GT(z.BML.kanal.nr, 0);
    for (BMDatei* d : alle(z)) {
        if (d != &z.BML) {
            EXPECT_EQ(d->kanal.nr, 0);
        }
    }
    BMDateienSchliessen();
    EXPECT_EQ(openChannels(), 0);
}

TEST_F(ResourceFiles, MissingMasterFilesAreNeitherCreatedNorOpenedAndReportedOnce) {
    // The header of the new project names no master data, so the master files are called by their
    // bare extension.
    std::filesystem::remove(stamm_.path() / ".BMG");
    std::filesystem::resize_file(stamm_.path() / ".BMF", 10);  // shorter than its header area
    auto prj = neuesPRJ();
    std::string name = "P";
    ASSERT_EQ(oeffnen(*prj, name), Variant(int16_t(-1)));
    BMDateienZustand& z = bmDateien();
    EXPECT_EQ(z.StammBMG.kanal.nr, 0);
    EXPECT_EQ(z.StammBMF.kanal.nr, 0);
    EXPECT_GT(z.StammBMM.kanal.nr, 0);
    EXPECT_FALSE(std::filesystem::exists(stamm_.path() / ".BMG"));
    EXPECT_EQ(std::filesystem::file_size(stamm_.path() / ".BMF"), 10u);
    // One message names both files, the one that is gone and the one that is too short.
    ASSERT_EQ(meldungen_.size(), 1u);
    EXPECT_EQ(meldungen_[0].nr, 53);
    EXPECT_EQ(meldungen_[0].quelle, "BMDateienOeffnen");
    EXPECT_NE(meldungen_[0].text.find(".BMG"), std::string::npos);
    EXPECT_NE(meldungen_[0].text.find(".BMF"), std::string::npos);
}

}  // namespace
}  // namespace bau::test
