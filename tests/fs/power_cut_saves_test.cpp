// Every call that reports a file saved, made, copied, moved or removed has
// put its name and its content on the disk: the power failing right after
// it returned (the twin keeps only what a sync put there, names included)
// leaves the new content by its name, whoever wrote it (the file layer, a
// drawing store, the settings).

#include "base/file_text.h"
#include "platform/fs/faulty_file_system.h"
#include "platform/registry/registry.h"
#include "platform/storage/compound_file.h"
#include "records/file_copy.h"
#include "tests/fs/office.h"
#include "tests/support/forked.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_support.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace bau::test {
namespace {

namespace stdfs = std::filesystem;

std::string readThroughServer(const stdfs::path& file) {
    std::string bytes;
    const Status s = readWholeFile(file.string(), bytes);
    return s.ok() ? bytes : "!" + std::to_string(s.code) + " " + s.detail;
}

std::string text(std::size_t length, char fill) {
    std::string t;
    for (int n = 0; t.size() < length; ++n) t += std::string(std::size_t(11 + n * 7 % 29), char(fill + n % 5)) + "\n";
    t.resize(length);
    return t;
}

class PowerCutSaves : public ApartmentTest {
protected:
    // Runs `call` on the real file system with the twin keeping what the
    // disk of `folder` holds, then fails the power.
    void cutAfter(const stdfs::path& folder, const std::function<void()>& call) {
        const auto before = currentFileSystem();
        const auto twin = std::make_shared<FaultyFileSystem>(before);
        twin->keepDisk(folder.string() + "/");
        setFileSystem(twin);
        call();
        twin->cutPower();
        setFileSystem(before);
    }

    // What the next user gets by the name: the bytes, the server's read
    // and a copy of it.
    void newByItsName(const stdfs::path& target, const std::string& fresh) {
        EXPECT_TRUE(stdfs::exists(target)) << "the name is gone";
        EXPECT_EQ(bytesOf(target).size(), fresh.size());
        EXPECT_TRUE(bytesOf(target) == fresh) << "the disk";
        EXPECT_TRUE(readThroughServer(target) == fresh) << "a reader";
        const stdfs::path kopie = home_.path() / "kopie.txt";
        EXPECT_TRUE(D_FileCopy(target.string(), kopie.string()));
        EXPECT_TRUE(bytesOf(kopie) == fresh) << "a copy";
    }

