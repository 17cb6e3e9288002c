// Whether a note's owner could write the file it stands for
// (platform/fs/note_makers.h): by the file's mode and list as they stand,
// the set-group-id bit of the note standing for a group its owner is in,
// which nobody outside that group can give it; the mark a writer's note
// gets where only a group lets him write; and the file's mark, which a
// record change and a save beside leave alone.

#include "platform/fs/note_makers.h"

#include "base/file_text.h"
#include "platform/fs/posix_attributes.h"
#include "tests/fs/note_writers.h"
#include "tests/fs/office.h"
#include "tests/support/file_bytes.h"
#include "tests/support/forked.h"
#include "tests/support/test_support.h"

#include <filesystem>
#include <memory>
#include <string>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace bau::test {
namespace {

namespace stdfs = std::filesystem;
using namespace office;

class NoteMakers : public ApartmentTest {
protected:
    void SetUp() override {
        ApartmentTest::SetUp();
        if (const std::string why = unavailable(dir_.path()); !why.empty()) GTEST_SKIP() << why;
        folder_ = dir_.path() / "buero";
        if (!makeFolder(folder_)) GTEST_SKIP() << "the test folder's file system keeps no access lists";
    }

    // A's file of group G with the list `list`.
    stdfs::path target(const char* list) {
        const stdfs::path data = folder_ / "ZEILEN.DAT";
        stdfs::remove(data);
        putBytes(data, "records");
        EXPECT_EQ(::chown(data.c_str(), kA.uid, kG), 0);
        EXPECT_TRUE(setList(data, list));
        return data;
    }

    // A note of `uid`'s and group `gid`, with the set-group-id bit where
    // `marked` (given here by the superuser, as a member could).
    stdfs::path note(uid_t uid, gid_t gid, bool marked) {
        const stdfs::path n = folder_ / "ZEILEN.DAT.shift";
        stdfs::remove(n);
        putBytes(n, "note");
        EXPECT_EQ(::chown(n.c_str(), uid, gid), 0);
        EXPECT_EQ(::chmod(n.c_str(), marked ? 02600 : 0600), 0);
        return n;
    }

    bool couldWrite(const stdfs::path& data, const stdfs::path& n) {
        std::unique_ptr<File> file;
        EXPECT_TRUE(fileSystem().open(data.string(), OpenMode{Access::read}, file).ok());
        struct stat st {};
        EXPECT_EQ(::lstat(n.c_str(), &st), 0);
        const bool could = file && makerCouldWrite(st, *file);
        if (file) (void)file->close();
        return could;
    }

