// A file that a save replaces lets in exactly whom the old one let in,
// whoever saves it: in an office whose folder is shared through access
// lists, each person may read and write each saved file as before, no
// more and no less; a step of the rights that fails refuses the save with
// the target as it was.

#include "platform/dialog/scripted_dialog_host.h"
#include "tests/fs/interposed_rights.h"
#include "tests/fs/savers.h"
#include "tests/support/file_bytes.h"
#include "tests/support/forked.h"
#include "tests/support/test_support.h"

#include <algorithm>
#include <cerrno>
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

// The office. A owns the files (group G), B is another member of G, C is
// named in the files' lists (and in the folder's) but is neither, D is in
// a group H the lists name, E is everybody else, F is named only in the
// folder's default entries. Numeric ids that no user of the system has.
constexpr gid_t kG = 5201, kH = 5204;
struct Person {
    const char* name;
    uid_t uid;
    gid_t gid;
    std::vector<gid_t> groups;
};
const Person kRoot{"root", 0, 0, {0}};
const Person kA{"A", 5101, kG, {kG}};
const Person kB{"B", 5102, 5212, {5212, kG}};
const Person kC{"C", 5103, 5213, {5213}};
const Person kD{"D", 5104, 5214, {5214, kH}};
const Person kE{"E", 5105, 5215, {5215}};
const Person kF{"F", 5106, 5216, {5216}};
const Person* const kOffice[] = {&kA, &kB, &kC, &kD, &kE, &kF};

// In a child process: takes the person's ids; false when refused.
bool become(const Person& p) {
    if (p.uid == 0) return true;
    return ::setgroups(p.groups.size(), p.groups.data()) == 0 && ::setgid(p.gid) == 0 && ::setuid(p.uid) == 0;
}

// Sets the file's access list from the system's text form; false where
// its file system keeps none.
bool setList(const stdfs::path& file, const char* text, acl_type_t type = ACL_TYPE_ACCESS) {
    acl_t list = ::acl_from_text(text);
    if (list == nullptr) return false;
    const bool set = ::acl_set_file(file.c_str(), type, list) == 0;
    ::acl_free(list);
    return set;
}

// The targets' rights: each an access list, the owner A, the group G.
struct Kind {
    const char* name;
    const char* list;
    std::vector<const Person*> savers;  // who may write it
};
const Kind kKinds[] = {
    {"0660 without a list of its own", "u::rw-,g::rw-,o::---", {&kRoot, &kA, &kB}},
    {"0660 with C rw and H r", "u::rw-,u:5103:rw-,g::rw-,g:5204:r--,m::rw-,o::---", {&kRoot, &kA, &kB, &kC}},
    {"0664 with C rw and E nothing", "u::rw-,u:5103:rw-,u:5105:---,g::rw-,m::rw-,o::r--", {&kRoot, &kA, &kB, &kC}},
};

// The person's reads and writes of each file, one child each: "A rw" ...
std::vector<std::string> accessOf(const std::vector<stdfs::path>& files) {
    std::vector<std::string> out(files.size());
    for (const Person* p : kOffice) {
        int pipeEnds[2];
        if (::pipe(pipeEnds) != 0) return {};
        const int result = runForked([&] {
            if (!become(*p)) return 100;
            std::string seen;
            for (const stdfs::path& file : files)
                for (const int flags : {O_RDONLY, O_WRONLY}) {
                    const int fd = ::open(file.c_str(), flags | O_NONBLOCK);
                    seen += fd < 0 ? '-' : flags == O_RDONLY ? 'r' : 'w';
                    if (fd >= 0) ::close(fd);
                }
            return ::write(pipeEnds[1], seen.data(), seen.size()) == ssize_t(seen.size()) ? 0 : 101;
        });
        ::close(pipeEnds[1]);
        char seen[64] = {};
        const ssize_t got = ::read(pipeEnds[0], seen, sizeof seen);
        ::close(pipeEnds[0]);
        EXPECT_EQ(result, 0) << p->name;
        for (std::size_t i = 0; i < files.size(); ++i)
            out[i] += std::string(" ") + p->name + " " +
                      (got >= ssize_t(2 * i + 2) ? std::string(seen + 2 * i, 2) : std::string("??"));
    }
    return out;
}

