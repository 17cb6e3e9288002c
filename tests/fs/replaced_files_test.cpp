// A file that a save or a copy replaces keeps what its users had: its
// permission bits, owner and group, its access list and its users' own
// attributes; a save into a folder the user may not add files to writes the
// file in place, and a full disk leaves the old content there, while a
// passing failure of a network drive refuses the save; and two users saving
// the same file at once both finish, leaving one of the two contents whole.

#include "base/file_text.h"
#include "core/automation_error.h"
#include "platform/dialog/scripted_dialog_host.h"
#include "platform/fs/faulty_file_system.h"
#include "platform/fs/forwarding.h"
#include "tests/fs/interposed_rights.h"
#include "tests/fs/savers.h"
#include "tests/support/file_bytes.h"
#include "tests/support/forked.h"
#include "tests/support/size_limit.h"
#include "tests/support/test_support.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <thread>

#include <fcntl.h>
#include <grp.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace bau::test {
namespace {

namespace stdfs = std::filesystem;

// A user other than the one running the tests, who owns no file here.
constexpr uid_t kOther = 4321;
constexpr gid_t kOtherGroup = 4322;

// In a child process: takes that user's id, with `groups` for its other
// groups; false when refused.
bool becomeOther(std::initializer_list<gid_t> groups = {}) {
    return ::setgroups(groups.size(), groups.begin()) == 0 && ::setgid(kOtherGroup) == 0 && ::setuid(kOther) == 0;
}

// Every saver saves generation 1 into the folder, in a child process that
// takes the other user's id (with `groups`) where `other`: the number of
// saves that failed, 100 when the id was refused.
int saveAllAs(const stdfs::path& folder, bool other, std::initializer_list<gid_t> groups) {
    return runForked([&] {
        if (other && !becomeOther(groups)) return 100;
        int failed = 0;
        for (const Saver& saver : savers()) failed += saver.save(folder.string() + "/", 1) ? 0 : 1;
        return failed;
    });
}

class ReplacedFiles : public ApartmentTest {
protected:
    void SetUp() override {
        ApartmentTest::SetUp();
        setDialogHost(std::make_shared<ScriptedDialogHost>());  // every dialog closed: Abbrechen
        putCopySources(dir_.path());
    }

    // A folder of the superuser's in the test's, with `mode` and the copy's
    // sources; the test's folder open to all for reading.
    void makeFolder(const stdfs::path& folder, mode_t mode) {
        stdfs::create_directories(folder);
        ASSERT_EQ(::chmod(dir_.path().c_str(), 0755), 0);
        ASSERT_EQ(::chmod(folder.c_str(), mode), 0);
        putCopySources(folder);
    }

