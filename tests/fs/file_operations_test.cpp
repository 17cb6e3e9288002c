/*
 * Tests the operations on names (copy, rename, replace, remove, folders, listings), the opens that
 * refuse links, and the size query of an open file. Names are often given in another letter case
 * than on disk, because a lookup must find them all the same and leave the spelling on disk alone.
 * The fixture's put and get work past the layer under test, so they prepare and check files
 * independently of it, and onDisk shows the true names.
 */
#include "tests/fs/fs_fixture.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include <sys/stat.h>

namespace bau::test {
namespace {

namespace stdfs = std::filesystem;

class FileOperations : public FsTest {
protected:
    // Holds files, folders and links of the top folder alike. A set, because the directory
    // iterator gives no fixed order.
    std::set<std::string> onDisk() const {
        std::set<std::string> names;
        for (auto& e : stdfs::directory_iterator(dir_.path())) names.insert(e.path().filename().string());
        return names;
    }
};

TEST_F(FileOperations, CopyReplacesAnExistingTargetUnderItsOwnName) {
    put("quelle.dat", "neuer Inhalt");
    // Longer than the new text (23 bytes against 12), so a copy that only wrote over the start
    // would leave a tail behind.
    put("ziel.dat", "alter, laengerer Inhalt");
    ASSERT_TRUE(fileSystem().copy(at("QUELLE.DAT"), at("ZIEL.DAT")).ok());
    EXPECT_EQ(get("ziel.dat"), "neuer Inhalt");
    EXPECT_EQ(onDisk(), (std::set<std::string>{"quelle.dat", "ziel.dat"}));  // no leftovers
    ASSERT_TRUE(fileSystem().copy(at("quelle.dat"), at("Kopie.dat")).ok());
    EXPECT_EQ(get("Kopie.dat"), "neuer Inhalt");
}

TEST_F(FileOperations, CopyThatFailsWhileReadingLeavesTheOldTarget) {
    put("ziel.dat", "alt");
    // Reading the process's own memory image at offset 0 fails with EIO.
    Status s = fileSystem().copy("/proc/self/mem", at("ziel.dat"));
    EXPECT_EQ(s.code, err::kDeviceIo) << s.detail;
    EXPECT_EQ(get("ziel.dat"), "alt");
    // A half-made copy must not stay behind under a name of its own either.
    EXPECT_EQ(onDisk(), (std::set<std::string>{"ziel.dat"}));
}

TEST_F(FileOperations, CopyErrors) {
    put("quelle.dat", "x");
    stdfs::create_directory(dir_.path() / "ordner");
    // A missing source is a file not found, but a missing folder in the target's path is a path
    // not found.
    EXPECT_EQ(fileSystem().copy(at("fehlt.dat"), at("ziel.dat")).code, err::kFileNotFound);
    EXPECT_EQ(fileSystem().copy(at("quelle.dat"), at("fehlt/ziel.dat")).code, err::kPathNotFound);
    EXPECT_EQ(fileSystem().copy(at("quelle.dat"), at("ORDNER")).code, err::kPathFileAccess);
    EXPECT_EQ(fileSystem().copy(at("quelle.dat"), at("QUELLE.dat")).code, err::kPermissionDenied);  // onto itself
    // A copy that emptied its target before reading would have lost the text here.
    EXPECT_EQ(get("quelle.dat"), "x");
}

TEST_F(FileOperations, RenameRefusesAnExistingTargetButChangesLetterCase) {
    put("a.dat", "a");
    put("b.dat", "b");
    // "B.dat" meets the existing "b.dat", since the target is looked up without regard to case.
    EXPECT_EQ(fileSystem().rename(at("A.DAT"), at("B.dat")).code, err::kFileExists);
    EXPECT_EQ(fileSystem().rename(at("fehlt.dat"), at("c.dat")).code, err::kFileNotFound);
    // Here the name found under the target is the source itself, so it is no obstacle and only the
    // spelling changes.
    ASSERT_TRUE(fileSystem().rename(at("a.dat"), at("A.DAT")).ok());
    ASSERT_TRUE(fileSystem().rename(at("b.dat"), at("c.dat")).ok());
    EXPECT_EQ(onDisk(), (std::set<std::string>{"A.DAT", "c.dat"}));
    EXPECT_EQ(get("c.dat"), "b");
}

TEST_F(FileOperations, ReplaceTakesTheNameFromUnderAnOpener) {
    put("log.txt", "alt");
    put("neu.tmp", "neu");
    auto holder = mustOpen("log.txt");
    ASSERT_TRUE(fileSystem().replace(at("neu.tmp"), at("LOG.TXT")).ok());
    // The holder keeps the old, nameless file.
    EXPECT_EQ(read(*holder, 0, 10), "alt");
    // The temporary name is gone, and the target keeps its spelling "log.txt" although the call
    // said "LOG.TXT".
    EXPECT_EQ(onDisk(), (std::set<std::string>{"log.txt"}));
    EXPECT_EQ(get("log.txt"), "neu");

    put("gehalten.tmp", "x");
    auto held = mustOpen("gehalten.tmp");
    // An opener of the source stands in the way, while the opener of the target above did not.
    EXPECT_EQ(fileSystem().replace(at("gehalten.tmp"), at("log.txt")).code, err::kPermissionDenied);
    EXPECT_EQ(fileSystem().replace(at("fehlt.tmp"), at("log.txt")).code, err::kFileNotFound);
    EXPECT_EQ(get("log.txt"), "neu");
}

TEST_F(FileOperations, RemoveAndFolders) {
    put("weg.dat", "x");
    EXPECT_TRUE(fileSystem().remove(at("WEG.DAT")).ok());
    EXPECT_FALSE(fileSystem().exists(at("weg.dat")));
    EXPECT_EQ(fileSystem().remove(at("weg.dat")).code, err::kFileNotFound);

    FileSystem& fs = fileSystem();
    ASSERT_TRUE(fs.createFolder(at("Neu")).ok());
    EXPECT_EQ(fs.createFolder(at("NEU")).code, err::kPathFileAccess);
    EXPECT_EQ(fs.createFolder(at("fehlt/neu")).code, err::kPathNotFound);
    // A folder is not removed by the call for files, even when it is empty.
    EXPECT_EQ(fs.remove(at("neu")).code, err::kPathFileAccess);
    put("Neu/drin.dat", "x");
    EXPECT_EQ(fs.removeFolder(at("neu")).code, err::kPathFileAccess);  // not empty
    ASSERT_TRUE(fs.remove(at("neu/drin.dat")).ok());
    EXPECT_TRUE(fs.removeFolder(at("neu")).ok());
    // The same missing name is a path not found when asked for as a folder, and a file not found
    // when asked for its size.
    EXPECT_EQ(fs.removeFolder(at("neu")).code, err::kPathNotFound);
    int64_t size = -1;
    EXPECT_EQ(fs.fileSize(at("neu"), size).code, err::kFileNotFound);
}

TEST_F(FileOperations, ListingMatchesWildcardsWithoutRegardToCase) {
    // The names are chosen to part the patterns: "?" stands for one character, so "x?.tmp" takes
    // x1.tmp but not x22.tmp, and "*.*" takes "ohne" too, though it has no dot. An empty pattern
    // lists everything of the wanted kind.
    for (auto name : {"b.TMP", "a.tmp", "c.tmpx", "x1.tmp", "x22.tmp", "ohne"}) put(name, "12");
    stdfs::create_directory(dir_.path() / "d.tmp");
    struct Case {
        std::string pattern;
        ListWhat what;
        std::vector<std::string> names;
    } cases[] = {
        {"*.TMP", ListWhat::files, {"a.tmp", "b.TMP", "x1.tmp", "x22.tmp"}},
        {"x?.tmp", ListWhat::files, {"x1.tmp"}},
        {"*.tmp", ListWhat::folders, {"d.tmp"}},
        {"*.*", ListWhat::all, {"a.tmp", "b.TMP", "c.tmpx", "d.tmp", "ohne", "x1.tmp", "x22.tmp"}},
        {"", ListWhat::files, {"a.tmp", "b.TMP", "c.tmpx", "ohne", "x1.tmp", "x22.tmp"}},
        {"*x", ListWhat::files, {"c.tmpx"}},
    };
    for (const auto& c : cases) {
        std::vector<DirEntry> entries;
        ASSERT_TRUE(fileSystem().list(at(c.pattern), entries, c.what).ok()) << c.pattern;
        std::vector<std::string> names;
        for (auto& e : entries) names.push_back(e.name);
        // Compares the order as well: the entries must come sorted by name, in the spelling on
        // disk.
        EXPECT_EQ(names, c.names) << c.pattern;
    }
    std::vector<DirEntry> entries;
    // A pattern without wildcards finds the one file of that name, here with its two bytes.
    ASSERT_TRUE(fileSystem().list(at("A.TMP"), entries, ListWhat::files).ok());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].size, 2);
    EXPECT_EQ(fileSystem().list(at("fehlt/*.tmp"), entries, ListWhat::files).code, err::kPathNotFound);
}

