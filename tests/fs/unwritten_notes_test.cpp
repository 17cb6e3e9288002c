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
#include "records/channels.h"
#include "records/file_sort.h"
#include "records/follow_chain.h"
#include "records/record_shift.h"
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

constexpr int32_t kLength = 128;
constexpr int32_t kRecords = 40;

std::string record(int key) {
    std::string r = "K" + std::to_string(key);
    r.resize(std::size_t(kLength), char('a' + key % 26));
    return r;
}

// Records in a random order; the first ten stand for a data file's header
// area (NUL) where `header`.
std::string recordsFile(bool header) {
    std::vector<int> keys(kRecords);
    for (int i = 0; i < kRecords; ++i) keys[std::size_t(i)] = 100000 + i;
    std::shuffle(keys.begin(), keys.end(), std::mt19937(7));
    std::string bytes(header ? std::size_t(10 * kLength) : 0, '\0');
    for (const int key : keys) bytes += record(key);
    return bytes;
}

// In a child process: takes the user's id (its group the id + 1).
bool become(uid_t user) { return ::setgroups(0, nullptr) == 0 && ::setgid(user + 1) == 0 && ::setuid(user) == 0; }

// Each writer of a note: its data file made (as the test's user, open to
// all), then the change that writes the note; the failure, Ok when done.
struct Writer {
    const char* name;
    const char* file;
    const char* note;
    std::function<void(const std::string& path)> make;
    std::function<Status(const std::string& path)> change;
};

Status chainWrite(Kanal& kanal, char fill, std::vector<int32_t>& blocks) {
    constexpr int16_t kChunk = 75;
    std::vector<std::string> chunks(9, std::string(std::size_t(kChunk), fill));
    int16_t n = 8;
    int32_t count = 0;
    std::string unused;
    return DB_Folgedaten(folgemodus::kSchreiben, unused, kChunk, "L", "01.02.0010    ", kanal, count, chunks,
                         blocks, n) == ChainResult::Complete
               ? Status::Ok()
               : Status::Error(err::kPermissionDenied, "the chain was not written");
}

const Writer kWriters[] = {
    {"a sort", "ZEILEN.DAT", ".shift", [](const std::string& path) { putBytes(path, recordsFile(false)); },
     [](const std::string& path) {
         int32_t erster = 1, letzter = kRecords;
         DB_ShellSort(path, int16_t(kLength), erster, letzter, 1, 7, 1, "");
         return letzter == kRecords ? Status::Ok() : Status::Error(err::kPermissionDenied, "the sort gave up");
     }},
    {"a record shift", "ELEMENTE.DAT", ".shift", [](const std::string& path) { putBytes(path, recordsFile(true)); },
     [](const std::string& path) {
         std::unique_ptr<File> file;
         Status s = fileSystem().open(path, OpenMode{}, file);
         if (s.ok()) s = file->lock(0, kWholeFile, LockKind::exclusive, {});
         if (!s.ok()) return s;
         const int32_t last = 10 + kRecords, position = 20;
         {
             RecordShift shift(*file, kLength);
             s = shift.openSlot(position, last, record(1));
             if (s.ok()) s = file->writeAt(int64_t(position - 1) * kLength, record(1));
             if (s.ok()) s = shift.finish();
         }
         (void)file->unlock(0, kWholeFile);
         (void)file->close();
         return s;
     }},
    {"a chain rewrite", "FOLGE.PLT", ".chain",
     [](const std::string& path) {
         std::string name = path;
         Kanal kanal;
         int32_t count = 0;
         int16_t n = 0;
         std::vector<std::string> chunks;
         std::vector<int32_t> blocks(10, 0);
         ASSERT_EQ(DB_Folgedaten(folgemodus::kOeffnen, name, 0, "", "", kanal, count, chunks, blocks, n),
                   ChainResult::Complete);
         ASSERT_TRUE(chainWrite(kanal, 'A', blocks).ok());
         DB_CloseAll();
         // The list of the chain's blocks, for the rewrite.
         putBytes(path + ".blocks", std::string(reinterpret_cast<const char*>(blocks.data()),
                                                blocks.size() * sizeof(int32_t)));
     },
     [](const std::string& path) {
         const std::string kept = bytesOf(path + ".blocks");
         std::vector<int32_t> blocks(kept.size() / sizeof(int32_t));
         std::copy_n(kept.data(), kept.size(), reinterpret_cast<char*>(blocks.data()));
         std::string name = path;
         Kanal kanal;
         int32_t count = 0;
         int16_t n = 0;
         std::vector<std::string> chunks;
         std::vector<int32_t> none;
         if (DB_Folgedaten(folgemodus::kOeffnen, name, 0, "", "", kanal, count, chunks, none, n) !=
             ChainResult::Complete)
             return Status::Error(err::kPathFileAccess, "the side file was not opened");
         Status s = chainWrite(kanal, 'B', blocks);
         DB_CloseAll();
         return s;
     }},
};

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
        const std::string said = projekt_.folder() + "said.txt";
        stdfs::remove(said);
        const int code = runForked([&] {
            if (!become(user)) return 100;
            Apartment::reset();
            projektBasis().AktPrjPfad = projekt_.folder() + "PROJEKT";
            setDialogHost(std::make_shared<ScriptedDialogHost>());
            const Status s = w.change(path(w));
            if (!s.ok()) putBytes(said, std::to_string(s.code) + " " + s.detail);
            return s.ok() ? 0 : 1;
        });
        if (code == 0) return "";
        return stdfs::exists(said) ? bytesOf(said) : "exit " + std::to_string(code);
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
// writer's.
TEST_F(UnwrittenNotes, AnEmptyNoteThatCanBeOpenedIsMadeAnewWithTheDataFilesRights) {
    const Writer& w = kWriters[1];  // the shift keeps its note open beside the file
    const std::string data = path(w), note = data + w.note;
    w.make(data);
    ASSERT_EQ(::chown(data.c_str(), kNext, kNext + 1), 0);
    ASSERT_EQ(::chmod(data.c_str(), 0640), 0);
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
    EXPECT_EQ(st.st_mode & 0777, 0640u);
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