    TempDir dir_;
};

// Every saver over a target of each mode, owned (where the tests may give
// files away) by another user and group: the target keeps its mode, owner
// and group. A file made new gets the usual rights.
TEST_F(ReplacedFiles, AReplacedFileKeepsItsModeOwnerAndGroup) {
    const bool privileged = ::geteuid() == 0;
    const mode_t umaskNow = ::umask(022);
    ::umask(umaskNow);
    for (const Saver& saver : savers()) {
        SCOPED_TRACE(saver.name);
        const stdfs::path target = dir_.path() / saver.file;
        for (const mode_t mode : {0600, 0640, 0660, 0444}) {
            SCOPED_TRACE(mode);
            putBytes(target, "alt");
            ASSERT_EQ(::chmod(target.c_str(), mode), 0);
            if (privileged) {
                ASSERT_EQ(::chown(target.c_str(), kOther, kOtherGroup), 0);
            }
            if (!privileged && (mode & 0200) == 0) continue;  // refused, as a read-only file is
            ASSERT_TRUE(saver.save(dir_.folder(), 1));
            EXPECT_NE(bytesOf(target), "alt");
            struct stat st {};
            ASSERT_EQ(::stat(target.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, mode);
            if (privileged) {
                EXPECT_EQ(st.st_uid, kOther);
                EXPECT_EQ(st.st_gid, kOtherGroup);
            }
        }
        stdfs::remove(target);
        ASSERT_TRUE(saver.save(dir_.folder(), 0));
        struct stat st {};
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0666 & ~umaskNow) << "a file made new";
        EXPECT_EQ(st.st_uid, ::geteuid());
    }
}

// A user who may not give files away (a child process that took another
// user's id) replaces files of the superuser in a folder open to all: a
// file of a group the user belongs to keeps its group and mode; one the
// user writes as one of all others gets the user's group, whose bits are
// then no more than the others'.
TEST_F(ReplacedFiles, AUserWhoMayNotGiveFilesAwayKeepsTheGroupOrNarrowsIt) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs the superuser to take another user's id";
    constexpr gid_t kShared = 4323;
    const stdfs::path folder = dir_.path() / "offen";
    ASSERT_NO_FATAL_FAILURE(makeFolder(folder, 0777));
    struct Case {
        gid_t group;
        mode_t mode;
        gid_t keptGroup;
        mode_t keptMode;
    };
    for (const Case& c : {Case{kShared, 0660, kShared, 0660}, Case{0, 0676, kOtherGroup, 0666}}) {
        SCOPED_TRACE(c.mode);
        for (const Saver& saver : savers()) {
            putBytes(folder / saver.file, "alt");
            ASSERT_EQ(::chown((folder / saver.file).c_str(), 0, c.group), 0);
            ASSERT_EQ(::chmod((folder / saver.file).c_str(), c.mode), 0);
        }
        EXPECT_EQ(saveAllAs(folder, true, {kShared}), 0);
        for (const Saver& saver : savers()) {
            SCOPED_TRACE(saver.name);
            struct stat st {};
            ASSERT_EQ(::stat((folder / saver.file).c_str(), &st), 0);
            EXPECT_NE(bytesOf(folder / saver.file), "alt");
            EXPECT_EQ(st.st_uid, kOther);
            EXPECT_EQ(st.st_gid, c.keptGroup);
            EXPECT_EQ(st.st_mode & 07777, c.keptMode);
        }
    }
}

