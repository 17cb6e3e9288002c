// The note of a shift acts only on the file and the shift it was written
// for: a side file of another file, of an older shift or of a file
// rewritten since is dropped and moves nothing. A note that is the file's
// own is always undone, here or by the next opener; the sort and the copy
// undo it before they touch the records; a folder at rest keeps no side
// files; and a side file that is a link or a pipe stops the shift before
// anything moves.

#include "platform/fs/forwarding.h"
#include "core/automation_error.h"
#include "records/file_copy.h"
#include "records/file_sort.h"
#include "records/keyed_file.h"
#include "records/record_shift.h"
#include "records/shift_journal.h"
#include "records/shift_note_bytes.h"
#include "tests/keyed/keyed_fixture.h"

#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

namespace bau::test {
namespace {

constexpr int16_t kElements = 70;  // ".PEL": 128 bytes, data from record 11, key 1-14
constexpr int32_t kLength = 128;
constexpr int32_t kFirst = 11;
constexpr std::size_t kWord = 60;  // `Reserve`: the note's flag and mark

// The data file's writes (the moves in the system's writes, a piece at a
// time) refused from write `from` on: the shift fails and so does its undo,
// and the note stays as a process that gave up would leave it. `once`
// refuses that one write alone; `cut` has the first refused write, when it
// is longer than a page (the system copies a shorter one whole or not at
// all), land its first half before it reports.
class RefusingFile final : public ForwardingFile {
public:
    RefusingFile(std::unique_ptr<File> target, int from, bool once = false, bool cut = false)
        : ForwardingFile(std::move(target)), left_(from), once_(once), cut_(cut) {}
    using ForwardingFile::moveBytes;
    Status writeAt(int64_t offset, std::string_view data) override {
        if (!refused()) return ForwardingFile::writeAt(offset, data);
        if (cut_ && left_ == -1 && int64_t(data.size()) > kPageBytes)
            (void)ForwardingFile::writeAt(offset, data.substr(0, data.size() / 2));
        return Status::Error(err::kDiskFull);
    }
    Status truncate(int64_t bytes) override {
        return refused() ? Status::Error(err::kDiskFull) : ForwardingFile::truncate(bytes);
    }
    Status moveBytes(int64_t from, int64_t to, int64_t length, int64_t& done, const MoveMarks& marks) override {
        return File::moveBytes(from, to, length, done, marks);
    }

private:
    bool refused() {
        const int left = left_--;
        return once_ ? left == 0 : left <= 0;
    }
    int left_;
    bool once_, cut_;
};

std::vector<std::string> keysFrom(const std::string& prefix, int n) {
    std::vector<std::string> keys;
    for (int i = 0; i < n; ++i) keys.push_back(prefix + std::to_string(100000 + 1000 * i));
    return keys;
}

// One insert at `position` (`incoming` its record) or delete of it through
// a shift, as the keyed routines make it, under the caller's lock.
Status changeOnce(File& file, bool insert, int32_t position, int32_t last, const std::string& incoming) {
    RecordShift shift(file, kLength);
    Status s = Status::Ok();
    if (insert) {
        s = shift.openSlot(position, last, incoming);
        if (s.ok()) s = file.writeAt(int64_t(position - 1) * kLength, incoming);
    } else {
        s = shift.removeRecord(position, last);
        if (s.ok()) s = file.truncate(int64_t(last - 1) * kLength);
    }
    if (s.ok()) s = shift.finish();
    return s;
}

class ShiftNoteTest : public KeyedTest {
protected:
    // An insert at `position` (`incoming` its record) or a delete of it,
    // given up after the data file refused its writes from write `from` on
    // (counted from 0, the first being the note's word); false when the
    // change got through before.
    bool leaveNote(const std::string& name, bool insert, int32_t position, int from) {
        std::unique_ptr<File> plain;
        EXPECT_TRUE(fileSystem().open(at(name), OpenMode{}, plain).ok());
        RefusingFile file(std::move(plain), from);
        EXPECT_TRUE(file.lock(0, kWholeFile, LockKind::exclusive, {}).ok());
        const Status s = changeOnce(file, insert, position, lastRecord(name), std::string(std::size_t(kLength), 'N'));
        EXPECT_TRUE(file.unlock(0, kWholeFile).ok());
        EXPECT_TRUE(file.close().ok());
        if (s.ok()) return false;
        EXPECT_EQ(get(name)[kWord], 'V') << name << ": no note left";
        EXPECT_TRUE(exists(name + ".shift"));
        return true;
    }

