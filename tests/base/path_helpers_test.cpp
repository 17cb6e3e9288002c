#include "base/path_helpers.h"

#include "base/project_basics.h"
#include "tests/support/test_support.h"

namespace bau {
namespace {

struct Zerlegt {
    const char* pfad;
    const char* ordner;
    const char* datei;
    const char* ext;
    const char* laufwerk;
    const char* basis;  // "<alt>" when the base name must stay as passed
};

TEST(PfadZerlegen, SplitsFolderNameExtensionDriveAndBaseName) {
    const Zerlegt faelle[] = {
        {"C:/BAU/PRJ/ANGEBOT.PLV", "C:/BAU/PRJ/", "ANGEBOT.PLV", "PLV", "C", "ANGEBOT"},
        {"/srv/bau/plan.v2.txt", "/srv/bau/", "plan.v2.txt", "txt", "", "plan"},
        // No separator: no folder, no file name, but extension and drive.
        {"C:ANGEBOT.PLV", "", "", "PLV", "C", "<alt>"},
        {"ANGEBOT.PLV", "", "", "PLV", "", "<alt>"},
        // A separator at position 1 or 2 makes no folder either.
        {"/x.txt", "", "", "txt", "", "<alt>"},
        // The extension is taken from the whole path, the base name not.
        {"/srv/bau.alt/LIESMICH", "/srv/bau.alt/", "LIESMICH", "alt/LIESMICH", "", "<alt>"},
        // A leading "." in the file name is no base name.
        {"/srv/bau/.profil", "/srv/bau/", ".profil", "profil", "", "<alt>"},
        {"/srv/bau/", "/srv/bau/", "", "", "", "<alt>"},
        {"", "", "", "", "", "<alt>"},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.pfad);
        std::string o = "x", d = "x", e = "x", l = "x", basis = "<alt>";
        D_PfadZerlegen(f.pfad, o, d, e, l, &basis);
        EXPECT_EQ(o, f.ordner);
        EXPECT_EQ(d, f.datei);
        EXPECT_EQ(e, f.ext);
        EXPECT_EQ(l, f.laufwerk);
        EXPECT_EQ(basis, f.basis);
    }
}

TEST(PfadKuerzen, KeepsShortPathsAndCutsTheFolderOfLongOnes) {
    std::string kurz(50, 'a');
    EXPECT_EQ(D_PfadKuerzen(kurz), kurz);

    // 70 characters, file name of 10: 40 of the folder, "....", "/", name.
    std::string ordner = "/" + std::string(58, 'o') + "/";
    std::string pfad = ordner + "ANGEB1.PLV";
    ASSERT_EQ(pfad.size(), 70u);
    std::string k = D_PfadKuerzen(pfad);
    EXPECT_EQ(k, ordner.substr(0, 40) + "...../ANGEB1.PLV");
    EXPECT_EQ(k.size(), 56u);

    // A file name longer than 50 leaves nothing of the folder.
    std::string langerName(60, 'n');
    EXPECT_EQ(D_PfadKuerzen("/ab/" + langerName), "...../" + langerName);
    // No folder part at all.
    EXPECT_EQ(D_PfadKuerzen(std::string(51, 'z')), "...../");
}

TEST(PfadVerbinden, InsertsOneSeparator) {
    EXPECT_EQ(D_PfadVerbinden("/srv/bau", "A.PLV"), "/srv/bau/A.PLV");
    EXPECT_EQ(D_PfadVerbinden("/srv/bau/", "A.PLV"), "/srv/bau/A.PLV");
    EXPECT_EQ(D_PfadVerbinden("", "A.PLV"), "/A.PLV");
    EXPECT_EQ(D_PfadVerbinden("Software\\Bau\\", "DontShowAgain", '\\'),
              "Software\\Bau\\DontShowAgain");
    EXPECT_EQ(D_PfadVerbinden("Software\\Bau", "DontShowAgain", '\\'),
              "Software\\Bau\\DontShowAgain");
}

TEST(PfadExtension, ExtensionNameAndRest) {
    struct Fall {
        const char* pfad;
        const char* ext;
        const char* ohne;
        const char* name;
    };
    const Fall faelle[] = {
        {"/srv/bau/ANGEBOT.PLV", ".PLV", "/srv/bau/ANGEBOT", "ANGEBOT.PLV"},
        {"ANGEBOT.PLV", ".PLV", "ANGEBOT", "ANGEBOT"},
        {"a.b.c", ".c", "a.b", "a.b"},
        // The last "." lies in a folder name: no extension.
        {"/srv/bau.alt/LIESMICH", "", "/srv/bau.alt/LIESMICH", "LIESMICH"},
        {".profil", "", ".profil", ""},
        {"/srv/bau/", "", "/srv/bau/", ""},
        {"LIESMICH", "", "LIESMICH", "LIESMICH"},
        {"ende.", ".", "ende", "ende"},
        {"", "", "", ""},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.pfad);
        EXPECT_EQ(D_Extension(f.pfad), f.ext);
        EXPECT_EQ(D_OhneExtension(f.pfad), f.ohne);
        EXPECT_EQ(D_DateiName(f.pfad), f.name);
    }
}

using ProjektDokumentOrdner = test::ApartmentTest;

TEST_F(ProjektDokumentOrdner, NothingBeforeAProjectThenItsPathWithQvdocs) {
    EXPECT_FALSE(D_ProjektDokumentOrdner().has_value());
    projektBasis().AktPrjPfad = "/SRV/BAU/ANGEBOT";
    EXPECT_EQ(D_ProjektDokumentOrdner(), std::optional<std::string>("/SRV/BAU/ANGEBOT.qvdocs"));
}

}  // namespace
}  // namespace bau
