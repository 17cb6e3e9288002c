// The drawing store's file as the file layer keeps every file: a full disk
// or a size limit refuses a put with "Medium ist voll!" and keeps every
// drawing; a folder sync the disk refuses after the rename leaves the open
// store showing what the file holds; two makers of one new store share it;
// names are resolved and refused as the layer resolves and refuses them.

#include "documents/drawing_storage.h"

#include "platform/dialog/scripted_dialog_host.h"
#include "platform/fs/faulty_file_system.h"
#include "tests/support/forked.h"
#include "tests/support/size_limit.h"
#include "tests/support/test_support.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <map>

#include <dlfcn.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
// Folder syncs refused by the disk while set (an I/O error), as a network
// drive or a failing disk refuses them; files' syncs pass.
std::atomic<bool> g_folderSyncFails{false};
}  // namespace

extern "C" int fsync(int fd) {
    static const auto real = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
    struct stat st {};
    if (g_folderSyncFails && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        errno = EIO;
        return -1;
    }
    return real(fd);
}

namespace bau {
namespace {

namespace stdfs = std::filesystem;

stg::Bytes filled(std::size_t n, char c) { return stg::Bytes(n, uint8_t(c)); }

using Drawings = std::map<std::string, stg::Bytes>;

class DrawingStoreDisk : public test::ApartmentTest {
protected:
    void SetUp() override {
        ApartmentTest::SetUp();
        setDialogHost(host_);
    }
    std::string file() const { return home_.folder() + "Zeichnungen.stg"; }
    // The text of every box shown since the last look.
    std::string shown() {
        std::string all;
        for (const auto& b : host_->messageBoxes()) all += b.text + "|";
        host_->clear();
        return all;
    }
    // Makes the store at `path` with the drawings.
    void make(const std::string& path, const Drawings& drawings) {
        DrawingStorageCls store;
        ASSERT_EQ(store.OpenFile(path), 1) << shown();
        for (const auto& [key, bytes] : drawings) ASSERT_EQ(store.PutDrawing("7", key, "1", bytes), 1);
        store.CloseFile();
    }
    // The drawings of `keys` the store at `path` holds, read by a new opener.
    Drawings read(const std::string& path, const std::vector<std::string>& keys) {
        Drawings got;
        DrawingStorageCls store;
        if (store.OpenFile(path) != 1) return {{"offen", {}}};
        for (const std::string& key : keys) {
            stg::Bytes bytes;
            if (store.GetDrawing("7", key, "1", bytes) > 0) got[key] = bytes;
        }
        store.CloseFile();
        return got;
    }
    std::shared_ptr<ScriptedDialogHost> host_ = std::make_shared<ScriptedDialogHost>();
    const Drawings before_{{"A", filled(60000, 'a')}, {"Z", filled(100, 'z')}};
};

// Every write of the put refused by a full disk in turn, whole or cut
// short: the put answers 0 with the message, and the store keeps A and Z.
TEST_F(DrawingStoreDisk, AFullDiskRefusesThePutAndKeepsEveryDrawing) {
    make(file(), before_);
    for (bool cut : {false, true}) {
        Long answer = -1;
        std::string boxes;
        const int runs = runWithFaults(
            [&] {
                DrawingStorageCls store;
                answer = store.OpenFile(file()) == 1 ? store.PutDrawing("7", "B", "1", filled(150000, 'b')) : -1;
                boxes = shown();
            },
            [&](const FaultRun& run) {
                SCOPED_TRACE("run " + std::to_string(run.run) + (cut ? " cut" : ""));
                Drawings now = read(file(), {"A", "Z", "B"});
                if (run.hit) {
                    EXPECT_EQ(answer, 0);
                    EXPECT_NE(boxes.find("Medium ist voll!"), std::string::npos) << boxes;
                    EXPECT_NE(boxes.find("Datei: " + file()), std::string::npos) << boxes;
                    EXPECT_EQ(now, before_);
                } else {
                    EXPECT_EQ(answer, 1) << boxes;
                    EXPECT_EQ(now.size(), 3u);
                }
                // The next run starts from A and Z again.
                std::error_code ec;
                stdfs::remove(file(), ec);
                make(file(), before_);
            },
            FaultLoop{FsCall::write, err::kDiskFull, true, cut});
        EXPECT_GT(runs, 1) << "no write of the put reached the file layer";
    }
}

// A real small disk: drawings of sizes around the largest that fits are
// stored whole or refused as full, never taking the store with them.
TEST_F(DrawingStoreDisk, OnASmallDiskEachSizeIsStoredOrRefusedWithTheStoreWhole) {
    const stdfs::path disk = home_.path() / "klein";
    stdfs::create_directories(disk);
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=256k") != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here: " << std::strerror(errno);
    struct Unmount {
        std::string at;
        ~Unmount() { (void)::umount2(at.c_str(), MNT_DETACH); }
    } unmount{disk.string()};
    const std::string store = disk.string() + "/Z.STG";
    int stored = 0, refused = 0;
    for (std::size_t size : {100000, 120000, 130000, 140000, 150000, 160000, 180000, 250000}) {
        SCOPED_TRACE(size);
        for (const auto& entry : stdfs::directory_iterator(disk)) stdfs::remove_all(entry.path());
        make(store, before_);
        DrawingStorageCls open;
        ASSERT_EQ(open.OpenFile(store), 1);
        const Long answer = open.PutDrawing("7", "B", "1", filled(size, 'b'));
        const std::string boxes = shown();
        open.CloseFile();
        Drawings expected = before_;
        if (answer == 1) {
            ++stored;
            EXPECT_EQ(boxes, "");
            expected["B"] = filled(size, 'b');
        } else {
            ++refused;
            EXPECT_NE(boxes.find("Medium ist voll!"), std::string::npos) << boxes;
        }
        EXPECT_EQ(read(store, {"A", "Z", "B"}), expected);
        EXPECT_EQ(shown(), "");
    }
    EXPECT_GT(stored, 0);
    EXPECT_GT(refused, 0);
}

// A limit of the file size (ulimit -f) is a full disk to the put: sizes
// around the largest that fits are stored whole or refused with the message.
TEST_F(DrawingStoreDisk, ASizeLimitRefusesThePutAndKeepsEveryDrawing) {
    int stored = 0, refused = 0;
    for (std::size_t size = 100000; size <= 180000; size += 8000) {
        SCOPED_TRACE(size);
        std::error_code ec;
        stdfs::remove(file(), ec);
        make(file(), before_);
        const int code = test::runUnderSizeLimit(200000, [&] {
            DrawingStorageCls store;
            if (store.OpenFile(file()) != 1) return 9;
            const Long answer = store.PutDrawing("7", "B", "1", filled(size, 'b'));
            const std::string boxes = shown();
            if (answer == 1) return boxes.empty() ? 2 : 3;
            return boxes.find("Medium ist voll!") != std::string::npos ? 1 : 4;
        });
        ASSERT_TRUE(code == 1 || code == 2) << code;
        Drawings expected = before_;
        if (code == 2) expected["B"] = filled(size, 'b');
        (code == 2 ? stored : refused) += 1;
        EXPECT_EQ(read(file(), {"A", "Z", "B"}), expected);
    }
    EXPECT_GT(stored, 0);
    EXPECT_GT(refused, 0);
}

// The folder's sync after the rename refused: the put answers 1 and says
// that the disk did not confirm it; the open store shows the new drawing,
// and its next change starts from it.
TEST_F(DrawingStoreDisk, AFolderSyncRefusedAfterTheRenameLeavesTheStoreAsTheFileHoldsIt) {
    make(file(), before_);
    DrawingStorageCls store;
    ASSERT_EQ(store.OpenFile(file()), 1);
    g_folderSyncFails = true;
    const Long answer = store.PutDrawing("7", "B", "1", filled(3000, 'b'));
    g_folderSyncFails = false;
    const std::string boxes = shown();
    EXPECT_EQ(answer, 1);
    EXPECT_NE(boxes.find("Allgemeiner Schreibfehler!"), std::string::npos) << boxes;
    EXPECT_NE(boxes.find("nicht best\xE4tigt"), std::string::npos) << boxes;
    stg::Bytes got;
    EXPECT_EQ(store.GetDrawing("7", "B", "1", got), 3000);
    EXPECT_EQ(store.DeleteKey("7", "A", "1"), 1);
    store.CloseFile();
    EXPECT_EQ(read(file(), {"A", "Z", "B"}), (Drawings{{"Z", filled(100, 'z')}, {"B", filled(3000, 'b')}}));
    EXPECT_EQ(shown(), "");
}

// The storage component with a moment between the store's look for the
// file and its make, in which `between` runs once.
class LookThenMake final : public stg::StorageTool {
public:
    explicit LookThenMake(std::shared_ptr<stg::StorageTool> target) : target_(std::move(target)) {}
    int32_t OpenStorageFile(const std::string& name, int32_t mode, std::shared_ptr<stg::Storage>& out) override {
        return target_->OpenStorageFile(name, mode, out);
    }
    int32_t CreateStorageFile(const std::string& name, int32_t mode, std::shared_ptr<stg::Storage>& out) override {
        if (auto run = std::exchange(between, {})) run();
        return target_->CreateStorageFile(name, mode, out);
    }
    std::function<void()> between;

private:
    std::shared_ptr<stg::StorageTool> target_;
};

// Two users make the same new store at once: the one who looked first and
// makes it second opens the other's store, and both drawings are in it.
TEST_F(DrawingStoreDisk, TwoMakersOfOneNewStoreBothKeepTheirDrawings) {
    auto tool = std::make_shared<LookThenMake>(stg::newGsfStorageTool());
    stg::setStorageTool(tool);
    tool->between = [&] {
        EXPECT_EQ(test::runForked([&] {
                      DrawingStorageCls other;
                      if (other.OpenFile(file()) != 1) return 1;
                      if (other.PutDrawing("7", "X", "1", filled(500, 'x')) != 1) return 2;
                      other.CloseFile();
                      return 0;
                  }),
                  0);
    };
    DrawingStorageCls store;
    ASSERT_EQ(store.OpenFile(file()), 1) << shown();
    EXPECT_EQ(store.PutDrawing("7", "Y", "1", filled(700, 'y')), 1);
    store.CloseFile();
    stg::setStorageTool(nullptr);
    EXPECT_EQ(read(file(), {"X", "Y"}), (Drawings{{"X", filled(500, 'x')}, {"Y", filled(700, 'y')}}));
    EXPECT_EQ(shown(), "");
}

// Every name in the folder, below it too.
std::vector<std::string> namesIn(const stdfs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : stdfs::recursive_directory_iterator(folder)) names.push_back(e.path().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Names the layer refuses: nothing is made, and the box names the user's
// file with the store's message that fits.
TEST_F(DrawingStoreDisk, NamesTheFileLayerRefusesMakeNothingAndAreNamed) {
    stdfs::create_directories(home_.path() / "proj?");
    stdfs::create_directories(home_.path() / "arbeit\xC5\x82");  // "arbeitł"
    stdfs::create_directories(home_.path() / "arbeit?");
    make(file(), before_);
    ::link(file().c_str(), (home_.folder() + "Zweitname.stg").c_str());
    stdfs::create_symlink("Zeichnungen.stg", home_.path() / "Verweis.stg");
    const std::string socketName = home_.folder() + "Sockel.stg";
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketName.c_str());
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const std::vector<std::string> names = namesIn(home_.path());
    struct Case {
        std::string name;
        const char* message;
    };
    const Case cases[] = {
        {home_.folder() + "BILD*.STG", "Ung\xFCltiger Name!"},
        {home_.folder() + "FRAGE?.STG", "Ung\xFCltiger Name!"},
        {home_.folder() + "proj?/ZEICHNUNG.STG", "Ung\xFCltiger Name!"},
        {home_.folder() + "Zweitname.stg", "Zugriff verweigert!"},
        {home_.folder() + "Verweis.stg", "Zugriff verweigert!"},
        {socketName, "Zugriff verweigert!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawingStorageCls store;
        EXPECT_EQ(store.OpenFile(c.name), 0);
        const std::string boxes = shown();
        EXPECT_NE(boxes.find(c.message), std::string::npos) << boxes;
        EXPECT_NE(boxes.find("Datei: " + c.name), std::string::npos) << boxes;
        stg::Bytes got;
        EXPECT_EQ(store.GetDrawing("7", "A", "1", got), 0);
    }
    // A relative name while the current folder is one Windows-1252 cannot spell.
    const FolderMark back = fileSystem().markCurrentDirectory();
    ASSERT_TRUE(fileSystem().returnToDirectory(FolderMark{(home_.path() / "arbeit\xC5\x82").string()}).ok());
    DrawingStorageCls store;
    EXPECT_EQ(store.OpenFile("REL.STG"), 0);
    EXPECT_NE(shown().find("Ung\xFCltiger Name!"), std::string::npos);
    ASSERT_TRUE(fileSystem().returnToDirectory(back).ok());
    ::close(sock);
    EXPECT_EQ(namesIn(home_.path()), names);
}

// Names the layer resolves: another letter case finds the store, and a
// relative name goes to the server's current folder.
TEST_F(DrawingStoreDisk, NamesAreFoundAsTheFileLayerFindsThem) {
    make(home_.folder() + "ZEICHNUNG.STG", before_);
    EXPECT_EQ(read(home_.folder() + "zeichnung.stg", {"A", "Z"}), before_);
    stdfs::create_directories(home_.path() / "arbeit");
    const FolderMark back = fileSystem().markCurrentDirectory();
    ASSERT_TRUE(fileSystem().changeDirectory(home_.folder() + "arbeit").ok());
    make("REL.STG", {{"R", filled(10, 'r')}});
    ASSERT_TRUE(fileSystem().returnToDirectory(back).ok());
    std::error_code ec;
    const bool strayInProcessFolder = stdfs::remove(stdfs::current_path() / "REL.STG", ec);
    EXPECT_FALSE(strayInProcessFolder);
    EXPECT_EQ(read(home_.folder() + "arbeit/REL.STG", {"R"}), (Drawings{{"R", filled(10, 'r')}}));
    EXPECT_EQ(namesIn(home_.path()),
              (std::vector<std::string>{home_.folder() + "ZEICHNUNG.STG", home_.folder() + "arbeit",
                                        home_.folder() + "arbeit/REL.STG"}));
    EXPECT_EQ(shown(), "");
}

}  // namespace
}  // namespace bau
