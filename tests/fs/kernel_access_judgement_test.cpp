// Who may write a file, as the server judges it (`sys::accessFor`), and
// whether everyone who may write a note may write its data file
// (`sys::writersWithin`), held against the system's own answer: random
// rights of a note and a data file (owner, owning group, named users and
// groups, a mask or none, an empty one among them, all others), asked of
// the system by processes that take every user the lists may name and one
// they name not, in every set of the groups they may name. And the rights
// the server gives a note or a save's new file in another's place, held
// against the same answers.

#include "core/status.h"
#include "platform/fs/posix_access_lists.h"
#include "platform/fs/posix_attributes.h"
#include "tests/support/forked.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bau::test {
namespace {

namespace stdfs = std::filesystem;

// The ids the lists draw from, numbers no user of the system has; a user
// and a group no list names (the askers' own group).
constexpr uid_t kUsers[] = {6101, 6102, 6103, 6104, 6105, 6106};
constexpr gid_t kGroups[] = {6201, 6202, 6203, 6204, 6205};
constexpr uid_t kNobodysUser = 6199;
constexpr gid_t kNobodysGroup = 6299;
constexpr std::size_t kGroupSets = std::size_t{1} << std::size(kGroups);

// A file's rights drawn at random: an owner and group from the pools, up
// to three named users and groups, a mask where they need one and else
// now and then, empty one time in three; any bits.
struct Rights {
    uid_t owner = 0;
    gid_t group = 0;
    std::string list;
};

std::string bitsText(unsigned bits) {
    return std::string{bits & 4 ? 'r' : '-', bits & 2 ? 'w' : '-', bits & 1 ? 'x' : '-'};
}

template <typename Id, std::size_t N>
std::vector<Id> someOf(const Id (&pool)[N], std::mt19937& random) {
    std::vector<Id> all(std::begin(pool), std::end(pool));
    std::shuffle(all.begin(), all.end(), random);
    all.resize(random() % 4);
    return all;
}

Rights randomRights(std::mt19937& random) {
    Rights r;
    r.owner = kUsers[random() % std::size(kUsers)];
    r.group = kGroups[random() % std::size(kGroups)];
    const auto bits = [&] { return bitsText(unsigned(random() % 8)); };
    r.list = "u::" + bits() + ",g::" + bits() + ",o::" + bits();
    const std::vector<uid_t> users = someOf(kUsers, random);
    const std::vector<gid_t> groups = someOf(kGroups, random);
    for (const uid_t u : users) r.list += ",u:" + std::to_string(u) + ":" + bits();
    for (const gid_t g : groups) r.list += ",g:" + std::to_string(g) + ":" + bits();
    if (!users.empty() || !groups.empty() || random() % 2 == 0)
        r.list += ",m::" + (random() % 3 == 0 ? std::string("---") : bits());
    return r;
}

// Makes the file with the rights: "" when done, else why not (ENOTSUP:
// the file system keeps no lists).
std::string make(const stdfs::path& file, const Rights& r) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return std::strerror(errno);
    acl_t list = ::acl_from_text(r.list.c_str());
    std::string why;
    if (::fchown(fd, r.owner, r.group) != 0) why = std::strerror(errno);
    else if (list == nullptr) why = "no list from " + r.list;
    else if (::acl_set_fd(fd, list) != 0) why = errno == ENOTSUP ? "ENOTSUP" : std::strerror(errno);
    if (list != nullptr) ::acl_free(list);
    ::close(fd);
    return why;
}

// The groups of the set numbered `set` (a bit for each of kGroups).
std::vector<gid_t> groupSet(std::size_t set) {
    std::vector<gid_t> out;
    for (std::size_t i = 0; i < std::size(kGroups); ++i)
        if ((set >> i & 1) != 0) out.push_back(kGroups[i]);
    return out;
}

// The askers: every user of the pool and one no list names.
std::vector<uid_t> askers() {
    std::vector<uid_t> all(std::begin(kUsers), std::end(kUsers));
    all.push_back(kNobodysUser);
    return all;
}

