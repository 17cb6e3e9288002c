// A writer's note beside a data file (a sort's and a record shift's
// ".shift", a chain rewrite's ".chain") holds that file's records or bytes:
// from its first write on it lets in exactly whom the data file lets in,
// whatever the writer's umask. Where its writer's note cannot (a named
// user outside the data file's group, whose own group would let in a
// member that a group entry held back; a share without lists), it lets
// nobody in further than the data file does, and the change goes on.

#include "base/project_basics.h"
#include "platform/dialog/scripted_dialog_host.h"
#include "records/channels.h"
#include "records/file_sort.h"
#include "records/follow_chain.h"
#include "records/record_shift.h"
#include "tests/fs/interposed_rights.h"
#include "tests/fs/office.h"
#include "tests/support/file_bytes.h"
#include "tests/support/forked.h"
#include "tests/support/test_support.h"

#include <algorithm>
#include <cerrno>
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

constexpr int32_t kLength = 128;
constexpr int32_t kRecords = 300;

std::string record(int key) {
    std::string r = "K" + std::to_string(key);
    r.resize(std::size_t(kLength), char('a' + key % 26));
    return r;
}

// Records in a random order from the first byte on; the first ten records
// stand for a data file's header area (NUL) where `header`.
std::string recordsFile(bool header) {
    std::vector<int> keys(kRecords);
    for (int i = 0; i < kRecords; ++i) keys[std::size_t(i)] = 100000 + i;
    std::shuffle(keys.begin(), keys.end(), std::mt19937(7));
    std::string bytes(header ? std::size_t(10 * kLength) : 0, '\0');
    for (const int key : keys) bytes += record(key);
    return bytes;
}

// Each writer: `make` makes its data file, `change` (perhaps another
// user, in a child) changes it and so writes its note; false where the
// change was refused.
struct Writer {
    const char* name;
    const char* file;
    const char* note;
    std::function<void(const std::string& path)> make;
    std::function<bool(const std::string& path)> change;
};

constexpr int16_t kChunk = 75;
// The blocks of the chain the chain's `make` wrote, which its `change`
// writes again (a child has its copy).
std::vector<int32_t> chainBlocks;

ChainResult writeChain(const std::string& path, char fill) {
    std::string name = path;
    Kanal kanal;
    int32_t count = 0;
    int16_t n = 0;
    std::vector<std::string> chunks;
    std::vector<int32_t> none;
    ChainResult r = DB_Folgedaten(folgemodus::kOeffnen, name, 0, "", "", kanal, count, chunks, none, n);
    if (r == ChainResult::Complete) {
        chunks.assign(9, std::string(std::size_t(kChunk), fill));
        n = 8;
        std::string unused;
        r = DB_Folgedaten(folgemodus::kSchreiben, unused, kChunk, "L", "01.02.0010    ", kanal, count, chunks,
                          chainBlocks, n);
    }
    DB_CloseAll();
    return r;
}