// Opens for files in folders other users write to: a new file only, and no
// link followed, whatever lies under the name.
TEST_F(FileOperations, ExclusiveAndNoFollowOpensNeverReachALinksTarget) {
    put("ziel.txt", "Ziel");
    put("da.txt", "da");
    stdfs::create_symlink(dir_.path() / "ziel.txt", dir_.path() / "link.txt");
    stdfs::create_symlink(dir_.path() / "fehlt.txt", dir_.path() / "ins-leere.txt");
    // A second name of the same file is no symbolic link, yet a write through it would change
    // ziel.txt just the same, so the noFollow open must refuse it.
    stdfs::create_hard_link(dir_.path() / "ziel.txt", dir_.path() / "zweitname.txt");
    ASSERT_EQ(::mkfifo((dir_.path() / "rohr").c_str(), 0600), 0);
    // Both modes may create the file. The fourth member demands a new file, the fifth refuses
    // links.
    const OpenMode exclusive{Access::readWrite, true, Share::denyNone, true, false};
    const OpenMode noFollow{Access::readWrite, true, Share::denyNone, false, true};
    const struct {
        const char* name;
        OpenMode mode;
        int32_t code;
    } cases[] = {
        {"neu.txt", exclusive, 0},
        {"da.txt", exclusive, err::kFileExists},
        {"link.txt", exclusive, err::kFileExists},
        {"ins-leere.txt", exclusive, err::kFileExists},  // would create the link's target
        {"link.txt", noFollow, err::kPathFileAccess},
        {"ins-leere.txt", noFollow, err::kPathFileAccess},
        {"zweitname.txt", noFollow, err::kPathFileAccess},
        {"rohr", noFollow, err::kPathFileAccess},
        {"rohr", exclusive, err::kFileExists},
        {"da.txt", noFollow, 0},
    };
    for (const auto& c : cases) {
        std::unique_ptr<File> file;
        EXPECT_EQ(fileSystem().open(at(c.name), c.mode, file).code, c.code) << c.name;
        // Should an open wrongly get through, this write would show up in ziel.txt or create
        // fehlt.txt, which the checks after the loop would notice.
        if (file) {
            EXPECT_TRUE(file->writeAt(0, "X").ok()) << c.name;
        }
    }
    EXPECT_EQ(get("ziel.txt"), "Ziel");
    EXPECT_FALSE(stdfs::exists(dir_.path() / "fehlt.txt"));
    EXPECT_EQ(get("neu.txt"), "X");
}

