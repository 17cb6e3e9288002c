// The drawing store's file keeps who may use it, whoever puts a drawing:
// owner, group, mode, access list and attributes stay; the new file is its
// writer's alone until it has them, so nobody else ever opens one; and
// where the folder takes no new file from the putter, the store is written
// in place.

#include "documents/drawing_storage.h"

#include "platform/dialog/scripted_dialog_host.h"
#include "platform/fs/forwarding.h"
#include "tests/support/forked.h"
#include "tests/support/test_support.h"

#include <cstring>
#include <filesystem>
#include <chrono>
#include <fstream>
#include <random>
#include <thread>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace bau {
namespace {

namespace stdfs = std::filesystem;

// The people of these tests: ids no user of the system has. The store's
// owner, a member of its group, a user its list names, and an outsider.
struct Person {
    uid_t uid;
    gid_t gid;
    std::vector<gid_t> groups;
};
constexpr gid_t kProjekt = 4100, kOwn = 4200;
const Person kOwner{4001, kProjekt, {kProjekt}};
const Person kMember{4002, kOwn, {kOwn, kProjekt}};
const Person kNamed{4003, kOwn, {kOwn}};
const Person kOutsider{4004, kOwn, {kOwn}};

bool become(const Person& p) {
    return ::setgroups(p.groups.size(), p.groups.data()) == 0 && ::setresgid(p.gid, p.gid, p.gid) == 0 &&
           ::setresuid(p.uid, p.uid, p.uid) == 0;
}

stg::Bytes filled(std::size_t n, char c) { return stg::Bytes(n, uint8_t(c)); }

// An access list in the system's stored form: the owner, `named` with rw-,
// the group, the mask and others, each as given.
std::string accessList(uid_t named) {
    std::string bytes;
    const auto put = [&](uint32_t v, int n) {
        for (int i = 0; i < n; ++i) bytes.push_back(char((v >> (8 * i)) & 0xFF));
    };
    put(2, 4);  // version
    const auto entry = [&](uint16_t tag, uint16_t perm, uint32_t id) {
        put(tag, 2);
        put(perm, 2);
        put(id, 4);
    };
    entry(0x01, 6, 0xFFFFFFFF);  // owner rw-
    entry(0x02, 6, named);       // the named user rw-
    entry(0x04, 6, 0xFFFFFFFF);  // group rw-
    entry(0x10, 6, 0xFFFFFFFF);  // mask rw-
    entry(0x20, 0, 0xFFFFFFFF);  // others ---
    return bytes;
}

std::string attribute(const std::string& path, const char* name) {
    char value[256] = {};
    const ssize_t got = ::getxattr(path.c_str(), name, value, sizeof value);
    return got >= 0 ? std::string(value, std::size_t(got)) : "none";
}

// Owner, group, mode, list and the project attribute of the file.
std::string rightsOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return "gone";
    return std::to_string(st.st_uid) + ":" + std::to_string(st.st_gid) + " " + std::to_string(st.st_mode & 07777) +
           " list " + std::to_string(std::hash<std::string>{}(attribute(path, "system.posix_acl_access"))) + " " +
           attribute(path, "user.projekt");
}

// Who of the people may open the file for reading and for writing:
// "rw" or "r-" or "--" each, as the system grants it.
std::string accessOf(const std::string& path) {
    std::string all;
    for (const Person* p : {&kOwner, &kMember, &kNamed, &kOutsider}) {
        const int code = test::runForked([&] {
            if (!become(*p)) return 100;
            return (::access(path.c_str(), R_OK) == 0 ? 1 : 0) + (::access(path.c_str(), W_OK) == 0 ? 2 : 0);
        });
        all += std::string(code & 1 ? "r" : "-") + (code & 2 ? "w " : "- ");
    }
    return all;
}

std::string groupOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? std::to_string(st.st_gid) : "gone";
}

class DrawingStoreRights : public test::ApartmentTest {
protected:
    void SetUp() override {
        ApartmentTest::SetUp();
        setDialogHost(host_);
        if (::geteuid() != 0) GTEST_SKIP() << "needs the superuser to take other users' ids";
        ::chmod(home_.path().c_str(), 0755);
    }
    std::string shown() {
        std::string all;
        for (const auto& b : host_->messageBoxes()) all += b.text + "|";
        host_->clear();
        return all;
    }
    // A put of `key` by `p` in a child: 1 where it answered 1 without a
    // box, else 0.
    int putAs(const Person& p, const std::string& store, const std::string& key, const stg::Bytes& bytes) {
        return test::runForked([&] {
            if (!become(p)) return 100;
            DrawingStorageCls s;
            if (s.OpenFile(store) != 1) return 101;
            const Long answer = s.PutDrawing("7", key, "1", bytes);
            s.CloseFile();
            return answer == 1 && host_->messageBoxes().empty() ? 1 : 0;
        });
    }
    // The size of the drawing `key` as `p` reads it; -1 where the store
    // does not open.
    int sizeAs(const Person& p, const std::string& store, const std::string& key) {
        return test::runForked([&] {
            if (!become(p)) return 100;
            DrawingStorageCls s;
            if (s.OpenFile(store) != 1) return -1;
            stg::Bytes got;
            return int(s.GetDrawing("7", key, "1", got) / 1000);
        });
    }
    std::shared_ptr<ScriptedDialogHost> host_ = std::make_shared<ScriptedDialogHost>();
};