// The system's answer to `user` in exactly the groups `groups` (and his
// own, which no list names), whether he may write each of `files` ('1') or
// not ('0'), asked in one child that takes those ids.
std::string systemsAnswer(uid_t user, const std::vector<gid_t>& groups, const std::vector<stdfs::path>& files) {
    return toldByChild([&](std::string& told) {
        if (::setgroups(groups.size(), groups.data()) != 0 ||
            ::setresgid(kNobodysGroup, kNobodysGroup, kNobodysGroup) != 0 || ::setresuid(user, user, user) != 0)
            return 100;
        told.reserve(files.size());
        for (const stdfs::path& f : files) told += ::faccessat(AT_FDCWD, f.c_str(), W_OK, AT_EACCESS) == 0 ? '1' : '0';
        return 0;
    });
}

// The system's answers for every asker in every set of the groups:
// [asker][set][file].
using Answers = std::vector<std::vector<std::string>>;
bool askSystem(const std::vector<uid_t>& users, const std::vector<stdfs::path>& files, Answers& answers) {
    answers.assign(users.size(), {});
    for (std::size_t u = 0; u < users.size(); ++u)
        for (std::size_t set = 0; set < kGroupSets; ++set) {
            answers[u].push_back(systemsAnswer(users[u], groupSet(set), files));
            if (answers[u].back().size() != files.size()) {
                ADD_FAILURE() << "the asker told: " << answers[u].back();
                return false;
            }
        }
    return true;
}

// The rights of the file at `path` as the server reads them: its mode,
// owner, group and a hold on its attributes.
bool rightsOf(const stdfs::path& path, FileRights& r) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    const bool got = fd >= 0 && ::fstat(fd, &st) == 0 && sys::holdAttributes(fd, r.attributes).ok();
    if (fd >= 0) ::close(fd);
    r.mode = st.st_mode & 0777;
    r.owner = st.st_uid;
    r.group = st.st_gid;
    return got;
}

std::string shownRights(const Rights& r) {
    return std::to_string(r.owner) + ":" + std::to_string(r.group) + " " + r.list;
}

class KernelAccessJudgement : public testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "needs the superuser to take other users' ids";
        ASSERT_EQ(::chmod(dir_.path().c_str(), 0755), 0);
    }

    // `count` files of random rights in the folder, named by `name` and
    // their number: false, the test skipped, where the file system keeps
    // no lists.
    bool makeRandom(std::size_t count, const char* name, std::vector<Rights>& rights,
                    std::vector<stdfs::path>& files) {
        for (std::size_t i = 0; i < count; ++i) {
            rights.push_back(randomRights(random_));
            files.push_back(dir_.path() / (name + std::to_string(i)));
            const std::string why = make(files.back(), rights.back());
            if (why == "ENOTSUP") {
                [] { GTEST_SKIP() << "the test folder's file system keeps no access lists"; }();
                return false;
            }
            EXPECT_EQ(why, "") << rights.back().list;
            if (!why.empty()) return false;
        }
        return true;
    }

    TempDir dir_;
    std::mt19937 random_{20261217};
};

// 2,400 pairs of a note's and a data file's rights, each file asked of by
// every user in every set of the groups: the server's judgement of each
// file is the system's answer, and a note's writers are within its data
// file's exactly where nobody but the two owners may write the note and
// not the file.
TEST_F(KernelAccessJudgement, TheServerJudgesWritersAsTheSystemDoes) {
    constexpr std::size_t kPairs = 2400;
    std::vector<Rights> rights;
    std::vector<stdfs::path> files;
    // Notes at even numbers, each one's data file after it.
    if (!makeRandom(2 * kPairs, "file", rights, files)) return;
    const std::vector<uid_t> users = askers();
    Answers answers;
    if (!askSystem(users, files, answers)) return;

    int wrongAccess = 0, wrongWithin = 0;
    for (std::size_t pair = 0; pair < kPairs; ++pair) {
        const std::size_t note = 2 * pair, data = note + 1;
        FileRights noteRights, dataRights;
        ASSERT_TRUE(rightsOf(files[note], noteRights) && rightsOf(files[data], dataRights));
        bool systemWithin = true;
        for (std::size_t u = 0; u < users.size(); ++u)
            for (std::size_t set = 0; set < kGroupSets; ++set) {
                std::vector<gid_t> groups = groupSet(set);
                groups.push_back(kNobodysGroup);
                for (const std::size_t f : {note, data}) {
                    sys::AccessFor access;
                    ASSERT_TRUE(sys::accessFor(f == note ? noteRights : dataRights, users[u], groups, access).ok());
                    const bool system = answers[u][set][f] == '1', server = (access.bits & 2) != 0;
                    if (system != server && ++wrongAccess <= 10)
                        ADD_FAILURE() << "user " << users[u] << " in the groups of set " << set << ", file "
                                      << shownRights(rights[f]) << ": the system says "
                                      << (system ? "writes" : "writes not");
                }
                if (users[u] != rights[note].owner && users[u] != rights[data].owner &&
                    answers[u][set][note] == '1' && answers[u][set][data] == '0')
                    systemWithin = false;
            }
        bool within = false;
        ASSERT_TRUE(sys::writersWithin(noteRights, dataRights, within).ok());
        if (within != systemWithin && ++wrongWithin <= 10)
            ADD_FAILURE() << "note " << shownRights(rights[note]) << ", data file " << shownRights(rights[data])
                          << ": the system says " << (systemWithin ? "within" : "not within");
    }
    EXPECT_EQ(wrongAccess, 0) << "judgements of a file that are not the system's";
    EXPECT_EQ(wrongWithin, 0) << "pairs whose writers are judged otherwise than by the system";
}