    TempDir dir_;
    stdfs::path folder_;
};

TEST_F(NoteMakers, TheNotesOwnerCouldWriteTheFileByItsModeAndListAsTheyStand) {
    struct Case {
        const char* what;
        const char* list;
        uid_t uid;
        gid_t gid;
        bool marked;
        bool could;
    };
    const Case cases[] = {
        // The owner by his own bits, whatever the mask.
        {"the owner", "u::rw-,g::r--,o::---", kA.uid, kU, false, true},
        {"the owner of a file he keeps from writes", "u::r--,g::rw-,o::rw-", kA.uid, kG, true, false},
        // A named user through the mask.
        {"a named user", "u::rw-,u:5103:rw-,g::r--,m::rw-,o::---", kC.uid, kU, false, true},
        {"a named user the mask holds to reading", "u::rw-,u:5103:rw-,g::rw-,m::r--,o::rw-", kC.uid, kU, false, false},
        // A member of the file's group the system's lists do not know: by
        // the note's bit alone.
        {"a member of the group, marked", "u::rw-,g::rw-,o::---", kB.uid, kG, true, true},
        {"a member of the group, unmarked", "u::rw-,g::rw-,o::---", kB.uid, kG, false, false},
        {"a member of a named group, marked", "u::rw-,g::r--,g:5205:rw-,m::rw-,o::---", kE.uid, kK, true, true},
        {"a group the mask holds to reading", "u::rw-,g::rw-,g:5205:rw-,m::r--,o::---", kB.uid, kG, true, false},
        {"marked for a group the list does not name", "u::rw-,g::rw-,o::r--", kB.uid, kU, true, false},
        // A group the list holds back shuts out what all others may.
        {"a member of a group held to reading", "u::rw-,g::rw-,g:5204:r--,m::rw-,o::rw-", kD.uid, kH, true, false},
        // All others.
        {"one of all others who may read", "u::rw-,g::rw-,o::r--", kO.uid, kU, false, false},
        {"one of all others who may write", "u::rw-,g::rw-,o::rw-", kO.uid, kU, false, true},
        {"the superuser", "u::rw-,g::---,o::---", 0, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const stdfs::path data = target(c.list);
        EXPECT_EQ(couldWrite(data, note(c.uid, c.gid, c.marked)), c.could);
    }
}

// A user the system's lists know is in his groups without the mark.
TEST_F(NoteMakers, AUserTheSystemKnowsIsInHisGroupsWithoutTheMark) {
    struct passwd* known = ::getpwnam("daemon");
    if (known == nullptr) GTEST_SKIP() << "no user \"daemon\" on this system";
    const uid_t uid = known->pw_uid;
    const gid_t gid = known->pw_gid;
    stdfs::path data = target("u::rw-,g::rw-,o::r--");
    ASSERT_EQ(::chown(data.c_str(), kA.uid, gid), 0);
    EXPECT_TRUE(couldWrite(data, note(uid, kU, false)));
    ASSERT_EQ(::chown(data.c_str(), kA.uid, kG), 0);
    EXPECT_FALSE(couldWrite(data, note(uid, kU, false)));
}

// Each writer of each of the office's files makes his note as the record
// layer does (a companion of his open for writing): the note shows that
// its owner could write the file, whoever he is.
TEST_F(NoteMakers, EveryWritersNoteShowsHeCouldWrite) {
    for (const Kind& kind : kKinds) {
        for (const Person* p : kind.savers) {
            SCOPED_TRACE(std::string(kind.name) + ", " + p->name);
            const stdfs::path data = target(kind.list);
            const stdfs::path n = data.string() + ".shift";
            stdfs::remove(n);
            const std::string told = toldByChild([&](std::string& seen) {
                if (!become(*p)) return 100;
                std::unique_ptr<File> file, companion;
                Status s = fileSystem().open(data.string(), OpenMode{Access::readWrite}, file);
                if (s.ok()) s = file->openCompanion(".shift", true, companion);
                seen = s.ok() ? "made" : s.detail;
                return 0;
            });
            EXPECT_EQ(told, "made");
            struct stat st {};
            ASSERT_EQ(::lstat(n.c_str(), &st), 0);
            EXPECT_TRUE(couldWrite(data, n));
        }
    }
}

// Nobody outside a group can give a file of his that group's mark: the
// system takes the bit away (here one of all others, in a folder that
// gives its files its group).
TEST_F(NoteMakers, NobodyOutsideTheGroupCanForgeTheMark) {
    ASSERT_EQ(::chmod(folder_.c_str(), 02777), 0);
    const stdfs::path data = target("u::rw-,g::rw-,o::r--");
    const stdfs::path n = folder_ / "ZEILEN.DAT.shift";
    stdfs::remove(n);
    const std::string told = toldByChild([&](std::string& seen) {
        if (!become(kO)) return 100;
        const int fd = ::open(n.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        if (fd < 0) return 101;
        const bool changed = ::fchmod(fd, 02660) == 0;
        ::close(fd);
        seen = changed ? "changed" : "refused";
        return 0;
    });
    EXPECT_EQ(told, "changed");
    struct stat st {};
    ASSERT_EQ(::lstat(n.c_str(), &st), 0);
    EXPECT_EQ(st.st_gid, kG);
    EXPECT_EQ(st.st_mode & S_ISGID, 0u);
    EXPECT_FALSE(couldWrite(data, n));
}

// A file held only for reading gets no note: one who may read it makes none.
TEST_F(NoteMakers, NoNoteIsMadeForAFileHeldForReading) {
    const stdfs::path data = target("u::rw-,g::rw-,o::r--");
    ASSERT_EQ(::chmod(folder_.c_str(), 01777), 0);
    const std::string told = toldByChild([&](std::string& seen) {
        if (!become(kO)) return 100;
        std::unique_ptr<File> file, companion;
        Status s = fileSystem().open(data.string(), OpenMode{Access::read}, file);
        if (s.ok()) s = file->openCompanion(".shift", true, companion);
        seen = s.ok() ? "made" : std::to_string(s.code);
        return 0;
    });
    EXPECT_EQ(told, std::to_string(err::kPathFileAccess));
    EXPECT_FALSE(stdfs::exists(data.string() + ".shift"));
}


// The attribute `name` of `path`: its text, "-" where it has none.
std::string attributeOf(const stdfs::path& path, const char* name) {
    char value[256] = {};
    const ssize_t got = ::getxattr(path.c_str(), name, value, sizeof value);
    return got < 0 ? std::string("-") : std::string(value, std::size_t(got));
}

// A data file that carries a mark (as a save in place of it leaves one)
// and an attribute of its user's own. A record shift, whose note its
// header's word asks for, marks neither the file nor its note, and the
// note gets no copy of the file's mark; a save beside gives the new file
// the user's attribute and not the mark, which names nothing of it.
class FileMarks : public ApartmentTest {};

TEST_F(FileMarks, NeitherARecordNoteNorASaveBesideCarriesTheMark) {
    TempDir dir;
    const stdfs::path data = dir.path() / "ELEMENTE.DAT", note = data.string() + ".shift";
    putBytes(data, note_writers::recordsFile(true, 30));
    const std::string mark = "1 2 3 4";
    if (::setxattr(data.c_str(), sys::kNoteMark, mark.data(), mark.size(), 0) != 0)
        GTEST_SKIP() << "the test folder keeps no user attributes";
    ASSERT_EQ(::setxattr(data.c_str(), "user.kommentar", "k", 1, 0), 0);

    std::unique_ptr<File> file;
    ASSERT_TRUE(fileSystem().open(data.string(), OpenMode{}, file).ok());
    ASSERT_TRUE(file->lock(0, kWholeFile, LockKind::exclusive, {}).ok());
    {
        RecordShift shift(*file, note_writers::kLength);
        ASSERT_TRUE(shift.openSlot(20, 40, note_writers::record(1)).ok());
        ASSERT_TRUE(stdfs::exists(note));
        EXPECT_EQ(attributeOf(data, sys::kNoteMark), mark);
        EXPECT_EQ(attributeOf(note, sys::kNoteMark), "-");
        ASSERT_TRUE(file->writeAt(19 * note_writers::kLength, note_writers::record(1)).ok());
        ASSERT_TRUE(shift.finish().ok());
    }
    (void)file->unlock(0, kWholeFile);
    (void)file->close();
    EXPECT_EQ(attributeOf(data, sys::kNoteMark), mark);

    struct stat before {}, after {};
    ASSERT_EQ(::stat(data.c_str(), &before), 0);
    ASSERT_TRUE(writeWholeFile(data.string(), "neu").ok());
    ASSERT_EQ(::stat(data.c_str(), &after), 0);
    ASSERT_NE(before.st_ino, after.st_ino) << "not saved beside";
    EXPECT_EQ(attributeOf(data, "user.kommentar"), "k");
    EXPECT_EQ(attributeOf(data, sys::kNoteMark), "-");
}

}  // namespace
}  // namespace bau::test
