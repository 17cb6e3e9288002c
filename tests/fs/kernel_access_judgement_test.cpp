// Who may write a file, as the server judges it (`sys::accessFor`), and
// whether everyone who may write a note may write its data file
// (`sys::writersWithin`), held against the system's own answer: random
// rights of a note and a data file (owner, owning group, named users and
// groups, a mask or none, an empty one among them, all others), asked of
// the system by processes that take every user the lists may name and one
// they name not, in every set of the groups they may name.

#include "platform/fs/posix_access_lists.h"
#include "platform/fs/posix_attributes.h"
#include "tests/support/forked.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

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

// 2,400 pairs of a note's and a data file's rights, each file asked of by
// every user in every set of the groups: the server's judgement of each
// file is the system's answer, and a note's writers are within its data
// file's exactly where nobody but the two owners may write the note and
// not the file.
TEST(KernelAccessJudgement, TheServerJudgesWritersAsTheSystemDoes) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs the superuser to take other users' ids";
    TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    constexpr std::size_t kPairs = 2400;
    std::mt19937 random(20261217);
    std::vector<Rights> rights;
    std::vector<stdfs::path> files;
    for (std::size_t i = 0; i < 2 * kPairs; ++i) {
        rights.push_back(randomRights(random));
        files.push_back(dir.path() / ((i % 2 == 0 ? "note" : "data") + std::to_string(i / 2)));
        const std::string why = make(files.back(), rights.back());
        if (why == "ENOTSUP") GTEST_SKIP() << "the test folder's file system keeps no access lists";
        ASSERT_EQ(why, "") << rights.back().list;
    }
    // answers[asker][set][file]
    const std::vector<uid_t> users = askers();
    std::vector<std::vector<std::string>> answers(users.size());
    for (std::size_t u = 0; u < users.size(); ++u)
        for (std::size_t set = 0; set < kGroupSets; ++set) {
            answers[u].push_back(systemsAnswer(users[u], groupSet(set), files));
            ASSERT_EQ(answers[u].back().size(), files.size()) << "the asker told: " << answers[u].back();
        }

    int wrongAccess = 0, wrongWithin = 0;
    for (std::size_t pair = 0; pair < kPairs; ++pair) {
        const std::size_t note = 2 * pair, data = note + 1;
        FileRights noteRights, dataRights;
        ASSERT_TRUE(rightsOf(files[note], noteRights) && rightsOf(files[data], dataRights));
        const std::string shownPair = "note " + std::to_string(rights[note].owner) + ":" +
                                      std::to_string(rights[note].group) + " " + rights[note].list + ", data file " +
                                      std::to_string(rights[data].owner) + ":" + std::to_string(rights[data].group) +
                                      " " + rights[data].list;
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
                        ADD_FAILURE() << "user " << users[u] << " in the groups of set " << set << ", "
                                      << (f == note ? "note " : "data file ") << rights[f].list << " of "
                                      << rights[f].owner << ":" << rights[f].group << ": the system says "
                                      << (system ? "writes" : "writes not");
                }
                if (users[u] != rights[note].owner && users[u] != rights[data].owner &&
                    answers[u][set][note] == '1' && answers[u][set][data] == '0')
                    systemWithin = false;
            }
        bool within = false;
        ASSERT_TRUE(sys::writersWithin(noteRights, dataRights, within).ok());
        if (within != systemWithin && ++wrongWithin <= 10)
            ADD_FAILURE() << shownPair << ": the system says " << (systemWithin ? "within" : "not within");
    }
    EXPECT_EQ(wrongAccess, 0) << "judgements of a file that are not the system's";
    EXPECT_EQ(wrongWithin, 0) << "pairs whose writers are judged otherwise than by the system";
}

}  // namespace
}  // namespace bau::test