const Writer kWriters[] = {
    {"a sort", "ZEILEN.DAT", ".shift", [](const std::string& path) { putBytes(path, recordsFile(false)); },
     [](const std::string& path) {
         int32_t erster = 1, letzter = kRecords;
         DB_ShellSort(path, int16_t(kLength), erster, letzter, 1, 7, 1, "");
         return letzter == kRecords;
     }},
    {"a record shift", "ELEMENTE.DAT", ".shift", [](const std::string& path) { putBytes(path, recordsFile(true)); },
     [](const std::string& path) {
         std::unique_ptr<File> file;
         Status s = fileSystem().open(path, OpenMode{}, file);
         if (s.ok()) s = file->lock(0, kWholeFile, LockKind::exclusive, {});
         if (!s.ok()) return false;
         const int32_t last = 10 + kRecords, position = 20;
         {
             RecordShift shift(*file, kLength);
             s = shift.openSlot(position, last, record(1));
             if (s.ok()) s = file->writeAt(int64_t(position - 1) * kLength, record(1));
             if (s.ok()) s = shift.finish();
         }
         (void)file->unlock(0, kWholeFile);
         (void)file->close();
         return s.ok();
     }},
    {"a chain rewrite", "FOLGE.PLT", ".chain",
     [](const std::string& path) {
         chainBlocks.assign(10, 0);
         EXPECT_EQ(writeChain(path, 'A'), ChainResult::Complete);
     },
     [](const std::string& path) { return writeChain(path, 'B') == ChainResult::Complete; }},
};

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
                EXPECT_TRUE(w.change(data.string()));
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
                // C's change; the note as its first write found it comes back
                // through the pipe: "1 uid gid list" (or "0" for a change
                // refused), "-" where no note was written.
                int ends[2];
                ASSERT_EQ(::pipe(ends), 0);
                const int result = runForked([&] {
                    if (!become(kC)) return 100;
                    ::umask(mask);
                    interposed::notesSeen().clear();
                    interposed::rightsCalls().watchNotes = true;
                    const bool changed = w.change(data.string());
                    interposed::rightsCalls().watchNotes = false;
                    std::string told = changed ? "1" : "0";
                    const std::string noteName = data.string() + w.note;
                    for (const interposed::NoteLook& l : interposed::notesSeen())
                        if (l.name == noteName)
                            told += " " + std::to_string(l.st.st_uid) + " " + std::to_string(l.st.st_gid) + " " +
                                    l.list;
                    if (told.size() == 1) told += " -";
                    return ::write(ends[1], told.data(), told.size()) == ssize_t(told.size()) ? 0 : 101;
                });
                ::close(ends[1]);
                char told[512] = {};
                const ssize_t got = ::read(ends[0], told, sizeof told - 1);
                ::close(ends[0]);
                ASSERT_EQ(result, 0);
                ASSERT_GT(got, 2);
                std::istringstream in(std::string(told, std::size_t(got)));
                std::string changed, owner, group, list;
                in >> changed >> owner >> group >> list;
                EXPECT_FALSE(stdfs::exists(data.string() + w.note)) << "a note was left";
                EXPECT_EQ(changed, "1");
                ASSERT_NE(owner, "-") << "the note was never written";
                // A file with the note's owner, group and list: each person
                // may do with it what he may do with the data file.
                putBytes(probe, "Notiz");
                ASSERT_EQ(::chown(probe.c_str(), uid_t(std::stoul(owner)), gid_t(std::stoul(group))), 0);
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
// and C, of none of its groups, change A's file: the change goes on, and
// the note, whose mode cannot name A (nor, for C, the group G), lets
// nobody in further than the data file; only those who now fall into a
// narrower class may use it less.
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
        std::vector<std::string> mayLose;
    };
    const Case cases[] = {
        {&kB, 0664, {}},                          // the group kept: A is in it
        {&kC, 0646, {"A", "D", "E", "F", "O"}},  // G falls to all others: they get what G had
    };
    for (const Case& c : cases) {
        for (const Writer& w : kWriters) {
            SCOPED_TRACE(std::string(w.name) + ", written by " + c.writer->name);
            const stdfs::path data = folder / w.file;
            stdfs::remove(data);
            w.make(data.string());
            ASSERT_EQ(::chown(data.c_str(), kA.uid, kG), 0);
            ASSERT_EQ(::chmod(data.c_str(), c.mode), 0);
            int ends[2];
            ASSERT_EQ(::pipe(ends), 0);
            const int result = runForked([&] {
                if (!become(*c.writer)) return 100;
                interposed::rightsCalls().noLists = true;
                interposed::notesSeen().clear();
                interposed::rightsCalls().watchNotes = true;
                const bool changed = w.change(data.string());
                interposed::rightsCalls().watchNotes = false;
                std::string told = changed ? "1" : "0";
                const std::string noteName = data.string() + w.note;
                for (const interposed::NoteLook& l : interposed::notesSeen())
                    if (l.name == noteName)
                        told += " " + std::to_string(l.st.st_uid) + " " + std::to_string(l.st.st_gid) + " " +
                                std::to_string(l.st.st_mode & 0777);
                if (told.size() == 1) told += " -";
                return ::write(ends[1], told.data(), told.size()) == ssize_t(told.size()) ? 0 : 101;
            });
            ::close(ends[1]);
            char told[128] = {};
            const ssize_t got = ::read(ends[0], told, sizeof told - 1);
            ::close(ends[0]);
            ASSERT_EQ(result, 0);
            ASSERT_GT(got, 2);
            std::istringstream in(std::string(told, std::size_t(got)));
            std::string changed, owner, group, mode;
            in >> changed >> owner >> group >> mode;
            EXPECT_EQ(changed, "1");
            ASSERT_NE(owner, "-") << "the note was never written";
            EXPECT_FALSE(stdfs::exists(data.string() + w.note)) << "a note was left";
            putBytes(probe, "Notiz");
            ASSERT_EQ(::chown(probe.c_str(), uid_t(std::stoul(owner)), gid_t(std::stoul(group))), 0);
            ASSERT_EQ(::chmod(probe.c_str(), mode_t(std::stoul(mode))), 0);
            const std::vector<std::string> access = accessOf({data, probe});
            ASSERT_EQ(access.size(), 2u);
            EXPECT_EQ(narrowerOnly(access[0], access[1], c.mayLose), "") << "note " << owner << ":" << group << " "
                                                                          << mode;
        }
    }
}

}  // namespace
}  // namespace bau::test