// The folder belongs to the superuser and its files to another user, who
// may write them but make no new file there. That user's saves (a child
// process that took the user's id) write the files in place, with the same
// content a save beside them writes; a save that outgrows the disk (a file
// size limit) is refused before it changes a byte, and the next one that
// fits is written. Nothing is left in the folder, and what an open for
// writing refuses is refused still.
TEST_F(ReplacedFiles, ASaveInAFolderTheUserMayNotAddToWritesTheFileInPlace) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs the superuser to take another user's id";
    const stdfs::path folder = dir_.path() / "fest";
    ASSERT_NO_FATAL_FAILURE(makeFolder(folder, 0755));
    std::vector<std::string> small, large;
    for (const Saver& saver : savers()) {
        small.push_back(contentOf(saver, dir_.path(), 1));
        large.push_back(contentOf(saver, dir_.path(), 2));
        ASSERT_GT(large.back().size(), 40000u) << saver.name;
        putBytes(folder / saver.file, std::string(1000, 'o'));
        ASSERT_EQ(::chown((folder / saver.file).c_str(), kOther, kOtherGroup), 0);
        ASSERT_EQ(::chmod((folder / saver.file).c_str(), 0640), 0);
    }
    const std::vector<std::string> before = namesIn(folder);
    // Below the large contents, above the small ones and the old.
    constexpr int64_t kLimit = 20000;
    for (std::size_t i = 0; i < savers().size(); ++i) {
        const Saver& saver = savers()[i];
        SCOPED_TRACE(saver.name);
        const int result = runUnderSizeLimit(kLimit, [&] {
            if (!becomeOther()) return 100;
            if (saver.save(folder.string() + "/", 2)) return 101;  // the disk cannot hold it
            if (bytesOf(folder / saver.file) != std::string(1000, 'o')) return 102;
            return saver.save(folder.string() + "/", 1) ? 0 : 103;
        });
        EXPECT_EQ(result, 0) << "101: the large save passed, 102: it changed the old content, 103: the small one failed";
        EXPECT_EQ(bytesOf(folder / saver.file), result == 0 ? small[i] : std::string(1000, 'o'));
        struct stat st {};
        ASSERT_EQ(::stat((folder / saver.file).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        EXPECT_EQ(st.st_uid, kOther);
    }
    EXPECT_EQ(namesIn(folder), before);

    // Written in place, the save still refuses what an open for writing
    // refuses: a link in the file's place (its target stays) and a file
    // another user holds against writing.
    putBytes(folder / "ziel.txt", "alt");
    ASSERT_EQ(::chown((folder / "ziel.txt").c_str(), kOther, kOtherGroup), 0);
    stdfs::create_symlink(folder / "ziel.txt", folder / "link.xml");
    std::unique_ptr<File> held;
    ASSERT_TRUE(
        fileSystem().open(folder.string() + "/export.xml", OpenMode{Access::read, false, Share::denyWrite}, held).ok());
    const int refusals = runForked([&] {
        if (!becomeOther()) return 100;
        if (writeWholeFile(folder.string() + "/link.xml", "neu").code != err::kPathFileAccess) return 101;
        return writeWholeFile(folder.string() + "/export.xml", "neu").code == err::kPermissionDenied ? 0 : 102;
    });
    EXPECT_EQ(refusals, 0) << "101: the link was not refused, 102: the held file was not";
    EXPECT_EQ(bytesOf(folder / "ziel.txt"), "alt");
    EXPECT_EQ(bytesOf(folder / "export.xml"), small[0]);
}

// The same user's saves in place, each with its n-th call of the file
// layer failing (a write cut short half-way): after every run the file
// holds its old content or the new one, and its rights.
TEST_F(ReplacedFiles, ASaveInPlaceFailingAtAnyCallLeavesTheOldOrTheNew) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs the superuser to take another user's id";
    const stdfs::path folder = dir_.path() / "fest";
    ASSERT_NO_FATAL_FAILURE(makeFolder(folder, 0755));
    const std::string old(2500, 'o');
    for (const Saver& saver : savers()) {
        SCOPED_TRACE(saver.name);
        const std::string fresh = contentOf(saver, dir_.path(), 1);
        const stdfs::path target = folder / saver.file;
        putBytes(target, old);
        ASSERT_EQ(::chown(target.c_str(), kOther, kOtherGroup), 0);
        const std::vector<std::string> before = namesIn(folder);
        const int torn = runForked([&] {
            if (!becomeOther()) return 100;
            int torn = 0;
            const int runs = runWithFaults(
                [&] {
                    putBytes(target, old);  // outside the file layer: not counted, never failed
                    (void)saver.save(folder.string() + "/", 1);
                },
                [&](const FaultRun&) {
                    const std::string now = bytesOf(target);
                    if ((now != old && now != fresh) || namesIn(folder) != before) ++torn;
                },
                FaultLoop{FsCall::any, err::kDeviceIo, false, true});
            return runs < 5 ? 101 : std::min(torn, 99);
        });
        EXPECT_EQ(torn, 0) << "100: no user change, 101: too few calls";
        EXPECT_EQ(bytesOf(target), fresh);
    }
}

// An access list in the system's own layout (`system.posix_acl_access`):
// the owner, `colleague` and the group may read and write, all others
// nothing (the mask lets the colleague's rights through).
std::string accessList(uint32_t colleague) {
    std::string list;
    const auto word = [&](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) list += char(value >> (8 * i));
    };
    const auto entry = [&](uint16_t tag, uint16_t rights, uint32_t id) {
        word(tag, 2);
        word(rights, 2);
        word(id, 4);
    };
    constexpr uint32_t kNoId = ~0u;
    word(2, 4);  // the layout's version
    entry(0x01, 6, kNoId);
    entry(0x02, 6, colleague);
    entry(0x04, 6, kNoId);
    entry(0x10, 6, kNoId);
    entry(0x20, 0, kNoId);
    return list;
}

