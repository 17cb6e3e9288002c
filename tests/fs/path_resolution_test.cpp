#include "tests/fs/fs_fixture.h"

#include <filesystem>
#include <thread>

namespace bau::test {
namespace {

namespace stdfs = std::filesystem;

class PathResolution : public FsTest {};

TEST_F(PathResolution, UpperCasedPathFindsNestedNamesOfAnyCase) {
    stdfs::create_directories(dir_.path() / "Projekte" / "bau1");
    put("Projekte/bau1/auftrag.plv", "Kopf");
    for (std::string path : {"PROJEKTE/BAU1/AUFTRAG.PLV", "projekte\\Bau1\\Auftrag.Plv"}) {
        auto file = mustOpen(path, Access::read);
        ASSERT_TRUE(file) << path;
        EXPECT_EQ(file->path(), dir_.folder() + "Projekte/bau1/auftrag.plv");
        EXPECT_EQ(read(*file, 0, 10), "Kopf");
    }
    int64_t size = 0;
    EXPECT_TRUE(fileSystem().fileSize(at("PROJEKTE/BAU1/AUFTRAG.PLV"), size).ok());
    EXPECT_EQ(size, 4);
    EXPECT_TRUE(fileSystem().isFolder(at("PROJEKTE\\BAU1\\")));
}

// The length and kind of what a path names are right on every way the
// path is resolved: the exact name, a case variant found by listing, and
// again through the kept folder variant.
TEST_F(PathResolution, SizeAndKindHoldOnEveryWayThePathIsResolved) {
    stdfs::create_directories(dir_.path() / "Lager" / "innen");
    put("Lager/kurz.plv", "12345");
    struct Case {
        const char* path;
        bool exists;
        int64_t size;  // -1: a folder
    } cases[] = {
        {"Lager/kurz.plv", true, 5},     {"Lager/innen", true, -1},    // exact
        {"LAGER/KURZ.PLV", true, 5},     {"LAGER/INNEN", true, -1},    // listed, then kept
        {"LAGER/kurz.plv", true, 5},     {"LAGER/INNEN/", true, -1},   // through the kept folder
        {"LAGER/KURZ.PLV", true, 5},
        {"LAGER/FEHLT.PLV", false, 0},   {"Lager/fehlt.plv", false, 0},
    };
    for (const Case& c : cases) {
        int64_t size = -7;
        const Status s = fileSystem().fileSize(at(c.path), size);
        EXPECT_EQ(s.code, c.exists && c.size >= 0 ? 0 : err::kFileNotFound) << c.path;
        EXPECT_EQ(size, c.size >= 0 ? c.size : 0) << c.path;
        EXPECT_EQ(fileSystem().isFolder(at(c.path)), c.exists && c.size < 0) << c.path;
    }
    // Nothing of a look is kept from one call to the next.
    put("Lager/kurz.plv", "123456789");
    int64_t size = 0;
    ASSERT_TRUE(fileSystem().fileSize(at("LAGER/KURZ.PLV"), size).ok());
    EXPECT_EQ(size, 9);
}

TEST_F(PathResolution, CreateKeepsTheGivenNameUnlessACaseVariantExists) {
    put("alt.plv", "alt");
    std::unique_ptr<File> made, reused;
    ASSERT_TRUE(open("Neu.PLV", Access::readWrite, Share::denyNone, made, true).ok());
    ASSERT_TRUE(open("ALT.PLV", Access::readWrite, Share::denyNone, reused, true).ok());
    EXPECT_EQ(reused->path(), at("alt.plv"));
    EXPECT_EQ(read(*reused, 0, 3), "alt");
    std::set<std::string> names;
    for (auto& e : stdfs::directory_iterator(dir_.path())) names.insert(e.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"Neu.PLV", "alt.plv"}));
}

