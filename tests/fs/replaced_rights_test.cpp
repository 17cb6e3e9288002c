// A file that a save replaces lets in exactly whom the old one let in,
// whoever saves it: in an office whose folder is shared through access
// lists (office.h), each person may read and write each saved file as
// before, no more and no less; where the saver's new file cannot say the
// old list, the target is written in place; a step of the rights that
// fails, or rights that cannot be read, refuse the save with the target as
// it was.

#include "platform/dialog/scripted_dialog_host.h"
#include "tests/fs/interposed_rights.h"
#include "tests/fs/office.h"
#include "tests/fs/savers.h"
#include "tests/support/file_bytes.h"
#include "tests/support/forked.h"
#include "tests/support/test_support.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>

#include <fcntl.h>
#include <grp.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace bau::test {
namespace {

namespace stdfs = std::filesystem;

using namespace office;

// The file's owner, group, mode and list, and an attribute of its users'.
std::string rightsOf(const stdfs::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return "gone";
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK);
    std::string list = fd >= 0 ? interposed::listText(fd) : "?";
    if (fd >= 0) ::close(fd);
    char value[64] = {};
    const ssize_t got = ::getxattr(file.c_str(), "user.bauserver.los", value, sizeof value);
    return std::to_string(st.st_uid) + ":" + std::to_string(st.st_gid) + " " + std::to_string(st.st_mode & 07777) +
           " " + list + " " + (got > 0 ? std::string(value, std::size_t(got)) : "");
}

class ReplacedRights : public ApartmentTest {
protected:
    void SetUp() override {
        ApartmentTest::SetUp();
        setDialogHost(std::make_shared<ScriptedDialogHost>());  // every dialog closed: Abbrechen
        interposed::rightsCalls() = {};
        if (const std::string why = unavailable(dir_.path()); !why.empty()) GTEST_SKIP() << why;
        ASSERT_TRUE(makeFolder(folder_));
        putCopySources(folder_);
    }

    // Every saver's target, "alt", A's and G's with the kind's list (none
    // inherited from the folder) and an attribute of its users'.
    void makeTargets(const Kind& kind) {
        for (const Saver& saver : savers()) {
            const stdfs::path target = folder_ / saver.file;
            stdfs::remove(target);
            putBytes(target, "alt");
            ASSERT_EQ(::chown(target.c_str(), kA.uid, kG), 0);
            ASSERT_TRUE(setList(target, kind.list));
            ASSERT_EQ(::setxattr(target.c_str(), "user.bauserver.los", "Los 7", 5, 0), 0);
        }
    }

    std::vector<stdfs::path> targets() const {
        std::vector<stdfs::path> out;
        for (const Saver& saver : savers()) out.push_back(folder_ / saver.file);
        return out;
    }

    // Every saver saves as the person (after `prepare`, in the child) into
    // `folder` (the office's by default): the number of saves that failed,
    // 100 when the ids were refused.
    int saveAllAs(const Person& p, const std::function<void()>& prepare = {}, stdfs::path folder = {}) {
        if (folder.empty()) folder = folder_;
        return runForked([&] {
            if (!become(p)) return 100;
            if (prepare) prepare();
            int failed = 0;
            for (const Saver& saver : savers()) failed += saver.save(folder.string() + "/", 1) ? 0 : 1;
            return failed;
        });
    }

    // Every saver saves `files` in `folder` as the person, on a file system
    // without lists: each saved, nothing left beside, and everybody's
    // access to each as before.
    void saveWithoutLists(const Person& p, const stdfs::path& folder, const std::vector<stdfs::path>& files) {
        const std::vector<std::string> names = namesIn(folder);
        const std::vector<std::string> before = accessOf(files);
        EXPECT_EQ(saveAllAs(p, [] { interposed::rightsCalls().noLists = true; }, folder), 0);
        EXPECT_EQ(namesIn(folder), names);
        const std::vector<std::string> after = accessOf(files);
        for (std::size_t i = 0; i < files.size(); ++i) {
            SCOPED_TRACE(savers()[i].name);
            EXPECT_NE(bytesOf(files[i]), "alt");
            EXPECT_EQ(after[i], before[i]);
        }
    }

    TempDir dir_;
    const stdfs::path folder_ = dir_.path() / "buero";
};

