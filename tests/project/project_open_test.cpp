// Opening and closing the project: names, the new file set, the channels of
// the project state, dead channels after a close-all, failed opens.

#include "base/event_log.h"
#include "base/path_helpers.h"
#include "base/project_basics.h"
#include "platform/codepage/codepage.h"
#include "project/global_variables_hook.h"
#include "records/field_access.h"
#include "tests/project/project_fixture.h"

namespace bau::test {
namespace {

using ProjectOpen = ProjectTest;

TEST_F(ProjectOpen, NewNameIsNormalisedAndCreatesAnEmptyFileSet) {
    auto prj = neuesPRJ();
    std::string name = "  " + pfad("proj1.plv") + "  ";
    const Variant ergebnis = prj->DBOpen(name);
    EXPECT_EQ(ergebnis, Variant(int16_t(-1)));
    EXPECT_EQ(ergebnis.type(), VarType::Integer);
    EXPECT_EQ(name, upperCp1252(dir_.folder()) + "PROJ1");
    EXPECT_EQ(AktPrjPfad(), name);
    EXPECT_EQ(projektBasis().PrjOrdner, upperCp1252(dir_.folder()));
    EXPECT_EQ(projektBasis().PrjDateiName, "PROJ1");

    EXPECT_EQ(bytes("PROJ1.PLV").size(), 15360u);
    for (int32_t r = 2; r <= 40; ++r) EXPECT_EQ(satz("PROJ1.PLV", r, 384).bytes(), std::string(384, '\0')) << r;
    for (const char* endung : {".PLT", ".PK7", ".PAV", ".PAF", ".BML", ".BMM", ".BMG", ".BMA", ".BMF"})
        EXPECT_TRUE(gibt(std::string("PROJ1") + endung)) << endung;
    EXPECT_TRUE(meldungen_.empty());
    EXPECT_TRUE(dialogs_->shown().empty());  // neither a prompt nor an error dialog
}

TEST_F(ProjectOpen, OnlyTheFileNameLosesItsExtension) {
    const struct {
        const char* ordner;
        const char* name;
        const char* basis;
    } faelle[] = {
        {"BAU.2005", "proj1", "BAU.2005/PROJ1"},
        {".config", "p2.plv", ".CONFIG/P2"},
        {"a.b", "x.y.plv", "A.B/X"},  // the first dot of the file name
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.ordner);
        std::filesystem::create_directory(dir_.path() / f.ordner);
        auto prj = neuesPRJ();
        std::string name = pfad(std::string(f.ordner) + "/" + f.name);
        EXPECT_EQ(prj->DBOpen(name), Variant(int16_t(-1)));
        EXPECT_EQ(name, upperCp1252(dir_.folder()) + f.basis);
        EXPECT_TRUE(std::filesystem::exists(dir_.path() / f.ordner / (std::string(f.basis).substr(std::string(f.basis).find('/') + 1) + ".PLV")));
    }
}

TEST_F(ProjectOpen, ProjectStateHoldsTwoChannelsOnTheCalculationStore) {
    auto prj = neuesPRJ();
    std::string name = "P";
    ASSERT_EQ(oeffnen(*prj, name), Variant(int16_t(-1)));
    const ProjektZustand& z = projektZustand();
    EXPECT_GT(z.PK7Kan.nr, 0);
    EXPECT_GT(z.PK7SatzKan.nr, 0);
    EXPECT_NE(z.PK7Kan.nr, z.PK7SatzKan.nr);
    std::string a, b;
    DB_KanalInfo(z.PK7Kan.nr, &a);
    DB_KanalInfo(z.PK7SatzKan.nr, &b);
    EXPECT_EQ(a, b);
    // The goods-group load got the open channels back.
    EXPECT_TRUE(z.PLVKanWasOpen);
    EXPECT_TRUE(z.PK7KanWasOpen);
    EXPECT_FALSE(z.PLTKanWasOpen || z.PK7SatzKanWasOpen || z.PAVKanWasOpen || z.PAFKanWasOpen);
    EXPECT_EQ(z.RueckgriffPLVKan, z.PLVKan);
    EXPECT_EQ(z.RueckgriffPK7Kan, z.PK7Kan);
}

TEST_F(ProjectOpen, EndOfAnotherObjectLeavesOnlyDeadChannels) {
    auto erstes = neuesPRJ();
    std::string name = "P";
    ASSERT_EQ(oeffnen(*erstes, name), Variant(int16_t(-1)));
    const Kanal plv = projektZustand().PLVKan;
    neuesPRJ().reset();  // a second object ends
    EXPECT_EQ(openChannels(), 0);

    // Another file gets the number the project's ".PLV" had: the dead handle
    // must not reach it.
    std::string andere = pfad("ANDERE.PLV");
    Kanal k;
    int32_t anz = 0;
    bool warOffen = false;
    DB_Open(andere, access::kRecordsShared, k, anz, warOffen);
    ASSERT_EQ(k.nr, plv.nr);
    // The project's channel fields were closed to 0: the header reads find
    // no open file.
    EXPECT_EQ(projektZustand().PLVKan.nr, 0);
    EXPECT_EQ(erstes->TxtPlaner(), "");
    // A copy of the old handle is dead: it fails and never reaches the file.
    EXPECT_EQ(raisedError([&] { (void)DB_GetFeld(plv, 2, 384, 1, 12); }), 52);
    EXPECT_FALSE(DB_WriteByte(plv, 2, 384, 1, 12, Variant("X")));
    EXPECT_EQ(satz("ANDERE.PLV", 2, 384).text(1, 12), std::string(12, '\0'));
}

TEST_F(ProjectOpen, CloseKeepsTheValuesAndClosesEveryFile) {
    auto prj = neuesPRJ();
    std::string name = "P";
    ASSERT_EQ(oeffnen(*prj, name), Variant(int16_t(-1)));
    prj->setNr("4711");
    prj->DBClose();
    EXPECT_EQ(openChannels(), 0);
    EXPECT_EQ(prj->Nr(), "4711");
    EXPECT_EQ(AktPrjPfad(), name);
    // The runtime base keeps naming the project's folder and files.
    EXPECT_EQ(D_ProjektDokumentOrdner(), name + ".qvdocs");
    EXPECT_EQ(eventLogPath(false), name + ".INT");
}

TEST_F(ProjectOpen, BillOfQuantitiesThatCannotBeOpenedGivesNoProject) {
    auto prj = neuesPRJ();
    std::string name = "FEHLT/P";  // a folder that does not exist
    const Variant ergebnis = oeffnen(*prj, name);
    EXPECT_TRUE(ergebnis.isEmpty());
    EXPECT_EQ(openChannels(), 0);
    EXPECT_EQ(projektZustand().PLVKan.nr, 0);
    // Asked once, at the password's read; a password that cannot be read
    // refuses the open as a wrong one.
    EXPECT_EQ(dialogs_->forms().size(), 1u);
    EXPECT_EQ(meldungen_, (std::vector<Meldung>{{99001, "PRJ:DBOpen", "Ungültiges Passwort"}}));
}

// Windows gives no file a name with "?" or "*": the bill's open shows the
// bad file name (64) in the error dialog and, as for any bill that cannot
// be opened, the open is refused; nothing is made.
TEST_F(ProjectOpen, ANameWithAWildcardIsABadFileNameAndMakesNothing) {
    for (const char* name : {"PROJ?", "PR*J", "ORDNER?/P"}) {
        SCOPED_TRACE(name);
        auto prj = neuesPRJ();
        const std::size_t shown = dialogs_->shown().size();
        std::string pfad = dir_.folder() + name;
        EXPECT_TRUE(prj->DBOpen(pfad).isEmpty());
        EXPECT_EQ(openChannels(), 0);
        ASSERT_GT(dialogs_->shown().size(), shown);
        for (std::size_t i = shown; i < dialogs_->shown().size(); ++i)
            EXPECT_EQ(dialogs_->shown()[i].title, "Fehler 64");
        EXPECT_EQ(meldungen_, (std::vector<Meldung>{{99001, "PRJ:DBOpen", "Ungültiges Passwort"}}));
        EXPECT_TRUE(std::filesystem::is_empty(dir_.path()));
        meldungen_.clear();
    }
}

TEST_F(ProjectOpen, CreateIsReportedAndTouchesNoFile) {
    auto prj = neuesPRJ();
    std::string datei = "NEU", ordner = dir_.folder();
    prj->DBCreate(datei, ordner);
    ASSERT_EQ(meldungen_.size(), 1u);
    EXPECT_EQ(meldungen_[0].nr, 91);
    EXPECT_EQ(meldungen_[0].quelle, "PRJ:DBCreate");
    EXPECT_FALSE(meldungen_[0].text.empty());
    EXPECT_TRUE(std::filesystem::is_empty(dir_.path()));
}

TEST_F(ProjectOpen, GlobalVariablesAreEmptiedAndLoadedThroughTheHooks) {
    std::vector<std::string> aufrufe;
    setGlobVarHooks({[&] { aufrufe.push_back("leeren"); },
                     [&](const Kanal& plv, const Kanal& pk7, int32_t&, int16_t nachkomma) {
                         EXPECT_EQ(plv, projektZustand().PLVKan);
                         EXPECT_EQ(pk7, projektZustand().PK7Kan);
                         aufrufe.push_back("laden " + std::to_string(nachkomma));
                     }});
    auto prj = neuesPRJ();
    std::string name = "P";
    ASSERT_EQ(oeffnen(*prj, name), Variant(int16_t(-1)));
    prj->DBClose();
    EXPECT_EQ(aufrufe, (std::vector<std::string>{"leeren", "laden 4", "leeren"}));
}

}  // namespace
}  // namespace bau::test