// The attribute's value; empty when the file has none.
std::string attributeOf(const stdfs::path& file, const char* name) {
    std::string value(4096, '\0');
    const ssize_t got = ::getxattr(file.c_str(), name, value.data(), value.size());
    return got < 0 ? std::string() : value.substr(0, std::size_t(got));
}

constexpr char kUserAttribute[] = "user.bauserver.los";

// Gives the file the access list and an attribute of its users' own; the
// system's error where its file system keeps either not.
int giveAttributes(const stdfs::path& file, uint32_t colleague) {
    const std::string list = accessList(colleague);
    if (::setxattr(file.c_str(), kUserAttribute, "Los 7", 5, 0) != 0 ||
        ::setxattr(file.c_str(), "system.posix_acl_access", list.data(), list.size(), 0) != 0)
        return errno;
    return 0;
}

// Every saver over a target given to a colleague through its access list
// and carrying an attribute of its users': the file that takes its place
// has both, and the mode that shows the list's mask. Saved by the test's
// user and, where the tests may take another user's id, by a user of the
// file's group who may not give files away: his file's list then names the
// old owner with the owner's rights.
TEST_F(ReplacedFiles, AReplacedFileKeepsItsAccessListAndItsUsersAttributes) {
    constexpr gid_t kShared = 4323;
    constexpr uint32_t kColleague = 4324;
    const stdfs::path probe = dir_.path() / "probe";
    putBytes(probe, "");
    if (const int e = giveAttributes(probe, kColleague); e != 0)
        GTEST_SKIP() << "the test folder's file system keeps no access lists or user attributes: " << std::strerror(e);
    const bool privileged = ::geteuid() == 0;
    const stdfs::path shared = dir_.path() / "gemeinsam";
    if (privileged) {
        ASSERT_NO_FATAL_FAILURE(makeFolder(shared, 0777));
    }
    for (const bool other : {false, true}) {
        if (other && !privileged) continue;
        SCOPED_TRACE(other ? "saved by a user of the file's group" : "saved by the test's user");
        const stdfs::path folder = other ? shared : dir_.path();
        for (const Saver& saver : savers()) {
            const stdfs::path target = folder / saver.file;
            putBytes(target, "alt");
            if (other) {
                ASSERT_EQ(::chown(target.c_str(), 0, kShared), 0);
            }
            ASSERT_EQ(giveAttributes(target, kColleague), 0);
        }
        const std::string list = attributeOf(folder / savers()[0].file, "system.posix_acl_access");
        ASSERT_FALSE(list.empty());
        EXPECT_EQ(saveAllAs(folder, other, {kShared}), 0);
        for (const Saver& saver : savers()) {
            SCOPED_TRACE(saver.name);
            const stdfs::path target = folder / saver.file;
            EXPECT_NE(bytesOf(target), "alt");
            if (other) {
                const int fd = ::open(target.c_str(), O_RDONLY);
                EXPECT_EQ(interposed::listText(fd),
                          "user::rw-,user:0:rw-,user:4324:rw-,group::rw-,mask::rw-,other::---");
                ::close(fd);
            } else {
                EXPECT_EQ(attributeOf(target, "system.posix_acl_access"), list);
            }
            EXPECT_EQ(attributeOf(target, kUserAttribute), "Los 7");
            struct stat st {};
            ASSERT_EQ(::stat(target.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0660u);
        }
    }
}

// In a child process: from here on every exclusive create of a file fails
// with `e`, as a network drive fails it (a filter of the process's system
// calls); false where the system refuses the filter or it does not hold
// for the create of `probe`.
bool failExclusiveCreates(int e, const stdfs::path& probe) {
    struct sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, args[2])),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, O_EXCL, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (uint32_t(e) & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    struct sock_fprog program = {static_cast<unsigned short>(std::size(filter)), filter};
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
        return false;
    const int fd = ::open(probe.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    if (fd < 0) return errno == e;
    ::close(fd);
    ::unlink(probe.c_str());
    return false;
}

// The exclusive create of the new file fails as a network drive fails it
// (no answer in time, the server gone), or with an error nobody knows: the
// save and the copy are refused as failures of the device (57), the target
// as it was and nothing left beside it. Only a create the user may not
// make (no right in the folder, a read-only share) writes the target in
// place.
TEST_F(ReplacedFiles, APassingErrorOfTheCreateRefusesTheSaveWithTheTargetAsItWas) {
    struct Case {
        int e;
        int32_t reported;  // 0: written in place
    } const cases[] = {
        {ETIMEDOUT, err::kDeviceIo}, {ENOTCONN, err::kDeviceIo}, {EHOSTDOWN, err::kDeviceIo},
        {EPROTO, err::kDeviceIo},    {EACCES, 0},                {EROFS, 0},
    };
    struct Save {
        const char* name;
        const char* file;
        std::function<int32_t(ScriptedDialogHost&)> run;  // the error reported, 0 when saved
    } const saves[] = {
        {"a document's save", "export.xml",
         [&](ScriptedDialogHost&) { return writeWholeFile(dir_.folder() + "export.xml", "neu").code; }},
        {"a copy", "kopie.bin",
         [&](ScriptedDialogHost& host) {
             if (D_FileCopy(dir_.folder() + "quelle1.bin", dir_.folder() + "kopie.bin")) return 0;
             return host.forms().empty() ? -1 : std::stoi(host.forms().back().title.substr(7));  // "Fehler NN"
         }},
    };
    for (const Save& save : saves) {
        SCOPED_TRACE(save.name);
        const stdfs::path target = dir_.path() / save.file;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::strerror(c.e));
            putBytes(target, "alt");
            const std::vector<std::string> before = namesIn(dir_.path());
            const int reported = runForked([&] {
                auto host = std::make_shared<ScriptedDialogHost>();  // the dialog closed: Abbrechen
                setDialogHost(host);
                if (!failExclusiveCreates(c.e, dir_.path() / "probe")) return 255;
                return int(save.run(*host));
            });
            if (reported == 255) GTEST_SKIP() << "the system filters no calls of a process here";
            EXPECT_EQ(reported, c.reported);
            EXPECT_EQ(bytesOf(target) == "alt", c.reported != 0);
            EXPECT_EQ(namesIn(dir_.path()), before);
        }
    }
}