// Each kind of target saved by each of its writers with every saver: each
// person's reads and writes of each file are what they were. A saver
// outside G whose group cannot say the list (a group entry or the mask
// gives less than all others have) writes the target in place.
TEST_F(ReplacedRights, NobodyGainsOrLosesAccessWhoeverSaves) {
    for (const Kind& kind : kKinds) {
        for (const Person* saver : kind.savers) {
            SCOPED_TRACE(std::string(kind.name) + ", saved by " + saver->name);
            ASSERT_NO_FATAL_FAILURE(makeTargets(kind));
            const std::vector<std::string> before = accessOf(targets());
            EXPECT_EQ(saveAllAs(*saver), 0);
            const std::vector<std::string> after = accessOf(targets());
            for (std::size_t i = 0; i < savers().size(); ++i) {
                EXPECT_NE(bytesOf(targets()[i]), "alt") << savers()[i].name;
                EXPECT_EQ(after[i], before[i]) << savers()[i].name << ": " << rightsOf(targets()[i]);
            }
        }
    }
}

// The change of owner or the copy of the attributes fails as a network
// drive fails it, or is cut by a signal once, or the rights cannot be read
// (no descriptor left for the hold of the target's attributes), in a save
// by the superuser (who may give the file to A) and by B (who may not): a
// failure refuses every save with the target as it was and nothing left
// beside it; a cut call is made again, and a refusal this user or this
// file system may make lets the save go on; either way nobody's access
// changes.
TEST_F(ReplacedRights, AFailedStepOfTheRightsRefusesTheSave) {
    using Calls = interposed::RightsCalls;
    struct Case {
        const char* step;
        interposed::Failing Calls::*call;
        int error;
        int times;  // -1: every call
        bool refused;
    } const cases[] = {
        {"owner", &Calls::changeOwner, ESTALE, -1, true},
        {"owner", &Calls::changeOwner, EIO, -1, true},
        {"owner", &Calls::changeOwner, ETIMEDOUT, -1, true},
        {"owner", &Calls::changeOwner, 200, -1, true},  // an errno nobody knows
        {"owner", &Calls::changeOwner, EINTR, 1, false},
        {"attributes", &Calls::setAttribute, EIO, -1, true},
        {"attributes", &Calls::setAttribute, ENOSPC, -1, true},
        {"attributes", &Calls::setAttribute, ETIMEDOUT, -1, true},
        {"attributes", &Calls::setAttribute, EINTR, 1, false},
        {"attributes", &Calls::setAttribute, ENOTSUP, -1, false},
        {"the hold of the rights", &Calls::duplicate, EMFILE, -1, true},
    };
    const Kind& kind = kKinds[1];
    for (const Person* saver : {&kRoot, &kB}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.step) + " failing with " + std::strerror(c.error) + " (" +
                         std::to_string(c.times) + "), saved by " + saver->name);
            ASSERT_NO_FATAL_FAILURE(makeTargets(kind));
            std::vector<std::string> rightsBefore;
            for (const stdfs::path& t : targets()) rightsBefore.push_back(rightsOf(t));
            const std::vector<std::string> names = namesIn(folder_);
            const std::vector<std::string> before = accessOf(targets());
            const int failed =
                saveAllAs(*saver, [&] { interposed::rightsCalls().*c.call = {c.error, c.times}; });
            EXPECT_EQ(failed, c.refused ? int(savers().size()) : 0);
            const std::vector<std::string> after = accessOf(targets());
            for (std::size_t i = 0; i < savers().size(); ++i) {
                SCOPED_TRACE(savers()[i].name);
                EXPECT_EQ(after[i], before[i]) << rightsOf(targets()[i]);
                if (c.refused) {
                    EXPECT_EQ(bytesOf(targets()[i]), "alt");
                    EXPECT_EQ(rightsOf(targets()[i]), rightsBefore[i]);
                } else {
                    EXPECT_NE(bytesOf(targets()[i]), "alt");
                }
            }
            if (c.refused) {
                EXPECT_EQ(namesIn(folder_), names);
            }
        }
    }
}

