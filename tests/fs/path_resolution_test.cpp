#include "tests/fs/fs_fixture.h"

#include "platform/fs/case_variants.h"
#include "platform/fs/written_beside.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <span>
#include <thread>
#include <vector>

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
// it is looked up again when the folder is renamed or removed by another
// program, also in the middle of a call that looks at each folder once.
TEST_F(PathResolution, AKeptFolderRenamedOrRemovedIsFoundAgain) {
    stdfs::create_directories(dir_.path() / "projekte");
    put("projekte/lv.plv", "alt");
    EXPECT_EQ(mustOpen("PROJEKTE/LV.PLV", Access::read)->path(), at("projekte/lv.plv"));
    std::unique_ptr<File> made;
    ASSERT_TRUE(open("PROJEKTE/NEU.PLV", Access::readWrite, Share::denyNone, made, true).ok());
    EXPECT_TRUE(stdfs::exists(dir_.path() / "projekte" / "NEU.PLV"));

    {
        const OneFolderLookPerCall call;
        EXPECT_EQ(mustOpen("PROJEKTE/LV.PLV", Access::read)->path(), at("projekte/lv.plv"));
        stdfs::rename(dir_.path() / "projekte", dir_.path() / "pROJEKTE");
        EXPECT_EQ(mustOpen("PROJEKTE/LV.PLV", Access::read)->path(), at("pROJEKTE/lv.plv"));
    }
    EXPECT_TRUE(fileSystem().isFolder(at("PROJEKTE")));
    stdfs::rename(dir_.path() / "pROJEKTE", dir_.path() / "Projekte");
    EXPECT_EQ(mustOpen("PROJEKTE/LV.PLV", Access::read)->path(), at("Projekte/lv.plv"));

    // Removed: the folder is missing again, not a stale name.
    stdfs::remove_all(dir_.path() / "Projekte");
    std::unique_ptr<File> file;
    EXPECT_EQ(open("PROJEKTE/LV.PLV", Access::read, Share::denyNone, file).code, err::kPathNotFound);
    EXPECT_EQ(open("PROJEKTE/NEU.PLV", Access::readWrite, Share::denyNone, file, true).code, err::kPathNotFound);
    EXPECT_FALSE(fileSystem().exists(at("PROJEKTE")));
}

// Which folder a path leads to, in the calling apartment: the text of the
// file there (each folder's file holds the folder's name), or the error.
// `look`: opened for writing with create, which looks at the whole path
// first; else opened for reading, which resolves without a look.
std::string reached(const std::string& path, bool look) {
    std::unique_ptr<File> file;
    const Status s = fileSystem().open(path, OpenMode{look ? Access::readWrite : Access::read, look}, file);
    if (!s.ok()) return "error " + std::to_string(s.code);
    std::string text(16, '\0');
    std::size_t got = 0;
    (void)file->readAt(0, std::span<char>(text), got);
    text.resize(got);
    return text;
}