// A rename that takes 100 ms, as on a slow network drive.
class SlowRenames final : public ForwardingFileSystem {
public:
    using ForwardingFileSystem::ForwardingFileSystem;
    Status replace(const std::string& from, const std::string& to) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return ForwardingFileSystem::replace(from, to);
    }
    Status replaceHeld(File& made, const std::string& to) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return ForwardingFileSystem::replaceHeld(made, to);
    }
};

// Two users save one file at once, the second starting while the first is
// putting its file in place (renames slowed down): both saves succeed, and
// the file holds one of the two contents whole.
TEST_F(ReplacedFiles, TwoSavesOfOneFileAtOnceBothFinish) {
    const std::vector<const Saver*> concurrent = {&savers()[0], &savers()[3], &savers()[4]};
    for (const Saver* saver : concurrent) {
        SCOPED_TRACE(saver->name);
        const std::string first = contentOf(*saver, dir_.path(), 0), second = contentOf(*saver, dir_.path(), 1);
        ASSERT_NE(first, second);
        constexpr int kRounds = 3;
        for (int round = 0; round < kRounds; ++round) {
            const std::vector<int> ends = runForked(2, [&](int who) {
                setFileSystem(std::make_shared<SlowRenames>(currentFileSystem()));
                if (who == 1) std::this_thread::sleep_for(std::chrono::milliseconds(40));
                return saver->save(dir_.folder(), who) ? 0 : 1;
            });
            EXPECT_EQ(ends, (std::vector<int>{0, 0})) << "round " << round;
            const std::string now = bytesOf(dir_.path() / saver->file);
            EXPECT_TRUE(now == first || now == second) << "round " << round << ": " << now.size() << " bytes";
        }
    }
}

}  // namespace
}  // namespace bau::test