// A link planted where a file of ours belongs is removed as a name, also
// when it leads nowhere or to a file another opener holds.
TEST_F(FileOperations, RemoveTakesALinkAwayNeverItsTarget) {
    put("ziel.txt", "Ziel");
    stdfs::create_symlink(dir_.path() / "ziel.txt", dir_.path() / "link.txt");
    stdfs::create_symlink(dir_.path() / "fehlt.txt", dir_.path() / "ins-leere.txt");
    // Held against all sharing, so removing link.txt succeeds only if the remove does not ask
    // about the file the link leads to. Under its own name the held file is refused.
    auto held = mustOpen("ziel.txt", Access::readWrite, Share::denyReadWrite);
    EXPECT_EQ(fileSystem().remove(at("link.txt")).code, 0);
    EXPECT_EQ(fileSystem().remove(at("ins-leere.txt")).code, 0);
    // symlink_status looks at the link itself. A plain exists follows it, and would call
    // ins-leere.txt absent even if the link were still there.
    EXPECT_FALSE(stdfs::exists(stdfs::symlink_status(dir_.path() / "link.txt")));
    EXPECT_FALSE(stdfs::exists(stdfs::symlink_status(dir_.path() / "ins-leere.txt")));
    EXPECT_EQ(get("ziel.txt"), "Ziel");
    EXPECT_EQ(fileSystem().remove(at("ziel.txt")).code, err::kPermissionDenied);
}

}  // namespace
}  // namespace bau::test

namespace bau::test {
namespace {

// The open's own length answers a size query right after it; every change
// made before a query, by this opener, another or another process, is seen.
TEST_F(FileOperations, SizeQuerySeesEveryChangeMadeBeforeIt) {
    // Each change runs between the open and the size query, and the expected length is what the
    // file then has.
    struct Case {
        const char* what;
        std::function<void(File&)> between;
        int64_t expected;
    };
    // The opener lives only for the statement that uses it, so it is gone again before the size is
    // asked.
    auto other = [this] { return mustOpen("laenge.dat"); };
    const Case cases[] = {
        {"nothing", [](File&) {}, 8},
        {"own write past the end", [](File& f) { ASSERT_TRUE(f.writeAt(10, "xy").ok()); }, 12},
        {"another opener writes past the end",
         [&](File&) { ASSERT_TRUE(other()->writeAt(8, "abcd").ok()); }, 12},
        {"another opener cuts", [&](File&) { ASSERT_TRUE(other()->truncate(3).ok()); }, 3},
        {"a query, then another opener's write",
         [&](File& f) {
             int64_t bytes = 0;
             // This query comes first so that an answer already given is there to go stale; the
             // two bytes written at 8 must then make it 10.
             ASSERT_TRUE(f.size(bytes).ok());
             ASSERT_TRUE(other()->writeAt(8, "ab").ok());
         },
         10},
        // Past the layer, as by another process this one waited for.
        {"another process cuts, a moment later",
         [this](File&) {
             // Nothing in this process learns of this change, so only the time that passes can end
             // the use of a kept length; without the pause the old 8 might still be answered.
             put("laenge.dat", "123");
             std::this_thread::sleep_for(std::chrono::milliseconds(5));
         },
         3},
    };
    for (const Case& c : cases) {
        // Back to 8 bytes for every case, as the one before may have left 3 or 12.
        put("laenge.dat", "12345678");
        auto file = mustOpen("laenge.dat");
        ASSERT_TRUE(file);
        // An ASSERT that fails in there leaves only the lambda; the size is still asked
        // afterwards.
        c.between(*file);
        int64_t bytes = -1;
        EXPECT_TRUE(file->size(bytes).ok()) << c.what;
        EXPECT_EQ(bytes, c.expected) << c.what;
    }
}

}  // namespace
}  // namespace bau::test