// A folder's case variant is found by listing its parent once and kept;
// it is looked up again only when the path through it leads nowhere (the
// folder renamed or removed by another program).
TEST_F(PathResolution, AFoldersCaseVariantIsKeptUntilThePathNoLongerLeadsToIt) {
    stdfs::create_directories(dir_.path() / "projekte");
    put("projekte/lv.plv", "alt");
    EXPECT_EQ(mustOpen("PROJEKTE/LV.PLV", Access::read)->path(), at("projekte/lv.plv"));

    // A second variant appears ("Projekte" is the lower name, which a first
    // lookup would pick): the kept one still leads to the file.
    stdfs::create_directories(dir_.path() / "Projekte");
    put("Projekte/lv.plv", "neu");
    EXPECT_EQ(read(*mustOpen("PROJEKTE/LV.PLV", Access::read), 0, 3), "alt");
    std::unique_ptr<File> made;
    ASSERT_TRUE(open("PROJEKTE/NEU.PLV", Access::readWrite, Share::denyNone, made, true).ok());
    EXPECT_TRUE(stdfs::exists(dir_.path() / "projekte" / "NEU.PLV"));

    // Renamed away: the path finds the other variant, and then the renamed
    // one under its new case.
    stdfs::rename(dir_.path() / "projekte", dir_.path() / "weg");
    EXPECT_EQ(read(*mustOpen("PROJEKTE/LV.PLV", Access::read), 0, 3), "neu");
    stdfs::rename(dir_.path() / "Projekte", dir_.path() / "woanders");
    stdfs::rename(dir_.path() / "weg", dir_.path() / "pROJEKTE");
    EXPECT_EQ(mustOpen("PROJEKTE/LV.PLV", Access::read)->path(), at("pROJEKTE/lv.plv"));
    EXPECT_TRUE(fileSystem().isFolder(at("PROJEKTE")));

    // Removed: the folder is missing again, not a stale name.
    stdfs::remove_all(dir_.path() / "pROJEKTE");
    std::unique_ptr<File> file;
    EXPECT_EQ(open("PROJEKTE/LV.PLV", Access::read, Share::denyNone, file).code, err::kPathNotFound);
    EXPECT_EQ(open("PROJEKTE/NEU.PLV", Access::readWrite, Share::denyNone, file, true).code, err::kPathNotFound);
    EXPECT_FALSE(fileSystem().exists(at("PROJEKTE")));
}

TEST_F(PathResolution, MissingNamesAndFoldersGiveTheirErrors) {
    stdfs::create_directories(dir_.path() / "sub");
    put("datei.txt", "x");
    struct Case {
        std::string path;
        bool create;
        int32_t code;
    } cases[] = {
        {"nix.plv", false, err::kFileNotFound},
        {"NIX/x.plv", true, err::kPathNotFound},
        {"datei.txt/x.plv", true, err::kPathNotFound},  // a file on the way
        {"SUB", false, err::kPathFileAccess},            // a folder is no file
        {"sub/", true, err::kPathFileAccess},
    };
    for (const auto& c : cases) {
        std::unique_ptr<File> file;
        Status s = open(c.path, Access::readWrite, Share::denyNone, file, c.create);
        EXPECT_EQ(s.code, c.code) << c.path;
        EXPECT_FALSE(file) << c.path;
    }
    std::unique_ptr<File> file;
    EXPECT_EQ(fileSystem().open("", OpenMode{}, file).code, err::kPathFileAccess);
}

TEST_F(PathResolution, AccentedNamesMatchAcrossCaseAndAreUtf8OnDisk) {
    // "Änderung.txt" written as Windows-1252, looked up as "äNDERUNG.TXT".
    const std::string created = "\xC4nderung.txt";
    const std::string asked = "\xE4NDERUNG.TXT";
    std::unique_ptr<File> file;
    ASSERT_TRUE(open(created, Access::readWrite, Share::denyNone, file, true).ok());
    EXPECT_TRUE(stdfs::exists(dir_.path() / "\xC3\x84nderung.txt"));
    file.reset();
    EXPECT_TRUE(open(asked, Access::read, Share::denyNone, file).ok());
    std::vector<DirEntry> entries;
    ASSERT_TRUE(fileSystem().list(dir_.folder(), entries, ListWhat::files).ok());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, created);
}

TEST_F(PathResolution, RelativePathsFollowTheApartmentsOwnCurrentFolder) {
    stdfs::create_directories(dir_.path() / "sub" / "tiefer");
    FileSystem& fs = fileSystem();
    ASSERT_TRUE(fs.changeDirectory(at("SUB/TIEFER")).ok());
    ASSERT_TRUE(fs.changeDirectory("..").ok());
    EXPECT_EQ(fs.currentDirectory(), at("sub"));
    std::unique_ptr<File> file;
    ASSERT_TRUE(fs.open("neu.dat", OpenMode{Access::readWrite, true, Share::denyNone}, file).ok());
    EXPECT_TRUE(stdfs::exists(dir_.path() / "sub" / "neu.dat"));
    EXPECT_EQ(fs.changeDirectory("fehlt").code, err::kPathNotFound);
    EXPECT_EQ(fs.currentDirectory(), at("sub"));

    std::string other;
    std::thread([&] { other = fileSystem().currentDirectory(); }).join();
    EXPECT_NE(other, at("sub"));
}

}  // namespace
}  // namespace bau::test
