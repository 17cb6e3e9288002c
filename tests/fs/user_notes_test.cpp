// A note beside a data file acts on it only where its owner could write
// the file (platform/fs/note_makers.h). In a shared folder (one that gives
// its files its group, and one with the sticky bit) O, who may read A's
// files but not write them, puts a note of his own beside one: a sort's
// note made by the server's own writer, or a copy of A's own note of a
// killed shift or chain rewrite in its place. Nobody applies, writes or
// removes it; every user goes on as without it. And a writer who may write
// only through his group (B, whom the system's lists do not know) still
// has his killed change put right.

#include "base/project_basics.h"
#include "platform/dialog/scripted_dialog_host.h"
#include "records/chain_note.h"
#include "records/shift_journal.h"
#include "records/shift_note_bytes.h"
#include "records/sort_note.h"
#include "tests/fs/note_writers.h"
#include "tests/fs/office_notes.h"
#include "tests/fs/office.h"
#include "tests/keyed/dies_at_write.h"
#include "tests/support/file_bytes.h"
#include "tests/support/forked.h"
#include "tests/support/test_support.h"

#include <filesystem>
#include <algorithm>
#include <functional>
#include <random>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace bau::test {
namespace {

namespace stdfs = std::filesystem;
using namespace office;
using note_writers::Writer;

// When a killed change's note counts: a sort's of a file without a header
// by its head, a shift's and a rewrite's by the header's word.
bool sortNoted(const std::string&, const std::string& note) { return note.compare(0, 4, shift_note::kMagic) == 0; }
bool shiftNoted(const std::string& file, const std::string& note) {
    return !note.empty() && headerNotesShift(file);
}
bool rewriteNoted(const std::string& file, const std::string& note) {
    return !note.empty() && chain::headerNotesRewrite(file);
}

// A killed change by `who` whose note goes under `suffix` (the writer's
// own by default).
class UserNotes : public OfficeNotes {
protected:
    bool killedChange(const Person& who, const Writer& w, const std::string& data,
                      const std::function<bool(const std::string& file, const std::string& note)>& noted,
                      std::string suffix = {}) {
        return OfficeNotes::killedChange(who, w, data, data + (suffix.empty() ? std::string(w.note) : suffix), noted);
    }