// 1,600 data files of random rights, each given two files of another
// owner and group (drawn from the same ids, now and then the same) made
// as a writer makes them: a note, whose rights are narrowed where they
// cannot be had, and a save's new file, refused (75) where they cannot.
// By the system's answer nobody but the owners may write a note who may
// not write its data file, and every user but the new file's owner may
// write a new file that was given the rights exactly where he may write
// the data file.
TEST_F(KernelAccessJudgement, TheRightsGivenToANoteOrANewFileLetInNobodyFurther) {
    constexpr std::size_t kFiles = 1600;
    std::vector<Rights> rights;
    std::vector<stdfs::path> files;
    if (!makeRandom(kFiles, "data", rights, files)) return;
    std::vector<bool> given(kFiles, false);
    std::vector<std::string> made(kFiles);  // the made files' owner and group
    for (std::size_t i = 0; i < kFiles; ++i) {
        FileRights r;
        ASSERT_TRUE(rightsOf(files[i], r));
        const uid_t owner = kUsers[random_() % std::size(kUsers)];
        const gid_t group = kGroups[random_() % std::size(kGroups)];
        made[i] = std::to_string(owner) + ":" + std::to_string(group);
        for (const bool narrowed : {true, false}) {
            files.push_back(dir_.path() / ((narrowed ? "note" : "new") + std::to_string(i)));
            const int fd = ::open(files.back().c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::fchown(fd, owner, group), 0);
            r.narrowed = narrowed;
            const Status s = sys::giveAccessOf(r, fd);
            ::close(fd);
            if (narrowed) {
                ASSERT_TRUE(s.ok()) << s.detail;
            } else {
                ASSERT_TRUE(s.ok() || s.code == err::kPathFileAccess) << s.detail;
                given[i] = s.ok();
            }
        }
    }
    const std::vector<uid_t> users = askers();
    Answers answers;
    if (!askSystem(users, files, answers)) return;

    int wider = 0, inexact = 0;
    for (std::size_t i = 0; i < kFiles; ++i) {
        const std::size_t note = kFiles + 2 * i, fresh = note + 1;
        const uid_t madeOwner = uid_t(std::stoul(made[i]));
        for (std::size_t u = 0; u < users.size(); ++u) {
            if (users[u] == madeOwner) continue;
            for (std::size_t set = 0; set < kGroupSets; ++set) {
                const char data = answers[u][set][i];
                if (users[u] != rights[i].owner && answers[u][set][note] == '1' && data == '0' && ++wider <= 10)
                    ADD_FAILURE() << "user " << users[u] << " in the groups of set " << set
                                  << " may write the note " << made[i] << " but not its data file "
                                  << shownRights(rights[i]);
                if (given[i] && answers[u][set][fresh] != data && ++inexact <= 10)
                    ADD_FAILURE() << "user " << users[u] << " in the groups of set " << set
                                  << (data == '1' ? " may not" : " may") << " write the new file " << made[i]
                                  << (data == '1' ? " though he may" : " though he may not") << " write the old one "
                                  << shownRights(rights[i]);
            }
        }
    }
    EXPECT_EQ(wider, 0) << "writers of a note who may not write its data file";
    EXPECT_EQ(inexact, 0) << "writers of a new file given the rights who were not the old one's, or the other way";
}

}  // namespace
}  // namespace bau::test