    stdfs::path folder() const {
        const stdfs::path f = home_.path() / "projekte";
        stdfs::create_directories(f);
        return f;
    }
};

// The file layer's calls, each in a folder where the caller may make files
// (so each writes beside and renames, or makes a new name).
TEST_F(PowerCutSaves, EveryNameTheFileLayerGivesIsOnTheDiskWhenItReturns) {
    struct Case {
        const char* what;
        std::size_t old, fresh;  // old: ~0 for no file before
        std::function<bool(const stdfs::path& target, const std::string& fresh)> call;
    };
    const std::size_t none = ~std::size_t{0};
    const auto save = [](const stdfs::path& t, const std::string& f) { return writeWholeFile(t.string(), f).ok(); };
    const auto copy = [this](const stdfs::path& t, const std::string& f) {
        const stdfs::path quelle = home_.path() / "quelle.txt";
        putBytes(quelle, f);
        return D_FileCopy(quelle.string(), t.string());
    };
    const auto make = [](const stdfs::path& t, const std::string& f) {
        return fileSystem().createWhole(t.string(), f).ok();
    };
    // The file to be named lies on the disk before (under its old name).
    const stdfs::path from = folder() / "umbenannt.txt";
    const auto moved = [&](const stdfs::path& t, const std::string&) {
        return fileSystem().rename(from.string(), t.string()).ok();
    };
    const std::vector<Case> cases = {
        {"a save beside, 6,000 bytes as 10,000", 6000, 10000, save},
        {"a save beside, 10,000 bytes as 6,000", 10000, 6000, save},
        {"a save beside, an empty file as 2,000", 0, 2000, save},
        {"a save beside of a new file", none, 3000, save},
        {"a copy over a file", 6000, 9000, copy},
        {"a copy to a new name", none, 9000, copy},
        {"a file made whole", none, 4096, make},
        {"a file given a new name", none, 700, moved},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const stdfs::path target = folder() / "stand.txt";
        stdfs::remove(target);
        if (c.old != none) putBytes(target, text(c.old, 'a'));
        const std::string fresh = text(c.fresh, 'k');
        putBytes(from, fresh);
        bool done = false;
        cutAfter(folder(), [&] { done = c.call(target, fresh); });
        ASSERT_TRUE(done);
        newByItsName(target, fresh);
    }
}

// A removal that returned stays: the power brings back no removed file.
TEST_F(PowerCutSaves, ARemovedFileStaysRemoved) {
    const stdfs::path target = folder() / "weg.txt";
    putBytes(target, text(500, 'w'));
    cutAfter(folder(), [&] { ASSERT_TRUE(fileSystem().remove(target.string()).ok()); });
    EXPECT_FALSE(stdfs::exists(target));
}

// A folder its user may write but not read (a drop folder) cannot be
// synced by him: his saves and copies there go on, as before.
TEST_F(PowerCutSaves, ASaveInAFolderItsUserMayNotReadGoesOn) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs the superuser to take another user's ids";
    ::chmod(home_.path().c_str(), 0755);
    const stdfs::path drop = home_.path() / "ablage";
    stdfs::create_directories(drop);
    ASSERT_EQ(::chmod(drop.c_str(), 0333), 0);
    const stdfs::path quelle = home_.path() / "quelle.txt";
    putBytes(quelle, text(3000, 'q'));
    ::chmod(quelle.c_str(), 0644);
    const int exit = runForked([&] {
        if (!office::become(office::kC)) return 3;
        if (!writeWholeFile((drop / "stand.txt").string(), text(2000, 'k')).ok()) return 1;
        return D_FileCopy(quelle.string(), (drop / "kopie.txt").string()) ? 0 : 2;
    });
    EXPECT_EQ(exit, 0);
    EXPECT_TRUE(bytesOf(drop / "stand.txt") == text(2000, 'k'));
    EXPECT_TRUE(bytesOf(drop / "kopie.txt") == text(3000, 'q'));
}

// A drawing store written anew, and one made where none was.
TEST_F(PowerCutSaves, AStoreWrittenAnewIsOnTheDisk) {
    using namespace stg;
    constexpr int32_t kNew = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
    const auto tool = newGsfStorageTool();
    const stdfs::path store = folder() / "zeichnung.stg";
    const auto write = [&](uint8_t value) {
        std::shared_ptr<Storage> root;
        std::shared_ptr<Stream> data;
        ASSERT_EQ(tool->CreateStorageFile(store.string(), kNew, root), 0);
        ASSERT_EQ(root->CreateStream("DATA", kNew, data), 0);
        ASSERT_EQ(data->Put(0, Bytes(3000, value)), 0);
    };
    for (const bool existed : {false, true}) {
        SCOPED_TRACE(existed ? "written over" : "made new");
        stdfs::remove(store);
        if (existed) write(1);
        cutAfter(folder(), [&] { write(2); });
        std::shared_ptr<Storage> root;
        std::shared_ptr<Stream> data;
        ASSERT_EQ(tool->OpenStorageFile(store.string(), STGM_READ | STGM_SHARE_EXCLUSIVE, root), 0);
        ASSERT_EQ(root->OpenStream("DATA", STGM_SHARE_EXCLUSIVE, data), 0);
        Bytes got(3000);
        ASSERT_EQ(data->Get(0, got), 0);
        EXPECT_EQ(got, Bytes(3000, 2));
    }
}

// A setting written is in its hive's file on the disk.
TEST_F(PowerCutSaves, ASettingWrittenIsOnTheDisk) {
    using namespace reg;
    HKEY key{};
    ASSERT_EQ(registry().createKey(HKEY_CURRENT_USER, "Software\\Probe", key), ERROR_SUCCESS);
    const stdfs::path hive = home_.path() / "HKEY_CURRENT_USER.reg";
    cutAfter(home_.path(), [&] {
        ASSERT_EQ(registry().setValue(key, "Stand", REG_SZ, textData("nach dem Stromausfall")), ERROR_SUCCESS);
    });
    (void)registry().closeKey(key);
    EXPECT_NE(bytesOf(hive).find("nach dem Stromausfall"), std::string::npos) << bytesOf(hive);
}

}  // namespace
}  // namespace bau::test