// An apartment that kept a folder's case variant reaches the same file as
// a fresh one (another thread), whatever appeared beside the kept folder
// since: the exact name or a lower variant wins, a higher one changes
// nothing. Also when it appeared within the tick of the listing, so that
// the folder's time did not move.
TEST_F(PathResolution, AKeptVariantLeadsWhereAFreshWalkLeads) {
    enum Stamp { settled, sameTick };
    struct Case {
        std::vector<std::string> before;  // folders when the variant is kept
        std::string appears;              // made beside them afterwards
        Stamp stamp;
        std::string asked;  // the folder's name in the path asked afterwards
        std::string reached;
        bool fileAppears = false;  // a file, not a folder
    } cases[] = {
        {{"Proj"}, "PROJ", settled, "PROJ", "PROJ"},  // the exact name
        {{"proj"}, "Proj", settled, "PROJ", "Proj"},  // a lower variant
        {{"Proj"}, "proj", settled, "PROJ", "Proj"},  // a higher one
        {{"Proj"}, "PROJ", sameTick, "PROJ", "PROJ"},
        {{"proj"}, "Proj", sameTick, "PROJ", "Proj"},
        {{"Proj"}, "proj", sameTick, "PROJ", "Proj"},
        // Asked in the letters of a variant that was there all along.
        {{"Proj", "proj"}, "", settled, "proj", "proj"},
        // The exact name as a file: no folder is reached.
        {{"Proj"}, "PROJ", settled, "PROJ", "error", true},
    };
    int n = 0;
    for (const Case& c : cases) {
        for (bool look : {false, true}) {
            const std::string row = "r" + std::to_string(n++);
            const stdfs::path parent = dir_.path() / row;
            for (const auto& name : c.before) {
                stdfs::create_directories(parent / name);
                put(row + "/" + name + "/STAND.TXT", name);
            }
            // The folder's time as the listing sees it: long past, or at the
            // listing's own moment (a second ahead, so a slow run does not
            // let the tick pass).
            const auto now = stdfs::file_time_type::clock::now();
            const auto listed = c.stamp == settled ? now - std::chrono::seconds(10) : now + std::chrono::seconds(1);
            stdfs::last_write_time(parent, listed);
            ASSERT_EQ(reached(at(row + "/PROJ/STAND.TXT"), look), c.before.front()) << row;

            if (c.fileAppears) {
                put(row + "/" + c.appears, "Datei");
            } else if (!c.appears.empty()) {
                stdfs::create_directories(parent / c.appears);
                put(row + "/" + c.appears + "/STAND.TXT", c.appears);
            }
            if (c.stamp == sameTick) stdfs::last_write_time(parent, listed);

            const std::string path = at(row + "/" + c.asked + "/STAND.TXT");
            std::string fresh;
            std::thread([&] { fresh = reached(path, look); }).join();
            EXPECT_EQ(reached(path, look), fresh) << row << (look ? " with a look" : " without a look");
            EXPECT_EQ(fresh.substr(0, c.reached.size()), c.reached) << row;
        }
    }
}