    // The file's bytes with its note's word taken out.
    std::string withoutWord(const std::string& name) const {
        std::string bytes = get(name);
        bytes.replace(kWord, 4, 4, '\0');
        return bytes;
    }
    void setWord(const std::string& name, const std::string& word) {
        std::string bytes = get(name);
        bytes.replace(kWord, 4, word);
        put(name, bytes);
    }
};

// Each case leaves a data file with the flag of a change under way beside a
// side file that is not the one of that change.
struct Foreign {
    const char* what;
    std::function<void()> make;
};

// What comes to the file first: an open, a lookup on a read-only channel,
// a keyed insert.
enum class Opener { open, search, insert };

TEST_F(ShiftNoteTest, ANoteThatIsNotTheFilesOwnIsDroppedAndMovesNothing) {
    // Another master's real side file, left by an insert or a delete of its
    // own, with that master's word copied too (the strongest foreign note).
    auto fromOther = [this](bool insert, int32_t position, int from) {
        return [=, this] {
            makeFile("B.PEL", kElements, keysFrom("K", 20), '*');
            ASSERT_TRUE(leaveNote("B.PEL", insert, position, from));
            setWord("A.PEL", get("B.PEL").substr(kWord, 4));
            put("A.PEL.shift", get("B.PEL.shift"));
        };
    };
    const Foreign cases[] = {
        {"another master's note, insert at the front", fromOther(true, kFirst, 6)},
        {"another master's note, insert in the middle", fromOther(true, kFirst + 10, 3)},
        {"another master's note, delete at the front", fromOther(false, kFirst, 4)},
        {"another master's note, delete of the last", fromOther(false, kFirst + 19, 2)},
        {"an older shift's note of the file itself",
         [this] {
             // The first change's note kept (a backup), the file put right,
             // then a second change given up: its word meets the old note.
             const std::string before = get("A.PEL");
             ASSERT_TRUE(leaveNote("A.PEL", true, kFirst + 5, 5));
             const std::string old = get("A.PEL.shift");
             put("A.PEL", before);
             ASSERT_TRUE(leaveNote("A.PEL", false, kFirst + 2, 4));
             put("A.PEL.shift", old);
         }},
        {"a removed file's note meets a new file of its name",
         [this] {
             ASSERT_TRUE(leaveNote("A.PEL", true, kFirst, 5));
             const std::string word = get("A.PEL").substr(kWord, 4);
             const std::string old = get("A.PEL.shift");
             Kanal none;
             DB_KillFile(1, at("A.PEL"), none);
             EXPECT_FALSE(exists("A.PEL")) << "the file goes";
             EXPECT_FALSE(exists("A.PEL.shift")) << "and takes its note along";
             // A file of 21 records arrives with the word, the old note
             // comes back from a backup.
             makeFile("A.PEL", kElements, keysFrom("K", 21));
             setWord("A.PEL", word);
             put("A.PEL.shift", old);
         }},
        {"a note beside a file sorted by a program that does not know it",
         [this] {
             ASSERT_TRUE(leaveNote("A.PEL", false, kFirst + 4, 5));
             std::vector<std::string> stored = records("A.PEL", kElements);
             std::reverse(stored.begin(), stored.end());
             std::string bytes = get("A.PEL").substr(0, std::size_t(kFirst - 1) * kLength);
             for (const std::string& r : stored) bytes += r;
             put("A.PEL", bytes);
         }},
        {"a note beside a copy of the file",
         [this] {
             // The file copied while a change of it ran, beside the side file
             // an earlier change left under the copy's name.
             makeFile("C.PEL", kElements, keysFrom("K", 20));
             ASSERT_TRUE(leaveNote("C.PEL", false, kFirst + 7, 4));
             const std::string stale = get("C.PEL.shift");
             put("C.PEL", get("A.PEL"));
             ASSERT_TRUE(leaveNote("A.PEL", true, kFirst + 1, 6));
             put("A.PEL.shift", stale);
         }},
    };
    for (const Foreign& c : cases) {
        for (Opener opener : {Opener::open, Opener::search, Opener::insert}) {
            SCOPED_TRACE(std::string(c.what) + ", opener " + std::to_string(int(opener)));
            DB_CloseAll();
            for (const char* f : {"A.PEL", "A.PEL.shift", "B.PEL", "B.PEL.shift", "C.PEL", "C.PEL.shift"})
                std::filesystem::remove(dir_.path() / f);
            makeFile("A.PEL", kElements, keysFrom("K", 20));
            c.make();
            ASSERT_EQ(get("A.PEL")[kWord], 'V');
            const std::vector<std::string> before = records("A.PEL", kElements);
            const std::string bytes = withoutWord("A.PEL");

            Opened o = open("A.PEL", opener == Opener::search ? access::kRecordsReadOnly : access::kRecordsShared);
            ASSERT_GT(o.kanal.nr, 0);
            if (opener == Opener::search) {
                std::string key = "K100005000";
                int32_t position = 0;
                bool found = false;
                DB_SearchKey(key, lastRecord("A.PEL"), kElements, o.kanal, position, found, false);
            } else if (opener == Opener::insert) {
                std::string key = "M1";
                int32_t anz = 0, position = 0;
                bool ok = false;
                insertWholeRecord(key, std::string(std::size_t(kLength), 'm'), kElements, o.kanal, anz, position, ok);
                EXPECT_TRUE(ok);
            }
            DB_Close(o.kanal, o.wasOpen);

            // Nothing removed or changed (the insert's own record aside),
            // the note gone, and no side file left.
            std::vector<std::string> after = records("A.PEL", kElements);
            if (opener == Opener::insert) {
                std::erase_if(after, [](const std::string& r) { return r.starts_with("M1 "); });
                EXPECT_EQ(after, before);
            } else {
                EXPECT_EQ(get("A.PEL"), bytes);
            }
            EXPECT_EQ(get("A.PEL").substr(kWord, 4), std::string(4, '\0'));
            EXPECT_FALSE(exists("A.PEL.shift"));
        }
    }
}

// The file's own note is undone, whichever change it was and wherever the
// change stopped: by the next opener, by the sort before it sorts, and by
// the copy before it copies (source and copy both hold the records as
// before the change).
TEST_F(ShiftNoteTest, TheFilesOwnNoteIsUndoneByTheOpenTheSortAndTheCopy) {
    const std::vector<std::string> ascending = keysFrom("K", 20);
    std::vector<std::string> descending = ascending;
    std::reverse(descending.begin(), descending.end());
    for (bool insert : {true, false}) {
        for (int from = 1;; ++from) {
            bool left = true;
            for (int how = 0; how < 3 && left; ++how) {
                SCOPED_TRACE(std::string(insert ? "insert" : "delete") + " refused from write " +
                             std::to_string(from) + ", undone by " + std::to_string(how));
                DB_CloseAll();
                for (const char* f : {"A.PEL", "C.PEL"}) std::filesystem::remove(dir_.path() / f);
                makeFile("A.PEL", kElements, descending);
                const std::vector<std::string> before = records("A.PEL", kElements);
                left = leaveNote("A.PEL", insert, kFirst + 3, from);
                if (!left) break;
                if (how == 0) {
                    Opened o = open("A.PEL", access::kRecordsShared);
                    ASSERT_GT(o.kanal.nr, 0);
                    DB_Close(o.kanal, o.wasOpen);
                    EXPECT_EQ(records("A.PEL", kElements), before);
                } else if (how == 1) {
                    int32_t erster = kFirst, letzter = kFirst + 30;
                    DB_ShellSort(at("A.PEL"), kLength, erster, letzter, 1, 14, 1, "R");
                    EXPECT_EQ(letzter, kFirst + 19) << "the sort saw the records without the spare slot";
                    EXPECT_EQ(keys("A.PEL", kElements), ascending);
                } else {
                    ASSERT_TRUE(D_FileCopy(at("A.PEL"), at("C.PEL")));
                    EXPECT_EQ(records("C.PEL", kElements), before);
                    EXPECT_EQ(records("A.PEL", kElements), before);
                    EXPECT_FALSE(exists("C.PEL.shift"));
                }
                EXPECT_EQ(get("A.PEL").substr(kWord, 4), std::string(4, '\0'));
                EXPECT_FALSE(exists("A.PEL.shift"));
            }
            if (!left) break;
        }
    }
}

// A folder at rest holds no side files: they go with the last close of
// their data file, and a data file removed through the record layer takes
// its side file along. While another opener holds the file, its side file
// stays for it.
TEST_F(ShiftNoteTest, NoSideFileOutlivesItsDataFilesUse) {
    makeFile("A.PEL", kElements, keysFrom("K", 20));
    Opened first = open("A.PEL", access::kRecordsShared);
    ASSERT_GT(first.kanal.nr, 0);
    int32_t anz = 0, position = 0;
    bool ok = false;
    std::string key = "A1";
    DB_NewKey(at("A.PEL"), key, kElements, first.kanal, anz, position, ok);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(exists("A.PEL.shift")) << "kept open from one shift to the next";

    // Another opener's change and close take the side file away although
    // the first one keeps it open: that one's next change makes a new one
    // (its note never goes to a file without a name), its close removes it.
    int32_t at2 = kFirst + 2;
    DB_DeleteRec(at("A.PEL"), at2);
    EXPECT_FALSE(exists("A.PEL.shift"));
    key = "A3";
    DB_NewKey(at("A.PEL"), key, kElements, first.kanal, anz, position, ok);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(exists("A.PEL.shift"));
    DB_Close(first.kanal, first.wasOpen);
    EXPECT_FALSE(exists("A.PEL.shift"));
    EXPECT_EQ(keys("A.PEL", kElements).size(), 21u);

    // One change on a file opened for it alone leaves nothing either.
    at2 = kFirst;
    DB_InsertRec(at("A.PEL"), at2, kLength);
    EXPECT_FALSE(exists("A.PEL.shift"));

    // Removed through the record layer: the side file goes with it.
    Opened again = open("A.PEL", access::kRecordsShared);
    key = "A2";
    DB_NewKey(at("A.PEL"), key, kElements, again.kanal, anz, position, ok);
    ASSERT_TRUE(exists("A.PEL.shift"));
    DB_KillFile(1, at("A.PEL"), again.kanal);
    EXPECT_FALSE(exists("A.PEL"));
    EXPECT_FALSE(exists("A.PEL.shift"));
}

// A link planted at the side file's name (to another user's file, by name
// or as a second name) or a named pipe is no note of the server's: the
// shift goes on with its note under the second name, nothing is written
// through what was planted, nothing waits, and it stays as it is.
TEST_F(ShiftNoteTest, ALinkOrAPipeAtTheSideFilesNameIsNeverWrittenThrough) {
    const std::string victim(34, 'v');
    struct Plant {
        const char* what;
        std::function<void(const std::string& side, const std::string& target)> make;
    };
    const Plant plants[] = {
        {"symbolic link", [](const std::string& side, const std::string& target) {
             std::filesystem::create_symlink(target, side);
         }},
        {"hard link", [](const std::string& side, const std::string& target) {
             std::filesystem::create_hard_link(target, side);
         }},
        {"named pipe", [](const std::string& side, const std::string&) { ASSERT_EQ(::mkfifo(side.c_str(), 0600), 0); }},
    };
    for (const Plant& p : plants) {
        SCOPED_TRACE(p.what);
        DB_CloseAll();
        for (const char* f : {"A.PEL", "A.PEL.shift", "fremd.txt"}) std::filesystem::remove(dir_.path() / f);
        makeFile("A.PEL", kElements, keysFrom("K", 20));
        put("fremd.txt", victim);
        p.make((dir_.path() / "A.PEL.shift").string(), (dir_.path() / "fremd.txt").string());
        const std::string before = get("A.PEL");

        const int32_t last = lastRecord("A.PEL");
        int32_t position = kFirst;
        try {
            DB_InsertRec(at("A.PEL"), position, kLength);
        } catch (const AutomationError& e) {
            ADD_FAILURE() << e.what();
        }
        EXPECT_EQ(lastRecord("A.PEL"), last + 1);
        EXPECT_EQ(get("A.PEL").substr(std::size_t(kFirst) * kLength), before.substr(std::size_t(kFirst - 1) * kLength));
        EXPECT_FALSE(exists("A.PEL.shift~")) << "the note stayed";
        EXPECT_EQ(get("fremd.txt"), victim);
        EXPECT_TRUE(std::filesystem::is_symlink(dir_.path() / "A.PEL.shift") ||
                    std::filesystem::exists(dir_.path() / "A.PEL.shift"))
            << "what was planted is not removed either";
    }
}

// A change that fails is undone whatever write was refused (one write, or
// every write from one on, or a write cut short before it reports): in this
// process when its undo can write, else by the next holder of the lock --
// never completed by either. One that reports done is done.
TEST_F(ShiftNoteTest, AFailedChangeIsUndoneHereOrByTheNextOpenerNeverCompleted) {
    for (bool insert : {true, false}) {
        for (int refusal = 0; refusal < 3; ++refusal) {
            const bool once = refusal == 0, cut = refusal == 2;
            for (int from = 1;; ++from) {
                SCOPED_TRACE(std::string(insert ? "insert" : "delete") + ", refusal " + std::to_string(refusal) +
                             " from write " + std::to_string(from));
                DB_CloseAll();
                std::filesystem::remove(dir_.path() / "A.PEL");
                // A delete's move down goes in one write of several pages.
                makeFile("A.PEL", kElements, keysFrom("K", 80));
                const std::string before = get("A.PEL");
                const int32_t last = lastRecord("A.PEL"), position = kFirst + 4;
                const std::string incoming(std::size_t(kLength), 'N');
                std::string after = before;
                if (insert)
                    after.insert(std::size_t(position - 1) * kLength, incoming);
                else
                    after.erase(std::size_t(position - 1) * kLength, std::size_t(kLength));
                {
                    Record head(after.substr(0, std::size_t(kLength)));
                    head.setInt32(1, insert ? last + 1 : last - 1);
                    after.replace(0, std::size_t(kLength), head.bytes());
                }

                std::unique_ptr<File> plain;
                ASSERT_TRUE(fileSystem().open(at("A.PEL"), OpenMode{}, plain).ok());
                RefusingFile file(std::move(plain), from, once, cut);
                ASSERT_TRUE(file.lock(0, kWholeFile, LockKind::exclusive, {}).ok());
                const Status s = changeOnce(file, insert, position, last, incoming);
                ASSERT_TRUE(file.unlock(0, kWholeFile).ok());
                ASSERT_TRUE(file.close().ok());
                if (s.ok()) {
                    EXPECT_TRUE(get("A.PEL") == after) << "reported done";
                    break;
                }
                if (once) {
                    EXPECT_TRUE(get("A.PEL") == before) << "undone in this process";
                }
                Opened o = open("A.PEL", access::kRecordsShared);
                ASSERT_GT(o.kanal.nr, 0);
                DB_Close(o.kanal, o.wasOpen);
                EXPECT_TRUE(get("A.PEL") == before) << "undone by the next opener";
                EXPECT_FALSE(exists("A.PEL.shift"));
                ASSERT_LT(from, 200) << "the change never went through";
            }
        }
    }
}

// A note whose head is damaged after its change was given up, or one of
// another build's layout, is never applied: the next opener, a shift and
// the sort report the file as damaged and leave it as it is, note and all.
// The side file: a head of 64 bytes (the range's first record at 8, its
// last at 12), the record the change keeps, the two windows.
TEST_F(ShiftNoteTest, ADamagedNoteIsNeverApplied) {
    struct Harm {
        const char* what;
        bool insert;
        int from;  // the data file's writes refused from this one on
        std::function<void(std::string& note)> apply;
    };
    const Harm harms[] = {
        {"the range's first record one further", true, 4, [](std::string& note) { ++note[8]; }},
        {"the range's last record one less", false, 4, [](std::string& note) { --note[12]; }},
        {"the note cut short", false, 3, [](std::string& note) { note.resize(64 + kLength / 2); }},
        {"another build's layout", true, 4, [](std::string& note) { note[3] = '3'; }},
    };
    int applied = 0, silent = 0;
    for (const Harm& h : harms) {
        SCOPED_TRACE(h.what);
        DB_CloseAll();
        for (const char* f : {"A.PEL", "A.PEL.shift"}) std::filesystem::remove(dir_.path() / f);
        makeFile("A.PEL", kElements, keysFrom("K", 40));
        ASSERT_TRUE(leaveNote("A.PEL", h.insert, kFirst + 6, h.from));
        std::string note = get("A.PEL.shift");
        h.apply(note);
        put("A.PEL.shift", note);
        const std::string left = get("A.PEL");

        Opened o = open("A.PEL", access::kRecordsShared);
        const bool reported = o.kanal.nr == 0;
        DB_Close(o.kanal, o.wasOpen);
        const std::string opened = get("A.PEL");
        int32_t position = kFirst;
        try {
            DB_InsertRec(at("A.PEL"), position, kLength);
            ADD_FAILURE() << "a shift went ahead on the damaged file";
        } catch (const AutomationError& e) {
            EXPECT_EQ(e.number(), err::kInputPastEnd) << e.what();
        }
        int32_t erster = kFirst, letzter = kFirst + 50;
        DB_ShellSort(at("A.PEL"), kLength, erster, letzter, 1, 14, 1, "");
        EXPECT_EQ(letzter, -1) << "the sort went on";
        EXPECT_TRUE(reported) << "the open went on as if the file were whole";
        EXPECT_TRUE(opened == left && get("A.PEL") == left) << "the file changed";
        EXPECT_TRUE(exists("A.PEL.shift"));
        // Applied by the open: a record moved or written; else at most the
        // word cleared.
        auto noWord = [](std::string bytes) { return bytes.replace(kWord, 4, 4, '\0'); };
        if (noWord(opened) != noWord(left)) ++applied;
        else if (!reported) ++silent;
    }
    EXPECT_EQ(applied + silent, 0) << "of " << std::size(harms) << " damaged notes: " << applied << " applied, "
                                   << silent << " dropped without a word";
}

// One entry of a note damaged after its change was given up costs no more
// than itself, whatever write was refused:
// - the record the note keeps: an insert's (its new record) is not needed
//   to undo it; a delete's is taken from its slot while no move has gone
//   over it, and where one has, the delete is done instead and that record
//   alone is reported, by its number and the note's name;
// - the window the mark names (both windows damaged): the spare slot is
//   found in the file.
// Every other record is there once, and the next user after goes on.
TEST_F(ShiftNoteTest, ADamagedEntryCostsThatEntryAlone) {
    auto window = [](const std::string& note, int w) {
        const int32_t first = int32_t(shift_note::getLE(note, 8, 4)), last = int32_t(shift_note::getLE(note, 12, 4));
        return std::size_t(shift_note::windowAt(w, first, last, kLength));
    };
    struct Harm {
        const char* what;
        std::function<void(std::string& note)> apply;
    };
    const Harm harms[] = {
        {"the record kept", [](std::string& note) { note[64 + 20] ^= 0x02; }},
        {"both windows",
         [&](std::string& note) {
             for (int w = 0; w < 2; ++w)
                 if (window(note, w) + 8 < note.size()) note[window(note, w) + 8] ^= 0x10;
         }},
    };
    int back = 0, reported = 0;
    for (const Harm& h : harms) {
        for (bool insert : {true, false}) {
            const int32_t position = insert ? kFirst : kFirst + 6;
            for (int from = 1;; ++from) {
                SCOPED_TRACE(std::string(h.what) + ", " + (insert ? "insert" : "delete") + " refused from write " +
                             std::to_string(from));
                DB_CloseAll();
                for (const char* f : {"A.PEL", "A.PEL.shift"}) std::filesystem::remove(dir_.path() / f);
                makeFile("A.PEL", kElements, keysFrom("K", 40));
                const std::vector<std::string> before = records("A.PEL", kElements);
                if (!leaveNote("A.PEL", insert, position, from)) break;
                ASSERT_LT(from, 200) << "the change never went through";
                std::string note = get("A.PEL.shift");
                h.apply(note);
                put("A.PEL.shift", note);

                const Status found = repairIfNoted(at("A.PEL"));
                Opened o = open("A.PEL", access::kRecordsShared);
                EXPECT_GT(o.kanal.nr, 0) << "the next user after it went on";
                DB_Close(o.kanal, o.wasOpen);
                EXPECT_FALSE(exists("A.PEL.shift"));
                std::vector<std::string> expected = before;
                if (!found.ok()) {
                    ++reported;
                    EXPECT_TRUE(!insert && &h == &harms[0]) << found.detail;
                    EXPECT_EQ(found.code, err::kInputPastEnd);
                    EXPECT_NE(found.detail.find("Satz " + std::to_string(position) + " "), std::string::npos)
                        << found.detail;
                    EXPECT_NE(found.detail.find("A.PEL.shift\""), std::string::npos) << found.detail;
                    expected.erase(expected.begin() + (position - kFirst));
                } else {
                    ++back;
                }
                EXPECT_EQ(records("A.PEL", kElements), expected);
            }
        }
    }
    EXPECT_GT(back, 4) << "changes undone";
    EXPECT_GT(reported, 0) << "deletes whose record was nowhere whole";
}

// A data file whose `Reserve` holds what another program left there (its
// first byte one bit from the note's among them): a change that is done,
// and one given up and undone by the next opener, leave it as it was.
TEST_F(ShiftNoteTest, AChangeGivesReserveBackWhatItHeld) {
    for (const std::string& foreign : {std::string("A\xFF\x01 ", 4), std::string("W\xFF\x01 ", 4)}) {
        for (bool insert : {true, false}) {
            for (bool givenUp : {false, true}) {
                SCOPED_TRACE(foreign.substr(0, 1) + (insert ? " insert" : " delete") +
                             (givenUp ? ", given up" : ", done"));
                DB_CloseAll();
                for (const char* f : {"A.PEL", "A.PEL.shift"}) std::filesystem::remove(dir_.path() / f);
                makeFile("A.PEL", kElements, keysFrom("K", 20));
                setWord("A.PEL", foreign);
                const std::vector<std::string> before = records("A.PEL", kElements);
                if (givenUp) {
                    ASSERT_TRUE(leaveNote("A.PEL", insert, kFirst + 3, 3));
                    Opened o = open("A.PEL", access::kRecordsShared);
                    ASSERT_GT(o.kanal.nr, 0);
                    DB_Close(o.kanal, o.wasOpen);
                    EXPECT_EQ(records("A.PEL", kElements), before);
                } else {
                    std::unique_ptr<File> file;
                    ASSERT_TRUE(fileSystem().open(at("A.PEL"), OpenMode{}, file).ok());
                    ASSERT_TRUE(file->lock(0, kWholeFile, LockKind::exclusive, {}).ok());
                    EXPECT_TRUE(changeOnce(*file, insert, kFirst + 3, lastRecord("A.PEL"),
                                           std::string(std::size_t(kLength), 'N'))
                                    .ok());
                    ASSERT_TRUE(file->unlock(0, kWholeFile).ok());
                    ASSERT_TRUE(file->close().ok());
                }
                EXPECT_EQ(get("A.PEL").substr(kWord, 4), foreign);
                // The next opener leaves it so, and no side file: one the
                // change left beside a `Reserve` a bit from the note's byte
                // is the note of a change done, which fits no more.
                const std::string after = get("A.PEL");
                Opened o = open("A.PEL", access::kRecordsShared);
                ASSERT_GT(o.kanal.nr, 0);
                DB_Close(o.kanal, o.wasOpen);
                EXPECT_EQ(get("A.PEL"), after);
                EXPECT_FALSE(exists("A.PEL.shift"));
            }
        }
    }
}

// A change given up whose word then lost a bit of its flag: the next
// opener finds its note beside the file all the same and undoes it, the
// file as it was, `Reserve` as it held, no side file left.
TEST_F(ShiftNoteTest, AChangeWhoseFlagIsDamagedIsUndoneByTheNextOpener) {
    int left = 0;
    for (bool insert : {true, false})
        for (int bit = 0; bit < 8; ++bit) {
            SCOPED_TRACE(std::string(insert ? "insert" : "delete") + ", bit " + std::to_string(bit));
            DB_CloseAll();
            for (const char* f : {"A.PEL", "A.PEL.shift"}) std::filesystem::remove(dir_.path() / f);
            makeFile("A.PEL", kElements, keysFrom("K", 20));
            const std::vector<std::string> before = records("A.PEL", kElements);
            ASSERT_TRUE(leaveNote("A.PEL", insert, kFirst + 3, 3));
            std::string bytes = get("A.PEL");
            bytes[kWord] ^= char(1 << bit);
            put("A.PEL", bytes);
            Opened o = open("A.PEL", access::kRecordsShared);
            ASSERT_GT(o.kanal.nr, 0);
            DB_Close(o.kanal, o.wasOpen);
            left += records("A.PEL", kElements) != before || get("A.PEL").substr(kWord, 4) != std::string(4, '\0') ||
                    exists("A.PEL.shift");
        }
    EXPECT_EQ(left, 0) << "changes of 16 left as the damaged word had them";
}

// A data file whose `Reserve` begins with a byte one bit from the note's,
// as a file from elsewhere may hold it, with no note of this server's
// beside it: nothing there, a side file of other bytes, or a note's head
// that fails its check (a change that failed before its word). Each
// opener reads the file as it is, finds every key, and leaves both files
// as they were.
TEST_F(ShiftNoteTest, AReserveABitFromTheNoteByteWithNoNoteBesideItIsTheFilesOwn) {
    makeFile("B.PEL", kElements, keysFrom("K", 20));
    ASSERT_TRUE(leaveNote("B.PEL", true, kFirst + 3, 3));
    std::string damagedHead = get("B.PEL.shift");
    damagedHead[20] ^= 0x10;
    const std::pair<const char*, std::string> beside[] = {
        {"nothing beside it", ""},
        {"a side file of other bytes", std::string(300, 'x')},
        {"a note's head that fails its check", damagedHead},
    };
    const std::vector<std::string> keys = keysFrom("K", 20);
    for (int bit = 0; bit < 8; ++bit)
        for (const auto& [what, side] : beside)
            for (int mode : {access::kRecordsShared, access::kRecordsReadOnly}) {
                SCOPED_TRACE(std::string(what) + ", bit " + std::to_string(bit) + ", mode " + std::to_string(mode));
                DB_CloseAll();
                for (const char* f : {"A.PEL", "A.PEL.shift"}) std::filesystem::remove(dir_.path() / f);
                makeFile("A.PEL", kElements, keys);
                setWord("A.PEL", std::string(1, char('V' ^ (1 << bit))) + "\x12\x34\x56");
                if (!side.empty()) put("A.PEL.shift", side);
                const std::string bytes = get("A.PEL");

                Opened o = open("A.PEL", mode);
                ASSERT_GT(o.kanal.nr, 0);
                int notFound = 0;
                for (const std::string& k : keys) {
                    std::string key = k;
                    int32_t position = 0;
                    bool found = false;
                    DB_SearchKey(key, lastRecord("A.PEL"), kElements, o.kanal, position, found, false);
                    notFound += !found;
                }
                DB_Close(o.kanal, o.wasOpen);
                EXPECT_EQ(notFound, 0);
                EXPECT_EQ(get("A.PEL"), bytes);
                EXPECT_EQ(exists("A.PEL.shift"), !side.empty());
                if (!side.empty()) {
                    EXPECT_EQ(get("A.PEL.shift"), side);
                }
            }
}

}  // namespace
}  // namespace bau::test