// A file system that keeps no access lists (a share): the superuser's new
// file, which can be A's and G's, takes the target's place with its mode;
// B's cannot, so B writes the target in place. Either way the file stays
// A's and G's with its mode, and nobody's access changes.
TEST_F(ReplacedRights, WithoutListsAFileThatCannotKeepItsOwnerIsWrittenInPlace) {
    const stdfs::path plain = dir_.path() / "ohne";
    stdfs::create_directories(plain);
    ASSERT_EQ(::chown(plain.c_str(), kA.uid, kG), 0);
    ASSERT_EQ(::chmod(plain.c_str(), 0775), 0);
    putCopySources(plain);
    std::vector<stdfs::path> files;
    for (const Saver& saver : savers()) files.push_back(plain / saver.file);
    for (const Person* saver : {&kRoot, &kB}) {
        SCOPED_TRACE(std::string("saved by ") + saver->name);
        for (const stdfs::path& target : files) {
            putBytes(target, "alt");
            ASSERT_EQ(::chown(target.c_str(), kA.uid, kG), 0);
            ASSERT_EQ(::chmod(target.c_str(), 0660), 0);
        }
        ASSERT_NO_FATAL_FAILURE(saveWithoutLists(*saver, plain, files));
        for (std::size_t i = 0; i < files.size(); ++i) {
            SCOPED_TRACE(savers()[i].name);
            struct stat st {};
            ASSERT_EQ(::stat(files[i].c_str(), &st), 0);
            EXPECT_EQ(st.st_uid, kA.uid);
            EXPECT_EQ(st.st_gid, kG);
            EXPECT_EQ(st.st_mode & 07777, 0660u);
        }
    }
}

// A file system that keeps no access lists: where a mode of the saver's
// new file says exactly whom the target let in, the save goes beside (a
// new file, of the saver's, with the target's mode); where none can (the
// old owner, or the old group's members, would fall into a class that
// gives them other rights), the target is written in place, keeping its
// owner and group. Either way everybody's access is what it was. The
// owner A is in G, not in K (E is); B is in G, C in neither.
TEST_F(ReplacedRights, WithoutListsASaveGoesBesideWhereAModeSaysTheRights) {
    const stdfs::path plain = dir_.path() / "freigabe";
    stdfs::create_directories(plain);
    ASSERT_EQ(::chmod(plain.c_str(), 0777), 0);
    putCopySources(plain);
    std::vector<stdfs::path> files;
    for (const Saver& saver : savers()) files.push_back(plain / saver.file);
    struct Case {
        mode_t mode;
        gid_t group;
        const Person* saver;
        bool beside;
    } const cases[] = {
        // Another user saves: exact only where the old owner, who may be in
        // the group or not, had what the group and all others had.
        {0666, kG, &kB, true},
        {0666, kG, &kC, true},
        {0660, kG, &kB, false},  // A, in G or not, would get G's or the others' rights
        {0664, kG, &kB, false},
        {0646, kG, &kC, false},
        {0766, kG, &kC, false},  // A alone may execute
        // The owner saves from outside the group: he stays the owner, and
        // the group's members and all others fall into the same classes:
        // exact where they had the same.
        {0600, kK, &kA, true},
        {0644, kK, &kA, true},
        {0666, kK, &kA, true},
        {0755, kK, &kA, true},
        {0640, kK, &kA, false},
        {0606, kK, &kA, false},  // E, in K, would gain
        {0660, kK, &kA, false},
        // The owner in the group keeps both.
        {0640, kG, &kA, true},
    };
    for (const Case& c : cases) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", unsigned(c.mode));
        SCOPED_TRACE(std::string(mode) + ", group " + std::to_string(c.group) + ", saved by " + c.saver->name);
        std::vector<ino_t> inodes;
        for (const stdfs::path& target : files) {
            stdfs::remove(target);
            putBytes(target, "alt");
            ASSERT_EQ(::chown(target.c_str(), kA.uid, c.group), 0);
            ASSERT_EQ(::chmod(target.c_str(), c.mode), 0);
            struct stat st {};
            ASSERT_EQ(::stat(target.c_str(), &st), 0);
            inodes.push_back(st.st_ino);
        }
        ASSERT_NO_FATAL_FAILURE(saveWithoutLists(*c.saver, plain, files));
        for (std::size_t i = 0; i < files.size(); ++i) {
            SCOPED_TRACE(savers()[i].name);
            struct stat st {};
            ASSERT_EQ(::stat(files[i].c_str(), &st), 0);
            EXPECT_EQ(st.st_ino != inodes[i], c.beside) << (c.beside ? "written in place" : "replaced");
            EXPECT_EQ(st.st_mode & 07777, c.mode);
            EXPECT_EQ(st.st_uid, c.beside ? c.saver->uid : kA.uid);
        }
    }
}

}  // namespace
}  // namespace bau::test