// A store of its owner's, with its group, a named user and an attribute:
// a group member's put and the superuser's keep every right of it, and the
// named user still reads it.
TEST_F(DrawingStoreRights, APutKeepsOwnerGroupModeListAndAttributes) {
    const stdfs::path folder = home_.path() / "projekt";
    stdfs::create_directories(folder);
    ASSERT_EQ(::chown(folder.c_str(), kOwner.uid, kProjekt), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 02775), 0);
    const std::string store = folder.string() + "/Zeichnungen.stg";
    {
        DrawingStorageCls s;
        ASSERT_EQ(s.OpenFile(store), 1);
        ASSERT_EQ(s.PutDrawing("7", "A", "1", filled(5000, 'a')), 1);
    }
    ASSERT_EQ(::chown(store.c_str(), kOwner.uid, kProjekt), 0);
    ASSERT_EQ(::chmod(store.c_str(), 0660), 0);
    const std::string list = accessList(kNamed.uid);
    if (::setxattr(store.c_str(), "system.posix_acl_access", list.data(), list.size(), 0) != 0)
        GTEST_SKIP() << "no access lists here: " << std::strerror(errno);
    ASSERT_EQ(::setxattr(store.c_str(), "user.projekt", "Los 7", 5, 0), 0);
    const std::string before = rightsOf(store), access = accessOf(store);
    ASSERT_EQ(access, "rw rw rw -- ");

    // A member may not give the file its owner: it lets in whom it did.
    EXPECT_EQ(putAs(kMember, store, "B", filled(6000, 'b')), 1);
    EXPECT_EQ(accessOf(store), access);
    EXPECT_EQ(groupOf(store), std::to_string(kProjekt));
    EXPECT_EQ(attribute(store, "user.projekt"), "Los 7");
    {
        DrawingStorageCls s;
        ASSERT_EQ(s.OpenFile(store), 1);
        EXPECT_EQ(s.PutDrawing("7", "C", "1", filled(7000, 'c')), 1);
    }
    EXPECT_EQ(accessOf(store), access);
    EXPECT_EQ(attribute(store, "user.projekt"), "Los 7");
    EXPECT_EQ(sizeAs(kNamed, store, "B"), 6);
    // The superuser's put gives every right back as it was.
    ASSERT_EQ(::chown(store.c_str(), kOwner.uid, kProjekt), 0);
    ASSERT_EQ(::setxattr(store.c_str(), "system.posix_acl_access", list.data(), list.size(), 0), 0);
    const std::string reset = rightsOf(store);
    {
        DrawingStorageCls s;
        ASSERT_EQ(s.OpenFile(store), 1);
        EXPECT_EQ(s.PutDrawing("7", "D", "1", filled(8000, 'd')), 1);
    }
    EXPECT_EQ(rightsOf(store), reset);
    EXPECT_EQ(rightsOf(store), before);
    EXPECT_EQ(sizeAs(kOwner, store, "C"), 7);
    EXPECT_EQ(shown(), "");
}

// Records the permission bits of every file made through the layer, as
// they are the moment it is made.
class MadeFiles final : public ForwardingFileSystem {
public:
    using ForwardingFileSystem::ForwardingFileSystem;
    Status open(const std::string& path, const OpenMode& mode, std::unique_ptr<File>& file) override {
        Status s = ForwardingFileSystem::open(path, mode, file);
        struct stat st {};
        if (s.ok() && mode.create && file->status(st).ok()) modes.push_back(st.st_mode & 07777);
        return s;
    }
    std::vector<unsigned> modes;
};

