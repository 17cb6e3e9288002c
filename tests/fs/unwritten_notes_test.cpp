// A writer killed between making its note (owner-only) and giving it the
// data file's rights leaves a note with nothing in it that only its own
// user may open. There is nothing in it to undo: the next user who may
// change the data file takes it away and goes on (a sort, a record shift, a
// chain rewrite), and the note he makes lets in whom the data file lets in.
// A note with something in it is never taken away; one the next user may
// not take away is named in the refusal, with what to do.

#include "base/project_basics.h"
#include "core/apartment.h"
#include "platform/dialog/scripted_dialog_host.h"
#include "records/record_shift.h"
#include "tests/fs/note_writers.h"
#include "tests/support/file_bytes.h"
#include "tests/support/forked.h"
#include "tests/support/test_support.h"

#include <algorithm>
#include <filesystem>
#include <random>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bau::test {
namespace {

namespace stdfs = std::filesystem;

// The writer that was killed, and the next user; each of a group of its own.
constexpr uid_t kDead = 4331;
constexpr uid_t kNext = 4333;

constexpr int32_t kRecords = 40;

using note_writers::become;

using note_writers::kLength;
using note_writers::record;
using note_writers::Writer;
const std::vector<Writer> kWriters = note_writers::writers(kRecords);

// Plants at `note` what a writer of `user` killed after the make left: an
// owner-only note holding `content`.
void plantNote(const std::string& note, uid_t user, const std::string& content) {
    ASSERT_EQ(runForked([&] {
                  if (!become(user)) return 100;
                  const int fd = ::open(note.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
                  if (fd < 0) return 101;
                  const bool written = ::write(fd, content.data(), content.size()) == ssize_t(content.size());
                  ::close(fd);
                  return written ? 0 : 102;
              }),
              0);
}

class UnwrittenNotes : public ApartmentTest {
protected:
    void SetUp() override {
        ApartmentTest::SetUp();
        if (::geteuid() != 0) GTEST_SKIP() << "needs root: the notes are other users'";
        projektBasis().AktPrjPfad = projekt_.folder() + "PROJEKT";
        setDialogHost(std::make_shared<ScriptedDialogHost>());
        for (const stdfs::path& p : {dir_.path(), home_.path(), projekt_.path()}) ASSERT_EQ(::chmod(p.c_str(), 0777), 0);
    }
    std::string path(const Writer& w) const { return dir_.folder() + w.file; }

    // The change run by `user` in a process of its own: its failure's
    // description, "" when done.
    std::string changeAs(const Writer& w, uid_t user) {
        return toldByChild([&](std::string& said) {
            if (!become(user)) return 100;
            Apartment::reset();
            projektBasis().AktPrjPfad = projekt_.folder() + "PROJEKT";
            setDialogHost(std::make_shared<ScriptedDialogHost>());
            const Status s = w.change(path(w));
            if (!s.ok()) said = std::to_string(s.code) + " " + s.detail;
            return s.ok() ? 0 : 1;
        });
    }

    TempDir dir_, projekt_;
};

// The next user's sort, shift and chain rewrite go through an empty note
// the killed writer left, and the note is gone at rest; a note with
// something in it stays as it was.
TEST_F(UnwrittenNotes, AnEmptyNoteOfAKilledWriterRefusesNobody) {
    for (const Writer& w : kWriters) {
        SCOPED_TRACE(w.name);
        const std::string data = path(w), note = data + w.note;
        w.make(data);
        ASSERT_EQ(::chmod(data.c_str(), 0666), 0);
        plantNote(note, kDead, "");
        for (int attempt = 0; attempt < 2; ++attempt) EXPECT_EQ(changeAs(w, kNext), "") << "attempt " << attempt;
        EXPECT_FALSE(stdfs::exists(note)) << "the note stayed";

        // Something in it: never taken away (the records as they were, so
        // the sort has some to move).
        w.make(data);
        plantNote(note, kDead, "x");
        EXPECT_NE(changeAs(w, kNext), "");
        EXPECT_EQ(bytesOf(note), "x");
        stdfs::remove(note);
    }
}

// The test's own user may open the killed writer's note, but the note he
// works with is made anew with the data file's rights, not the dead
// writer's (one of all others, who may write the file).
TEST_F(UnwrittenNotes, AnEmptyNoteThatCanBeOpenedIsMadeAnewWithTheDataFilesRights) {
    const Writer& w = kWriters[1];  // the shift keeps its note open beside the file
    const std::string data = path(w), note = data + w.note;
    w.make(data);
    ASSERT_EQ(::chown(data.c_str(), kNext, kNext + 1), 0);
    ASSERT_EQ(::chmod(data.c_str(), 0646), 0);
    plantNote(note, kDead, "");
    std::unique_ptr<File> file;
    ASSERT_TRUE(fileSystem().open(data, OpenMode{}, file).ok());
    ASSERT_TRUE(file->lock(0, kWholeFile, LockKind::exclusive, {}).ok());
    {
        RecordShift shift(*file, kLength);
        ASSERT_TRUE(shift.openSlot(20, 10 + kRecords, record(1)).ok());
        ASSERT_TRUE(file->writeAt(19 * kLength, record(1)).ok());
        ASSERT_TRUE(shift.finish().ok());
    }
    struct stat st {};
    ASSERT_EQ(::lstat(note.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kNext);
    EXPECT_EQ(st.st_mode & 0777, 0646u);
    (void)file->unlock(0, kWholeFile);
    (void)file->close();
}

// A folder the next user may not take files from: the refusal names the
// note and says what to do.
TEST_F(UnwrittenNotes, AnEmptyNoteThatCannotBeTakenAwayIsNamed) {
    const Writer& w = kWriters[1];
    const std::string data = path(w), note = data + w.note;
    w.make(data);
    ASSERT_EQ(::chmod(data.c_str(), 0666), 0);
    plantNote(note, kDead, "");
    ASSERT_EQ(::chmod(dir_.path().c_str(), 0755), 0);
    const std::string said = changeAs(w, kNext);
    EXPECT_NE(said.find(note), std::string::npos) << said;
    EXPECT_NE(said.find("Schreibrecht im Ordner"), std::string::npos) << said;
    EXPECT_TRUE(stdfs::exists(note));
}

}  // namespace
}  // namespace bau::test
