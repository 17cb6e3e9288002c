// The hive files as other users and programs leave them: links planted
// beside them, hives too deep to be the platform's, changes made by another
// process, and calls that must not write at all.

#include "platform/registry/file_hive_store.h"
#include "platform/registry/hive_text.h"
#include "platform/registry/keys.h"
#include "platform/registry/registry.h"
#include "platform/registry/store_registry.h"
#include "tests/support/forked.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace bau::reg {
namespace {

namespace stdfs = std::filesystem;
using regkeys::kRegProgramm;

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void spit(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Inode and modification time: a file rewritten or replaced shows in either.
std::string version(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return "fehlt";
    return std::to_string(st.st_ino) + "/" + std::to_string(st.st_mtim.tv_sec) + "." +
           std::to_string(st.st_mtim.tv_nsec) + "/" + std::to_string(st.st_size);
}

std::string deepPath(std::size_t depth) {
    std::string path;
    for (std::size_t i = 0; i < depth; ++i) path += (i ? "\\k" : "k") + std::to_string(i % 10);
    return path;
}

class HiveFiles : public test::ApartmentTest {
protected:
    std::string hiveFile() const { return hiveFilePath(home_.path().string(), HKEY_CURRENT_USER); }
    std::string lockFile() const { return home_.path().string() + "/HKEY_CURRENT_USER.lock"; }
    std::string text(Registry& r, std::string_view name) {
        uint32_t type = 0;
        std::string data;
        HKEY key = 0;
        if (r.openKey(HKEY_CURRENT_USER, kRegProgramm, key)) return "<kein Schlüssel>";
        int32_t rc = r.queryValue(key, name, type, data);
        (void)r.closeKey(key);
        return rc ? "<" + std::to_string(rc) + ">" : textOf(data);
    }
    void set(Registry& r, std::string_view name, std::string_view value) {
        HKEY key = 0;
        ASSERT_EQ(r.createKey(HKEY_CURRENT_USER, kRegProgramm, key), ERROR_SUCCESS);
        ASSERT_EQ(r.setValue(key, name, REG_SZ, textData(value)), ERROR_SUCCESS);
        (void)r.closeKey(key);
    }
};

TEST_F(HiveFiles, PlantedLinksAreNeverWrittenThroughAndStaleTemporariesGo) {
    set(registry(), "vorher", "1");
    test::TempDir elsewhere;
    const std::string victim = elsewhere.folder() + "fremd.txt";
    spit(victim, "nicht anfassen");
    const std::string oldTemp = hiveFile() + ".tmp", tagged = hiveFile() + ".tmp0123456789ab";
    const std::string stale = hiveFile() + ".tmpba9876543210";
    stdfs::create_symlink(victim, oldTemp);
    stdfs::create_symlink(victim, tagged);
    spit(stale, "Rest eines abgebrochenen Schreibens");

    set(registry(), "nachher", "2");
    EXPECT_EQ(text(*makeFileRegistry(), "nachher"), "2");
    EXPECT_TRUE(stdfs::is_regular_file(stdfs::symlink_status(hiveFile())));
    for (const auto& link : {oldTemp, tagged}) {
        EXPECT_TRUE(stdfs::is_symlink(link)) << link;
        EXPECT_EQ(stdfs::read_symlink(link), victim) << link;
    }
    EXPECT_FALSE(stdfs::exists(stdfs::symlink_status(stale)));
    EXPECT_EQ(slurp(victim), "nicht anfassen");

    // The lock file is written to (its change count): a link there is refused.
    stdfs::remove(lockFile());
    stdfs::create_symlink(victim, lockFile());
    EXPECT_EQ(registry().setValue(HKEY_CURRENT_USER, "x", REG_SZ, textData("3")), ERROR_REGISTRY_IO_FAILED);
    EXPECT_EQ(slurp(victim), "nicht anfassen");
}

TEST_F(HiveFiles, KeysDeeperThanThePlatformAllowsAreRefused) {
    Registry& r = registry();
    HKEY key = 0;
    EXPECT_EQ(r.createKey(HKEY_CURRENT_USER, deepPath(kMaxKeyDepth + 1), key), ERROR_INVALID_PARAMETER);
    ASSERT_EQ(r.createKey(HKEY_CURRENT_USER, deepPath(kMaxKeyDepth), key), ERROR_SUCCESS);
    ASSERT_EQ(r.setValue(key, "unten", REG_DWORD, dwordData(512)), ERROR_SUCCESS);
    HKEY below = 0;
    EXPECT_EQ(r.createKey(key, "eins mehr", below), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(r.openKey(key, "eins mehr", below), ERROR_FILE_NOT_FOUND);
    // Written and read back by another registry.
    auto other = makeFileRegistry();
    ASSERT_EQ(other->openKey(HKEY_CURRENT_USER, deepPath(kMaxKeyDepth), below), ERROR_SUCCESS);
    uint32_t type = 0;
    std::string data;
    EXPECT_EQ(other->queryValue(below, "unten", type, data), ERROR_SUCCESS);
    EXPECT_EQ(dwordOf(data), 512u);

    // A file holding deeper keys (written by another program) is unreadable
    // and never written over, however deep it goes.
    for (std::size_t depth : {kMaxKeyDepth + 1, std::size_t{200000}}) {
        const std::string deep = "[" + deepPath(depth) + "]\nx=sz:y\n";
        spit(hiveFile(), deep);
        auto fresh = makeFileRegistry();
        EXPECT_EQ(fresh->openKey(HKEY_CURRENT_USER, "k0", below), ERROR_BADDB) << depth;
        EXPECT_EQ(fresh->createKey(HKEY_CURRENT_USER, "k0", below), ERROR_BADDB) << depth;
        EXPECT_EQ(fresh->setValue(HKEY_CURRENT_USER, "x", REG_SZ, textData("1")), ERROR_BADDB) << depth;
        EXPECT_EQ(slurp(hiveFile()), deep) << depth;
    }
}

TEST_F(HiveFiles, ACallThatChangesNothingWritesNothing) {
    Registry& r = registry();
    set(r, "glPrjPf", "/p/");
    (void)r.setValue(HKEY_CURRENT_USER, "Zahl", REG_DWORD, dwordData(7));
    const std::string hive = version(hiveFile()), count = slurp(lockFile());
    HKEY key = 0;
    ASSERT_EQ(r.createKey(HKEY_CURRENT_USER, kRegProgramm, key), ERROR_SUCCESS);   // exists
    EXPECT_EQ(r.setValue(key, "glPrjPf", REG_SZ, textData("/p/")), ERROR_SUCCESS);  // same text
    EXPECT_EQ(r.setValue(key, "GLPRJPF", REG_SZ, "/p/"), ERROR_SUCCESS);            // terminator added
    EXPECT_EQ(r.setValue(HKEY_CURRENT_USER, "Zahl", REG_DWORD, dwordData(7)), ERROR_SUCCESS);
    EXPECT_EQ(version(hiveFile()), hive);
    EXPECT_EQ(slurp(lockFile()), count);
    // The same name with another type is a change.
    EXPECT_EQ(r.setValue(HKEY_CURRENT_USER, "Zahl", REG_BINARY, dwordData(7)), ERROR_SUCCESS);
    EXPECT_NE(version(hiveFile()), hive);
    EXPECT_NE(slurp(lockFile()), count);
}

// Each round, right after this process has read (and kept) the hive,
// another process changes the value to another of the same length; every
// third round a program that knows nothing of the change count rewrites the
// file in place, with a longer text.
TEST_F(HiveFiles, AChangeByAnotherProcessIsSeenByTheNextCall) {
    Registry& r = registry();
    set(r, "glPrjPf", "/prj-0/");
    std::string expected = "/prj-0/";
    for (int round = 1; round <= 12; ++round) {
        ASSERT_EQ(text(r, "glPrjPf"), expected) << round;
        const std::string next = "/prj-" + std::to_string(round % 10) + "/";
        if (round % 3 == 0) {
            std::string file = slurp(hiveFile());
            file.replace(file.find(expected), expected.size(), next + "hand/");
            std::fstream(hiveFile(), std::ios::in | std::ios::out | std::ios::binary) << file;
            expected = next + "hand/";
        } else {
            ASSERT_EQ(test::runForked([&] {
                          auto other = makeFileRegistry();
                          HKEY key = 0;
                          if (other->createKey(HKEY_CURRENT_USER, kRegProgramm, key)) return 1;
                          return static_cast<int>(other->setValue(key, "glPrjPf", REG_SZ, textData(next)));
                      }),
                      0);
            expected = next;
        }
        EXPECT_EQ(text(r, "glPrjPf"), expected) << round;
    }
}

}  // namespace
}  // namespace bau::reg