// The new file of a put is its writer's alone from its making: its mode
// then, and an outsider trying every name in the folder while puts run.
TEST_F(DrawingStoreRights, ThePutsNewFileIsNeverOpenToAnyoneElse) {
    const stdfs::path folder = home_.path() / "geheim";
    stdfs::create_directories(folder);
    ::chmod(folder.c_str(), 0755);
    const std::string store = folder.string() + "/Geheim.stg";
    const mode_t mask = ::umask(022);
    {
        DrawingStorageCls s;
        ASSERT_EQ(s.OpenFile(store), 1);
    }
    ASSERT_EQ(::chmod(store.c_str(), 0600), 0);
    auto made = std::make_shared<MadeFiles>(currentFileSystem());
    setFileSystem(made);
    {
        DrawingStorageCls s;
        ASSERT_EQ(s.OpenFile(store), 1);
        ASSERT_EQ(s.PutDrawing("7", "G", "1", filled(1000, 's')), 1);
    }
    setFileSystem(nullptr);
    ASSERT_FALSE(made->modes.empty()) << "the put made no file through the file layer";
    for (unsigned m : made->modes) EXPECT_EQ(m & 077, 0u) << std::oct << m;

    const std::string done = home_.folder() + "fertig";
    const std::vector<int> codes = test::runForked(2, [&](int who) {
        if (who == 0) {
            DrawingStorageCls s;
            int failed = s.OpenFile(store) == 1 ? 0 : 50;
            for (int i = 0; i < 60 && failed == 0; ++i)
                failed += s.PutDrawing("7", "G", "1", filled(100000 + std::size_t(i), 's')) == 1 ? 0 : 1;
            s.CloseFile();
            std::ofstream(done) << "x";
            return failed;
        }
        if (!become(kOutsider)) return 100;
        int opened = 0;
        while (::access(done.c_str(), F_OK) != 0) {
            std::error_code ec;
            for (const auto& e : stdfs::directory_iterator(folder, ec)) {
                const int fd = ::open(e.path().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    ++opened;
                    ::close(fd);
                }
            }
        }
        return std::min(opened, 99);
    });
    ::umask(mask);
    EXPECT_EQ(codes, (std::vector<int>{0, 0}));
}

// A folder the putter may not add to (its owner's, or sticky and not his):
// the put works, in place, and the store keeps its drawings and rights.
TEST_F(DrawingStoreRights, AFolderThePutterMayNotAddToTakesThePutInPlace) {
    struct Case {
        const char* name;
        mode_t folderMode;
        uid_t folderOwner;
    };
    for (const Case& c : {Case{"closed", 0755, kOwner.uid}, Case{"sticky", 01777, 0}}) {
        SCOPED_TRACE(c.name);
        const stdfs::path folder = home_.path() / c.name;
        stdfs::create_directories(folder);
        const std::string store = folder.string() + "/Zeichnungen.stg";
        {
            DrawingStorageCls s;
            ASSERT_EQ(s.OpenFile(store), 1);
            ASSERT_EQ(s.PutDrawing("7", "A", "1", filled(4000, 'a')), 1);
        }
        ASSERT_EQ(::chown(store.c_str(), kOwner.uid, kProjekt), 0);
        ASSERT_EQ(::chmod(store.c_str(), 0660), 0);
        ASSERT_EQ(::chown(folder.c_str(), c.folderOwner, 0), 0);
        ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
        const std::string before = rightsOf(store);
        EXPECT_EQ(putAs(kMember, store, "B", filled(5000, 'b')), 1);
        EXPECT_EQ(rightsOf(store), before);
        EXPECT_EQ(sizeAs(kMember, store, "A"), 4);
        EXPECT_EQ(sizeAs(kMember, store, "B"), 5);
    }
    EXPECT_EQ(shown(), "");
}

// The put in place of a sticky folder keeps the old content in its note
// until the new one is whole: a putter killed at any moment leaves the old
// drawing or the new one, whole, for the next opener.
TEST_F(DrawingStoreRights, APutInPlaceKilledLeavesTheOldOrTheNewDrawing) {
    const stdfs::path folder = home_.path() / "sticky";
    stdfs::create_directories(folder);
    const std::string store = folder.string() + "/Zeichnungen.stg";
    {
        DrawingStorageCls s;
        ASSERT_EQ(s.OpenFile(store), 1);
        ASSERT_EQ(s.PutDrawing("7", "K", "1", filled(200000, 'A')), 1);
    }
    ASSERT_EQ(::chown(store.c_str(), kOwner.uid, kProjekt), 0);
    ASSERT_EQ(::chmod(store.c_str(), 0660), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 01777), 0);
    std::mt19937 random(41);
    for (int round = 0; round < 8; ++round) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (!become(kMember)) ::_exit(100);
            DrawingStorageCls s;
            if (s.OpenFile(store) != 1) ::_exit(101);
            for (int i = 1;; ++i) {
                if (s.PutDrawing("7", "K", "1", filled(200000 + std::size_t(i % 2) * 1000, char('A' + i % 2))) != 1)
                    ::_exit(102);
                if (i == 1 && ::write(ready[1], "x", 1) != 1) ::_exit(103);
            }
        }
        char c = 0;
        ASSERT_EQ(::read(ready[0], &c, 1), 1) << round;
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 30000));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        ::close(ready[0]);
        ::close(ready[1]);
        DrawingStorageCls s;
        ASSERT_EQ(s.OpenFile(store), 1) << round << " " << shown();
        stg::Bytes got;
        const Long size = s.GetDrawing("7", "K", "1", got);
        ASSERT_TRUE(size == 200000 || size == 201000) << round << " " << size;
        EXPECT_EQ(got, filled(std::size_t(size), size == 200000 ? 'A' : 'B')) << round;
    }
    EXPECT_EQ(shown(), "");
    // Written in place throughout: the store is still its owner's.
    struct stat st {};
    ASSERT_EQ(::stat(store.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kOwner.uid);
}

}  // namespace
}  // namespace bau
