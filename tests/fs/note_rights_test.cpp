// A writer's note beside a data file (a sort's and a record shift's
// ".shift", a chain rewrite's ".chain") holds that file's records or bytes:
// from its first write on it lets in exactly whom the data file lets in,
// whatever the writer's umask. Where its writer's note cannot (a named
// user outside the data file's group, whose own group would let in a
// member that a group entry held back; a share without lists), it lets
// nobody in further than the data file does, and the change goes on.

#include "base/project_basics.h"
#include "platform/dialog/scripted_dialog_host.h"
#include "tests/fs/interposed_rights.h"
#include "tests/fs/note_writers.h"
#include "tests/fs/office.h"
#include "tests/support/file_bytes.h"
#include "tests/support/forked.h"
#include "tests/support/test_support.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <sstream>

#include <fcntl.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bau::test {
namespace {

namespace stdfs = std::filesystem;

// Another user and group, where the tests may give files away.
constexpr uid_t kOwner = 4321;
constexpr gid_t kGroup = 4322;

using note_writers::Writer;
const std::vector<Writer> kWriters = note_writers::writers(300);

// The data file's rights: another user's (where the tests may give files
// away), 0640, with or without a list naming a colleague.
const char* const kLists[] = {"u::rw-,g::r--,o::---", "u::rw-,u:4324:r--,g::r--,m::r--,o::---"};

// Owner, group, mode and list.
std::string rightsOf(const struct stat& st, const std::string& list) {
    return std::to_string(st.st_uid) + ":" + std::to_string(st.st_gid) + " " + std::to_string(st.st_mode & 07777) +
           " " + list;
}

// Where `note` (accessOf's " A rw B r- ...") lets anybody further than
// `data`, or any but the people `mayLose` less: who, else "".
std::string narrowerOnly(const std::string& data, const std::string& note, const std::vector<std::string>& mayLose) {
    std::istringstream d(data), n(note);
    std::string person, dataBits, noteBits, off;
    while (d >> person >> dataBits && n >> person >> noteBits) {
        for (std::size_t i = 0; i < 2; ++i) {
            if (noteBits[i] == dataBits[i]) continue;
            const bool lost = noteBits[i] == '-';
            if (!lost || std::find(mayLose.begin(), mayLose.end(), person) == mayLose.end())
                off += " " + person + (lost ? " loses " : " gains ") + std::string(1, dataBits[i] == '-' ? noteBits[i] : dataBits[i]);
        }
    }
    return off;
}

// What a change by `who` in a process of his own found of its note at
// its first write: whether the change went through, and the note's owner,
// group, mode and list ("-" where no note was written).
struct NoteSeen {
    std::string changed, owner = "-", group, mode, list;
};
NoteSeen changeAs(const office::Person& who, const Writer& w, const std::string& data, mode_t mask, bool noLists) {
    int ends[2];
    if (::pipe(ends) != 0) return {};
    const int result = runForked([&] {
        if (!office::become(who)) return 100;
        ::umask(mask);
        interposed::rightsCalls().noLists = noLists;
        interposed::notesSeen().clear();
        interposed::rightsCalls().watchNotes = true;
        const bool changed = w.change(data).ok();
        interposed::rightsCalls().watchNotes = false;
        std::string told = changed ? "1" : "0";
        for (const interposed::NoteLook& l : interposed::notesSeen())
            if (l.name == data + w.note)
                told += " " + std::to_string(l.st.st_uid) + " " + std::to_string(l.st.st_gid) + " " +
                        std::to_string(l.st.st_mode & 0777) + " " + l.list;
        return ::write(ends[1], told.data(), told.size()) == ssize_t(told.size()) ? 0 : 101;
    });
    ::close(ends[1]);
    char told[512] = {};
    const ssize_t got = ::read(ends[0], told, sizeof told - 1);
    ::close(ends[0]);
    NoteSeen seen;
    EXPECT_EQ(result, 0);
    std::istringstream in(std::string(told, std::size_t(std::max<ssize_t>(got, 0))));
    in >> seen.changed >> seen.owner >> seen.group >> seen.mode >> seen.list;
    return seen;
}

class NoteRights : public ApartmentTest {
protected:
    void SetUp() override {
        ApartmentTest::SetUp();
        projektBasis().AktPrjPfad = projekt_.folder() + "PROJEKT";
        setDialogHost(std::make_shared<ScriptedDialogHost>());
        interposed::rightsCalls() = {};
        interposed::notesSeen().clear();
    }
    void TearDown() override {
        interposed::rightsCalls() = {};
        ApartmentTest::TearDown();
    }