    // A's file of `w`'s kind in a new folder of `kind`, B's change of it
    // killed with its note left: where both lie, the file's bytes before,
    // and which change it was.
    struct KilledOfB {
        stdfs::path data, note;
        std::string before;
        bool sort = false, shift = false;
    };
    bool killedOfB(const FolderKind& kind, const Writer& w, KilledOfB& k) {
        if (!folder(kind)) return false;
        k.data = folder_ / w.file;
        k.note = k.data.string() + w.note;
        w.make(k.data.string());
        givenToA(k.data);
        k.before = bytesOf(k.data);
        k.sort = std::string(w.name) == "a sort";
        k.shift = !k.sort && std::string(w.note) == ".shift";
        return killedChange(kB, w, k.data.string(), k.sort ? sortNoted : k.shift ? shiftNoted : rewriteNoted);
    }
};

std::string keyed(const char* keys) {
    std::string bytes;
    for (const char* k = keys; *k != '\0'; ++k) bytes += std::string(64, *k);
    return bytes;
}

// The scene seen before: O makes a sort's note for records 6 to 10 of A's
// file of records without a header, with the server's writer, and puts it
// beside A's file; A's sort of records 1 to 5 sorts them, leaves records 6
// to 10 as they are and O's file as it is.
TEST_F(UserNotes, AReadersSortNoteIsHisAndNeverApplied) {
    for (const FolderKind& kind : kFolders) {
        SCOPED_TRACE(kind.name);
        ASSERT_TRUE(folder(kind));
        const stdfs::path data = folder_ / "ZEILEN.DAT", note = folder_ / "ZEILEN.DAT.shift";
        const std::string before = keyed("edcbafghij");
        putBytes(data, before);
        givenToA(data);
        const std::string planted = toldByChild([&](std::string& seen) {
            if (!become(kO)) return 100;
            // His own copy, whose note he then gives A's file's note name.
            const std::string own = (folder_ / "EIGEN.DAT").string();
            putBytes(own, bytesOf(data));
            std::unique_ptr<File> file;
            if (!fileSystem().open(own, OpenMode{}, file).ok()) return 101;
            {
                const std::vector<int32_t> want{4, 3, 2, 1, 0};
                SortNote sortNote(*file, 64, 6, 5);
                if (!sortNote.begin(want, keyed("jihgf"), int64_t(before.size())).ok()) return 102;
            }
            (void)file->close();
            if (::rename((own + ".shift").c_str(), note.c_str()) != 0) return 103;
            stdfs::remove(own);
            seen = "planted";
            return 0;
        });
        ASSERT_EQ(planted, "planted");
        const std::string hisNote = bytesOf(note);
        // A sorts records 1 to 5: his sort goes on without a note, O's file
        // has its name.
        const std::string told = toldByChild([&](std::string& seen) {
            if (!become(kA)) return 100;
            int32_t erster = 1, letzter = 5;
            DB_ShellSort(data.string(), 64, erster, letzter, 1, 1, 1, "");
            if (letzter != 5) seen = "the sort gave up";
            return 0;
        });
        EXPECT_EQ(told, "");
        EXPECT_EQ(bytesOf(data), keyed("abcdefghij"));
        ASSERT_TRUE(stdfs::exists(note));
        EXPECT_EQ(bytesOf(note), hisNote);
        // A's file removed: O's file stays.
        ASSERT_EQ(runForked([&] {
                      if (!become(kA)) return 100;
                      Kanal none;
                      DB_KillFile(0, data.string(), none);
                      return 0;
                  }),
                  0);
        EXPECT_FALSE(stdfs::exists(data));
        EXPECT_TRUE(stdfs::exists(note)) << "O's file went with A's";
    }
}

// A's killed shift or chain rewrite left its note and the word in the
// file; in the folder that gives its files its group O takes A's note
// away and puts a copy of his own in its place. The word asks for a note
// there, and the change may be half done: whoever comes next is refused
// (62, the note named), as for a note whose writer may write the file no
// more, which O's copy cannot be told from. O's copy is never applied nor
// removed, and the file stays as the killed change left it.
TEST_F(UserNotes, AReadersCopyOfAWritersNoteIsNeverApplied) {
    ASSERT_TRUE(folder(kFolders[0]));
    const std::vector<Writer> writers = note_writers::writers(30);
    for (const Writer* w : {&writers[1], &writers[2]}) {
        SCOPED_TRACE(w->name);
        const stdfs::path data = folder_ / w->file, note = data.string() + w->note;
        stdfs::remove(note);
        w->make(data.string());
        givenToA(data);
        const bool shift = std::string(w->note) == ".shift";
        ASSERT_TRUE(killedChange(kA, *w, data.string(), shift ? shiftNoted : rewriteNoted));
        const std::string left = bytesOf(data), notes = bytesOf(note);
        const std::string copied = toldByChild([&](std::string& seen) {
            if (!become(kO)) return 100;
            stdfs::remove(note);
            putBytes(note, notes);
            seen = "copied";
            return 0;
        });
        ASSERT_EQ(copied, "copied");
        struct stat st {};
        ASSERT_EQ(::stat(note.c_str(), &st), 0);
        ASSERT_EQ(st.st_uid, kO.uid);
        const std::string seen = toldByChild([&](std::string& out) {
            if (!become(kA)) return 100;
            // A reader's repair of a shift; the next rewrite, which is
            // refused as for a note that cannot be used.
            if (shift) {
                const Status s = repairIfNoted(data.string());
                out = s.ok() ? "" : std::to_string(s.code) + " " + s.detail;
            } else {
                out = w->change(data.string()).ok() ? "rewritten" : "";
            }
            return 0;
        });
        if (shift) {
            EXPECT_EQ(seen.rfind(std::to_string(err::kInputPastEnd) + " ", 0), 0u) << seen;
            EXPECT_NE(seen.find(note.string()), std::string::npos) << seen;
        } else {
            EXPECT_EQ(seen, "");
        }
        EXPECT_TRUE(bytesOf(data) == left) << "the file changed";
        EXPECT_TRUE(stdfs::exists(note) && bytesOf(note) == notes) << "O's note was not left as it is";
    }
}

// The next user after a killed change, in a child as A: his sort of the
// whole file, a reader's repair of a shift, his next rewrite; "" where it
// went through.
std::string nextUserAfter(const Writer& w, const std::string& data) {
    const bool sort = std::string(w.name) == "a sort";
    const bool shift = !sort && std::string(w.note) == ".shift";
    return toldByChild([&](std::string& out) {
        if (!become(kA)) return 100;
        if (sort) {
            int32_t erster = 1, letzter = 30;
            DB_ShellSort(data, note_writers::kLength, erster, letzter, 1, 7, 1, "");
        } else if (shift) {
            out = repairIfNoted(data).ok() ? "" : "refused";
        } else {
            out = w.change(data).ok() ? "" : "refused";
        }
        return 0;
    });
}

// B, a member of A's files' group whom the system's lists do not know,
// sorts, shifts and rewrites A's file and is killed: his note shows by its
// mark that he could write the file, and the next user puts the change
// right, in either folder.
TEST_F(UserNotes, AGroupMembersKilledChangeIsPutRight) {
    const std::vector<Writer> writers = note_writers::writers(30);
    for (const FolderKind& kind : kFolders) {
        for (const Writer& w : writers) {
            SCOPED_TRACE(std::string(kind.name) + ", " + w.name);
            KilledOfB k;
            ASSERT_TRUE(killedOfB(kind, w, k));
            const stdfs::path &data = k.data, &note = k.note;
            const std::string& before = k.before;
            const bool shift = k.shift;
            struct stat st {};
            ASSERT_EQ(::stat(note.c_str(), &st), 0);
            EXPECT_EQ(st.st_uid, kB.uid);
            const std::string seen = nextUserAfter(w, data.string());
            EXPECT_EQ(seen, "");
            EXPECT_FALSE(stdfs::exists(note)) << "the note was not put right";
            // The shift undone; the sort undone and sorted; a rewrite's
            // word cleared.
            const std::string now = bytesOf(data);
            if (shift) {
                EXPECT_EQ(now, before);
            }
            EXPECT_FALSE(chain::headerNotesRewrite(now));
        }
    }
}

// O's own file at the name of a note of A's file, made before A's change;
// `link` a link of his there to a file of his beside it.
void plantAt(const stdfs::path& name, bool link = false) {
    const std::string planted = toldByChild([&](std::string& seen) {
        if (!become(kO)) return 100;
        const stdfs::path own = link ? stdfs::path(name.string() + ".eigen") : name;
        putBytes(own, "Os eigene Datei");
        if (link && ::symlink(own.c_str(), name.c_str()) != 0) return 101;
        seen = "planted";
        return 0;
    });
    ASSERT_EQ(planted, "planted");
}

// O's file at a note's name keeps nobody from his change: A's sort, insert
// and rewrite go on with their note under its second name, which goes
// again once they are done; O's file stays as it is.
TEST_F(UserNotes, AUsersFileAtTheNotesNameStopsNoWriter) {
    const std::vector<Writer> writers = note_writers::writers(30);
    for (const FolderKind& kind : kFolders) {
        for (const Writer& w : writers) {
            for (const bool link : {false, true}) {
                SCOPED_TRACE(std::string(kind.name) + ", " + w.name + (link ? ", a link of his" : ", a file of his"));
                ASSERT_TRUE(folder(kind));
                const stdfs::path data = folder_ / w.file, his = data.string() + w.note;
                w.make(data.string());
                givenToA(data);
                plantAt(his, link);
                const std::string before = bytesOf(data), hisBytes = bytesOf(his);
                const std::string seen = toldByChild([&](std::string& out) {
                    if (!become(kA)) return 100;
                    const Status s = w.change(data.string());
                    out = s.ok() ? "" : std::to_string(s.code) + " " + s.detail;
                    return 0;
                });
                EXPECT_EQ(seen, "");
                EXPECT_NE(bytesOf(data), before);
                EXPECT_EQ(bytesOf(his), hisBytes);
                EXPECT_EQ(stdfs::is_symlink(his), link);
                EXPECT_FALSE(stdfs::exists(data.string() + w.note + "~")) << "the note stayed";
            }
        }
    }
}

// A sort too large to hold its records (past 256 MiB they are taken back
// from its note) beside O's file: it sorts, with its note under the
// second name, and O's file stays.
TEST_F(UserNotes, ALargeSortBesideAUsersFileGoesOn) {
    ASSERT_TRUE(folder(kFolders[1]));
    // The file and the note beside it: some 600 MiB.
    struct statvfs disk {};
    if (::statvfs(folder_.c_str(), &disk) != 0 || uint64_t(disk.f_bavail) * disk.f_frsize < (uint64_t{2} << 30))
        GTEST_SKIP() << "less than 2 GiB free beside the test's folder";
    const stdfs::path data = folder_ / "ZEILEN.DAT", his = data.string() + ".shift";
    constexpr int32_t kRecords = int32_t((int64_t{256} << 20) / note_writers::kLength) + 64;
    constexpr std::size_t kKey = 9;
    {
        std::vector<int32_t> keys(static_cast<std::size_t>(kRecords));
        for (int32_t i = 0; i < kRecords; ++i) keys[std::size_t(i)] = 10000000 + i;
        std::shuffle(keys.begin(), keys.end(), std::mt19937(7));
        std::string bytes;
        bytes.reserve(std::size_t(kRecords) * note_writers::kLength);
        for (const int32_t key : keys) bytes += note_writers::record(key);
        putBytes(data, bytes);
    }
    givenToA(data);
    plantAt(his);
    const std::string hisBytes = bytesOf(his);
    const std::string seen = toldByChild([&](std::string& out) {
        if (!become(kA)) return 100;
        int32_t erster = 1, letzter = kRecords;
        DB_ShellSort(data.string(), note_writers::kLength, erster, letzter, 1, int16_t(kKey), 1, "");
        if (letzter != kRecords) out = "the sort gave up";
        return 0;
    });
    EXPECT_EQ(seen, "");
    const std::string sorted = bytesOf(data);
    ASSERT_EQ(sorted.size(), std::size_t(kRecords) * note_writers::kLength);
    for (int32_t i = 0; i < kRecords; ++i)
        ASSERT_EQ(sorted.substr(std::size_t(i) * note_writers::kLength, kKey), "K" + std::to_string(10000000 + i));
    EXPECT_EQ(bytesOf(his), hisBytes);
    EXPECT_FALSE(stdfs::exists(data.string() + ".shift~")) << "the note stayed";
}

// The same changes killed once their note counts: the next user finds the
// note under its second name and puts the change right; O's file stays.
TEST_F(UserNotes, AKilledChangeBesideAUsersFileIsPutRight) {
    const std::vector<Writer> writers = note_writers::writers(30);
    for (const FolderKind& kind : kFolders) {
        for (const Writer& w : writers) {
            SCOPED_TRACE(std::string(kind.name) + ", " + w.name);
            ASSERT_TRUE(folder(kind));
            const stdfs::path data = folder_ / w.file, his = data.string() + w.note;
            const std::string second = std::string(w.note) + "~";
            w.make(data.string());
            givenToA(data);
            plantAt(his);
            const std::string before = bytesOf(data), hisBytes = bytesOf(his);
            const bool sort = std::string(w.name) == "a sort";
            const bool shift = !sort && std::string(w.note) == ".shift";
            ASSERT_TRUE(
                killedChange(kA, w, data.string(), sort ? sortNoted : shift ? shiftNoted : rewriteNoted, second));
            const std::string seen = nextUserAfter(w, data.string());
            EXPECT_EQ(seen, "");
            EXPECT_FALSE(stdfs::exists(data.string() + second)) << "the note was not put right";
            EXPECT_EQ(bytesOf(his), hisBytes) << "O's file was not left as it is";
            const std::string now = bytesOf(data);
            if (shift) {
                EXPECT_EQ(now, before);
            }
            EXPECT_FALSE(chain::headerNotesRewrite(now));
        }
    }
}


// What the next user, in a child as A, is told of a killed change's note
// beside his file: a sort's repair, a reader's repair of a shift, his next
// rewrite; "" where it went through, else the number and what it says.
std::string toldNextUser(const Writer& w, const std::string& data) {
    const bool sort = std::string(w.name) == "a sort";
    const bool shift = !sort && std::string(w.note) == ".shift";
    return toldByChild([&](std::string& out) {
        if (!become(kA)) return 100;
        Status s = Status::Ok();
        if (sort) {
            std::unique_ptr<File> file;
            s = fileSystem().open(data, OpenMode{}, file);
            if (s.ok()) s = file->lock(0, kWholeFile, LockKind::exclusive, {});
            if (s.ok()) s = repairNotedShift(*file);
            if (file) (void)file->close();
        } else {
            s = shift ? repairIfNoted(data) : w.change(data);
        }
        out = s.ok() ? "" : std::to_string(s.code) + " " + s.detail;
        return 0;
    });
}

// B's killed change left his note (and, but for the sort of a file without
// a header, the header's word); then A takes the group's right to write
// his file away, so that B may write the note but not the file. The next
// user is refused (62, the note named), nothing of B's applied, the file
// and the note as they were. A then puts the file back from his backup,
// which has no word, and B writes his note anew: it refuses nobody, and
// A's next change goes on.
TEST_F(UserNotes, ANoteWhoseWriterLostHisRightsAfterHisKilledChangeActsNoMore) {
    const std::vector<Writer> writers = note_writers::writers(30);
    for (const FolderKind& kind : kFolders) {
        for (const Writer& w : writers) {
            SCOPED_TRACE(std::string(kind.name) + ", " + w.name);
            KilledOfB k;
            ASSERT_TRUE(killedOfB(kind, w, k));
            const stdfs::path &data = k.data, &note = k.note;
            const std::string& backup = k.before;
            const bool sort = k.sort, shift = k.shift;
            ASSERT_TRUE(setList(data, "u::rw-,g::r--,o::r--"));
            const std::string left = bytesOf(data), notes = bytesOf(note);

            const std::string told = toldNextUser(w, data.string());
            if (shift || sort) {
                EXPECT_EQ(told.rfind(std::to_string(err::kInputPastEnd) + " ", 0), 0u) << told;
                EXPECT_NE(told.find(note.string()), std::string::npos) << told;
            } else {
                EXPECT_NE(told, "") << "the rewrite went on over B's note";
            }
            EXPECT_TRUE(bytesOf(data) == left) << "the file changed";
            EXPECT_TRUE(bytesOf(note) == notes) << "B's note changed";
            // A sort's note that counts by its head alone is named by the
            // file's mark, which a restore of the bytes keeps.
            if (sort) continue;

            putBytes(data, backup);
            const std::string rewritten = toldByChild([&](std::string& seen) {
                if (!become(kB)) return 100;
                const int fd = ::open(note.c_str(), O_WRONLY | O_TRUNC);
                if (fd < 0 || ::write(fd, notes.data(), notes.size()) != ssize_t(notes.size())) return 101;
                ::close(fd);
                seen = "rewritten";
                return 0;
            });
            ASSERT_EQ(rewritten, "rewritten");
            EXPECT_EQ(toldNextUser(w, data.string()), "");
            EXPECT_TRUE(bytesOf(note) == notes) << "B's note changed";
            if (shift) {
                EXPECT_TRUE(bytesOf(data) == backup) << "the restored file changed";
                const std::string changed = toldByChild([&](std::string& out) {
                    if (!become(kA)) return 100;
                    const Status s = w.change(data.string());
                    out = s.ok() ? "" : std::to_string(s.code) + " " + s.detail;
                    return 0;
                });
                EXPECT_EQ(changed, "");
            }
        }
    }
}

}  // namespace
}  // namespace bau::test