std::vector<std::string> namesIn(const stdfs::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : stdfs::directory_iterator(folder)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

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
        if (::geteuid() != 0) GTEST_SKIP() << "needs the superuser to take the office's ids";
        const stdfs::path probe = dir_.path() / "probe";
        putBytes(probe, "");
        if (!setList(probe, "u::rw-,u:5103:rw-,g::r--,m::rw-,o::---"))
            GTEST_SKIP() << "the test folder's file system keeps no access lists: " << std::strerror(errno);
        // The office's folder: A's, group G, 0775, C rwx in its list, F rw
        // in its default entries.
        ASSERT_EQ(::chmod(dir_.path().c_str(), 0755), 0);
        stdfs::create_directories(folder_);
        ASSERT_EQ(::chown(folder_.c_str(), kA.uid, kG), 0);
        ASSERT_TRUE(setList(folder_, "u::rwx,u:5103:rwx,g::rwx,m::rwx,o::r-x"));
        ASSERT_TRUE(setList(folder_, "u::rwx,u:5106:rw-,g::rwx,m::rwx,o::r-x", ACL_TYPE_DEFAULT));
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

    // Every saver saves as the person (after `prepare`, in the child): the
    // number of saves that failed, 100 when the ids were refused.
    int saveAllAs(const Person& p, const std::function<void()>& prepare = {}) {
        return runForked([&] {
            if (!become(p)) return 100;
            if (prepare) prepare();
            int failed = 0;
            for (const Saver& saver : savers()) failed += saver.save(folder_.string() + "/", 1) ? 0 : 1;
            return failed;
        });
    }

    TempDir dir_;
    const stdfs::path folder_ = dir_.path() / "buero";
};

// Each kind of target saved by each of its writers with every saver: each
// person's reads and writes of each file are what they were.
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
// drive fails it, or is cut by a signal once, in a save by the superuser
// (who may give the file to A) and by B (who may not): a failure refuses
// every save with the target as it was and nothing left beside it; a cut
// call is made again, and a refusal this user or this file system may
// make lets the save go on; either way nobody's access changes.
TEST_F(ReplacedRights, AFailedStepOfTheRightsRefusesTheSave) {
    struct Case {
        const char* step;
        bool owner;  // else the attribute copy
        int error;
        int times;  // -1: every call
        bool refused;
    } const cases[] = {
        {"owner", true, ESTALE, -1, true},          {"owner", true, EIO, -1, true},
        {"owner", true, ETIMEDOUT, -1, true},       {"owner", true, 200, -1, true},  // an errno nobody knows
        {"owner", true, EINTR, 1, false},           {"attributes", false, EIO, -1, true},
        {"attributes", false, ENOSPC, -1, true},    {"attributes", false, ETIMEDOUT, -1, true},
        {"attributes", false, EINTR, 1, false},     {"attributes", false, ENOTSUP, -1, false},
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
            const int failed = saveAllAs(*saver, [&] {
                (c.owner ? interposed::rightsCalls().changeOwner : interposed::rightsCalls().setAttribute) = {
                    c.error, c.times};
            });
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
        const std::vector<std::string> names = namesIn(plain);
        const std::vector<std::string> before = accessOf(files);
        const int failed = runForked([&] {
            if (!become(*saver)) return 100;
            interposed::rightsCalls().noLists = true;
            int failed = 0;
            for (const Saver& s : savers()) failed += s.save(plain.string() + "/", 1) ? 0 : 1;
            return failed;
        });
        EXPECT_EQ(failed, 0);
        EXPECT_EQ(namesIn(plain), names);
        const std::vector<std::string> after = accessOf(files);
        for (std::size_t i = 0; i < files.size(); ++i) {
            SCOPED_TRACE(savers()[i].name);
            EXPECT_NE(bytesOf(files[i]), "alt");
            EXPECT_EQ(after[i], before[i]);
            struct stat st {};
            ASSERT_EQ(::stat(files[i].c_str(), &st), 0);
            EXPECT_EQ(st.st_uid, kA.uid);
            EXPECT_EQ(st.st_gid, kG);
            EXPECT_EQ(st.st_mode & 07777, 0660u);
        }
    }
}

}  // namespace
}  // namespace bau::test