// A call that looks at each folder once takes its files from the folders
// as they were at its start; the next call sees what appeared meanwhile.
TEST_F(PathResolution, TheNextCallSeesWhatAppearedDuringOne) {
    stdfs::create_directories(dir_.path() / "Proj");
    put("Proj/STAND.TXT", "Proj");
    stdfs::last_write_time(dir_.path(), stdfs::file_time_type::clock::now() - std::chrono::seconds(10));
    {
        const OneFolderLookPerCall call;
        EXPECT_EQ(reached(at("PROJ/STAND.TXT"), false), "Proj");
        stdfs::create_directories(dir_.path() / "PROJ");
        put("PROJ/STAND.TXT", "PROJ");
        EXPECT_EQ(reached(at("PROJ/STAND.TXT"), false), "Proj");
    }
    EXPECT_EQ(reached(at("PROJ/STAND.TXT"), false), "PROJ");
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

// Windows gives no file a name with "?" or "*": such a name is refused
// (64) by every call that would make, open or reach it, and nothing is
// made; a pattern of a listing still matches, and a listing shows no name
// the server could not open.
TEST_F(PathResolution, NamesWithWildcardsAreRefusedAndAListingStillMatches) {
    stdfs::create_directories(dir_.path() / "sub");
    put("a.txt", "a");
    put("b.txt", "b");
    put("x?.txt", "not the server's name");       // made by another program
    put("\xC5\x82.txt", "a name with \xC5\x82");  // "ł.txt", which the server cannot spell
    FileSystem& fs = fileSystem();
    const std::vector<std::string> refused = {at("x?.txt"), at("*.txt"), at("neu?.txt"), at("s?b/neu.txt"),
                                              at("sub/*")};
    for (const std::string& path : refused) {
        std::unique_ptr<File> file;
        EXPECT_EQ(fs.open(path, OpenMode{Access::readWrite, true, Share::denyNone}, file).code, err::kBadFileName)
            << path;
        EXPECT_EQ(fs.createWhole(path, "x").code, err::kBadFileName) << path;
        EXPECT_EQ(fs.createFolder(path).code, err::kBadFileName) << path;
        EXPECT_EQ(fs.copy(at("a.txt"), path).code, err::kBadFileName) << path;
        EXPECT_EQ(fs.rename(at("b.txt"), path).code, err::kBadFileName) << path;
        EXPECT_EQ(fs.changeDirectory(path).code, err::kBadFileName) << path;
        EXPECT_EQ(fs.remove(path).code, err::kBadFileName) << path;
        EXPECT_FALSE(fs.exists(path)) << path;
    }
    EXPECT_EQ(get("x?.txt"), "not the server's name");
    std::vector<std::string> onDisk;
    for (const auto& e : stdfs::recursive_directory_iterator(dir_.path())) onDisk.push_back(e.path().filename());
    std::sort(onDisk.begin(), onDisk.end());
    EXPECT_EQ(onDisk, (std::vector<std::string>{"a.txt", "b.txt", "sub", "x?.txt", "\xC5\x82.txt"}));

    for (const char* pattern : {"*.txt", "?.TXT", "*", "*.*"}) {
        std::vector<DirEntry> entries;
        ASSERT_TRUE(fs.list(at(pattern), entries, ListWhat::files).ok()) << pattern;
        std::vector<std::string> names;
        for (const DirEntry& e : entries) names.push_back(e.name);
        EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b.txt"})) << pattern;
    }
}

// A current folder Windows-1252 cannot spell ("arbeitł", beside its "?"
// form): the server knows no name for a file there, so a relative name is
// refused at once, naming the folder and the character; the folder's text
// names nothing; names above it and absolute names work as anywhere.
TEST_F(PathResolution, RelativeNamesInAFolderWindows1252CannotSpellAreRefusedNamingIt) {
    const std::string arbeit = "arbeit\xC5\x82";
    stdfs::create_directories(dir_.path() / arbeit);
    stdfs::create_directories(dir_.path() / "arbeit?");
    FileSystem& fs = fileSystem();
    const FolderMark hier{(dir_.path() / arbeit).string()};
    ASSERT_TRUE(fs.returnToDirectory(hier).ok());
    EXPECT_EQ(fs.currentDirectory(), at("arbeit?"));

    // The refusal names the name the caller gave, not a file made beside it.
    const auto refusedHere = [&](const Status& s, const std::string& name) {
        EXPECT_EQ(s.code, err::kBadFileName) << name;
        EXPECT_NE(s.detail.find("U+0142"), std::string::npos) << name << ": " << s.detail;
        EXPECT_NE(s.detail.find("\"" + dir_.folder() + "arbeit\""), std::string::npos) << name << ": " << s.detail;
        EXPECT_NE(s.detail.find("; \"" + name + "\" wird dort nicht ge\xF6" "ffnet"), std::string::npos) << s.detail;
    };
    std::unique_ptr<File> file;
    refusedHere(fs.open("NEU.DAT", OpenMode{Access::readWrite, true, Share::denyNone}, file), "NEU.DAT");
    refusedHere(fs.createWhole("C.TXT", "x"), "C.TXT");
    refusedHere(writeBeside("C.TXT", "x"), "C.TXT");
    refusedHere(fs.createFolder("UNTER"), "UNTER");
    EXPECT_EQ(fs.changeDirectory(fs.currentDirectory()).code, err::kBadFileName);
    EXPECT_EQ(fs.markCurrentDirectory().os, hier.os);

    ASSERT_TRUE(fs.open("../OBEN.DAT", OpenMode{Access::readWrite, true, Share::denyNone}, file).ok());
    file.reset();
    EXPECT_TRUE(writeBeside(at("GANZ.TXT"), "ganz").ok());
    EXPECT_EQ(get("GANZ.TXT"), "ganz");
    EXPECT_TRUE(stdfs::is_empty(dir_.path() / arbeit));
    EXPECT_TRUE(stdfs::is_empty(dir_.path() / "arbeit?"));
    EXPECT_TRUE(stdfs::exists(dir_.path() / "OBEN.DAT"));
}

}  // namespace
}  // namespace bau::test