    TempDir dir_, projekt_;
};

TEST_F(NoteRights, ANoteHasItsDataFilesRightsFromItsFirstWrite) {
    const bool privileged = ::geteuid() == 0;
    for (const Writer& w : kWriters) {
        for (const char* listText : kLists) {
            for (const mode_t mask : {mode_t(022), mode_t(077)}) {
                SCOPED_TRACE(std::string(w.name) + ", " + listText + (mask == 022 ? ", umask 022" : ", umask 077"));
                const stdfs::path data = dir_.path() / w.file;
                stdfs::remove(data);
                bool listed = true;
                const auto give = [&] {
                    if (privileged) {
                        ASSERT_EQ(::chown(data.c_str(), kOwner, kGroup), 0);
                    }
                    acl_t list = ::acl_from_text(listText);
                    listed = ::acl_set_file(data.c_str(), ACL_TYPE_ACCESS, list) == 0;
                    ::acl_free(list);
                    if (!listed) {
                        ASSERT_EQ(::chmod(data.c_str(), 0640), 0);
                    }
                };
                interposed::notesSeen().clear();
                w.make(data.string());
                give();
                const mode_t was = ::umask(mask);
                interposed::rightsCalls().watchNotes = true;
                EXPECT_TRUE(w.change(data.string()).ok());
                interposed::rightsCalls().watchNotes = false;
                ::umask(was);
                if (!listed && listText != kLists[0]) continue;  // the file system keeps no lists
                const std::string noteName = data.string() + w.note;
                const auto& seen = interposed::notesSeen();
                auto it = std::find_if(seen.begin(), seen.end(),
                                       [&](const interposed::NoteLook& l) { return l.name == noteName; });
                ASSERT_NE(it, seen.end()) << "the note was never written";
                struct stat st {};
                ASSERT_EQ(::stat(data.c_str(), &st), 0);
                const int fd = ::open(data.c_str(), O_RDONLY);
                const std::string dataList = interposed::listText(fd);
                ::close(fd);
                EXPECT_EQ(rightsOf(it->st, it->list), rightsOf(st, dataList));
            }
        }
    }
}

// In the office (office.h), C, named in the data file's list but in none of
// its groups, sorts, shifts and rewrites A's data file of each kind C may
// write: the note lets in exactly whom the data file lets in, each person
// as the system grants it; where no note of C's can (a group entry gives
// less than all others have), it lets nobody in further, and only members
// of C's group in no group the list names may use it less.
TEST_F(NoteRights, ANamedUsersNoteLetsInWhomItsDataFileLetsIn) {
    using namespace office;
    if (::geteuid() != 0) GTEST_SKIP() << "needs the superuser to take the office's ids";
    const stdfs::path folder = dir_.path() / "buero";
    ASSERT_EQ(::chmod(dir_.path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(projekt_.path().c_str(), 0777), 0);
    if (!makeFolder(folder)) GTEST_SKIP() << "the test folder's file system keeps no access lists";
    const stdfs::path probe = folder / "probe";
    for (const Kind& kind : kKinds) {
        if (std::find(kind.savers.begin(), kind.savers.end(), &kC) == kind.savers.end()) continue;
        for (const Writer& w : kWriters) {
            for (const mode_t mask : {mode_t(022), mode_t(077)}) {
                SCOPED_TRACE(std::string(w.name) + ", " + kind.name + (mask == 022 ? ", umask 022" : ", umask 077"));
                const stdfs::path data = folder / w.file;
                stdfs::remove(data);
                w.make(data.string());
                ASSERT_EQ(::chown(data.c_str(), kA.uid, kG), 0);
                ASSERT_TRUE(setList(data, kind.list));
                const NoteSeen seen = changeAs(kC, w, data.string(), mask, false);
                EXPECT_FALSE(stdfs::exists(data.string() + w.note)) << "a note was left";
                EXPECT_EQ(seen.changed, "1");
                ASSERT_NE(seen.owner, "-") << "the note was never written";
                const std::string& list = seen.list;
                // A file with the note's owner, group and list: each person
                // may do with it what he may do with the data file.
                putBytes(probe, "Notiz");
                ASSERT_EQ(::chown(probe.c_str(), uid_t(std::stoul(seen.owner)), gid_t(std::stoul(seen.group))), 0);
                ASSERT_TRUE(setList(probe, list.c_str()));
                const std::vector<std::string> access = accessOf({data, probe});
                ASSERT_EQ(access.size(), 2u);
                if (kind.groupsGiveOthers) {
                    EXPECT_EQ(access[1], access[0]) << list;
                    continue;
                }
                // Who may use the note less: the members of C's group U that
                // no group entry of the list names.
                std::vector<std::string> mayLose;
                for (const Person* p : kEveryone) {
                    const bool named = std::any_of(p->groups.begin(), p->groups.end(), [&](gid_t g) {
                        return g == kG || std::string(kind.list).find("g:" + std::to_string(g) + ":") != std::string::npos;
                    });
                    if (p != &kC && !named) mayLose.push_back(p->name);
                }
                EXPECT_EQ(narrowerOnly(access[0], access[1], mayLose), "") << list;
            }
        }
    }
}

// On a share that keeps no lists (simulated), B, of the data file's group,
// C, of none of its groups, and A from outside his file's group change
// A's file: the change goes on, and the note, whose mode cannot name A
// (nor, for C and A outside it, the old group), lets nobody in further
// than the data file; only those who now fall into a narrower class may
// use it less, and where a mode says the data file's rights (everybody
// alike; the group as all others, the owner kept) nobody.
TEST_F(NoteRights, ANoteOnAShareWithoutListsLetsNobodyInFurther) {
    using namespace office;
    if (::geteuid() != 0) GTEST_SKIP() << "needs the superuser to take the office's ids";
    const stdfs::path folder = dir_.path() / "freigabe";
    stdfs::create_directories(folder);
    ASSERT_EQ(::chmod(dir_.path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(projekt_.path().c_str(), 0777), 0);
    const stdfs::path probe = folder / "probe";
    struct Case {
        const Person* writer;
        mode_t mode;
        gid_t group;
        std::vector<std::string> mayLose;
    };
    const Case cases[] = {
        {&kB, 0664, kG, {}},                          // the group kept: A is in it
        {&kC, 0646, kG, {"A", "D", "E", "F", "O"}},  // G falls to all others: they get what G had
        {&kC, 0666, kG, {}},                          // everybody alike: the mode is exact
        {&kA, 0644, kK, {}},                          // the owner outside K: K and all others alike
        {&kA, 0640, kK, {"E"}},                       // K falls to all others
    };
    for (const Case& c : cases) {
        for (const Writer& w : kWriters) {
            char mode[8];
            std::snprintf(mode, sizeof mode, "%04o", unsigned(c.mode));
            SCOPED_TRACE(std::string(w.name) + ", " + mode + ", group " + std::to_string(c.group) + ", written by " +
                         c.writer->name);
            const stdfs::path data = folder / w.file;
            stdfs::remove(data);
            w.make(data.string());
            ASSERT_EQ(::chown(data.c_str(), kA.uid, c.group), 0);
            ASSERT_EQ(::chmod(data.c_str(), c.mode), 0);
            const NoteSeen seen = changeAs(*c.writer, w, data.string(), 022, true);
            EXPECT_EQ(seen.changed, "1");
            ASSERT_NE(seen.owner, "-") << "the note was never written";
            EXPECT_FALSE(stdfs::exists(data.string() + w.note)) << "a note was left";
            putBytes(probe, "Notiz");
            ASSERT_EQ(::chown(probe.c_str(), uid_t(std::stoul(seen.owner)), gid_t(std::stoul(seen.group))), 0);
            ASSERT_EQ(::chmod(probe.c_str(), mode_t(std::stoul(seen.mode))), 0);
            const std::vector<std::string> access = accessOf({data, probe});
            ASSERT_EQ(access.size(), 2u);
            EXPECT_EQ(narrowerOnly(access[0], access[1], c.mayLose), "")
                << "note " << seen.owner << ":" << seen.group << " " << seen.mode;
        }
    }
}

}  // namespace
}  // namespace bau::test
