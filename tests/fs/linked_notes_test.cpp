// A note beside a data file is the server's only where it has one name and
// everyone who may write it may write the file (platform/fs/note_makers.h).
// In the office's folders B, who may write A's files, puts a second name of
// a file of A's at a note's name: nobody's change stops for it (a sort's, a
// shift's, a removal's, a chain rewrite's), it goes on under the note's
// second name, and a killed one is put right by the next user. A file of
// A's open to all there is never written, and a killed change's note that
// others could have written since is never applied. A change killed with
// its note under the second name, then whatever comes to stand at the
// first, or a sort's word in the header damaged: the next user puts every
// record back once, or refuses the file naming the note; never serves the
// half-done range.

#include "base/project_basics.h"
#include "core/automation_error.h"
#include "platform/dialog/scripted_dialog_host.h"
#include "records/chain_note.h"
#include "records/channels.h"
#include "records/error01_form.h"
#include "records/shift_journal.h"
#include "records/shift_note_bytes.h"
#include "records/sort_note.h"
#include "tests/fs/note_writers.h"
#include "tests/fs/office_notes.h"
#include "tests/fs/refusal_seen.h"
#include "tests/fs/office.h"
#include "tests/keyed/dies_at_write.h"
#include "tests/support/file_bytes.h"
#include "tests/support/forked.h"
#include "tests/support/test_support.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace bau::test {
namespace {

namespace stdfs = std::filesystem;
using namespace office;
using note_writers::kLength;
using note_writers::Writer;

// A data file of `records` records of kLength bytes behind a header record
// the record layer made (its count and record length), in a random order.
std::string headedFile(const std::string& path, int32_t records, unsigned seed = 7) {
    std::string name = path;
    Kanal kanal;
    int32_t anz = 0;
    bool wasOpen = false;
    DB_Open(name, access::kRecordsShared, kanal, anz, wasOpen);
    EXPECT_GT(kanal.nr, 0) << path;
    DB_PutAnz(1 + records, kanal);
    DB_Close(kanal, wasOpen);
    DB_CloseAll();
    std::string bytes = bytesOf(path).substr(0, std::size_t(kLength));
    std::vector<int> keys(static_cast<std::size_t>(records));
    for (int i = 0; i < records; ++i) keys[std::size_t(i)] = 100000 + i;
    std::shuffle(keys.begin(), keys.end(), std::mt19937(seed));
    for (const int key : keys) bytes += note_writers::record(key);
    putBytes(path, bytes);
    return bytes;
}

// The four writers of a record note: a sort of a file with a header and
// of one without, a record shift, a chain rewrite.
std::vector<Writer> everyWriter(int32_t records) {
    std::vector<Writer> w = note_writers::writers(records);
    w.insert(w.begin() + 1,
             Writer{"a sort of a file with a header", "LISTE.TMP", ".shift",
                    [=](const std::string& path) { (void)headedFile(path, records); },
                    [=](const std::string& path) {
                        int32_t erster = 2, letzter = 1 + records;
                        DB_ShellSort(path, int16_t(kLength), erster, letzter, 1, 7, 1, "");
                        return letzter == 1 + records ? Status::Ok()
                                                      : Status::Error(err::kPermissionDenied, "the sort gave up");
                    }});
    return w;
}

// Records lost, doubled or torn in `now` against `before` from byte `from`.
std::string damageOf(const std::string& before, const std::string& now, std::size_t from) {
    std::map<std::string, int> seen;
    for (std::size_t at = from; at + kLength <= before.size(); at += kLength) ++seen[before.substr(at, kLength)];
    int torn = 0, lost = 0, doubled = 0;
    for (std::size_t at = from; at + kLength <= now.size(); at += kLength) {
        auto it = seen.find(now.substr(at, kLength));
        if (it == seen.end()) ++torn;
        else --it->second;
    }
    for (const auto& [record, left] : seen) (left > 0 ? lost : doubled) += std::abs(left);
    if (lost + doubled + torn == 0 && now.compare(0, from, before, 0, from) == 0) return "";
    return std::to_string(lost) + " lost, " + std::to_string(doubled) + " doubled, " + std::to_string(torn) + " torn";
}

class LinkedNotes : public OfficeNotes {
protected:
    // A file of A's that all may write, and B's second name of it at `name`.
    void linkedAt(const stdfs::path& name) {
        const stdfs::path as = folder_ / "A.TXT";
        if (!stdfs::exists(as)) {
            putBytes(as.string(), "As eigene Datei");
            ASSERT_EQ(::chown(as.c_str(), kA.uid, kG), 0);
            ASSERT_EQ(::chmod(as.c_str(), 0666), 0);
        }
        const std::string linked = toldByChild([&](std::string& seen) {
            if (!become(kB)) return 100;
            seen = ::link(as.c_str(), name.c_str()) == 0 ? "linked" : "refused";
            return 0;
        });
        ASSERT_EQ(linked, "linked");
    }

    // What `who` sees of `change` in a child: "" when done, else the
    // failure, the input/output dialog's message or the error raised.
    std::string seenBy(const Person& who, const std::function<Status()>& change) {
        return toldByChild([&](std::string& seen) {
            if (!become(who)) return 100;
            seen = refusalSeen(change);
            return 0;
        });
    }

    // The change of `w` by A, dead at its first write after which its note
    // counts at `note`: the file as the death left it.
    bool killedChange(const Writer& w, const std::string& data, const std::string& note) {
        const bool chain = std::string(w.note) == ".chain";
        const bool headerless = std::string(w.file) == "ZEILEN.DAT";
        return OfficeNotes::killedChange(kA, w, data, note, [&](const std::string& now, const std::string& noted) {
            return !noted.empty() && (headerless ? noted.compare(0, 4, shift_note::kMagic) == 0
                                      : chain    ? chain::headerNotesRewrite(now)
                                                 : headerNotesShift(now));
        });
    }
};

// The next user after a killed change: a sort of the whole file without a
// header, the next rewrite, a reader's repair of a shift, the open of the
// data file with a header.
Status nextChange(const Writer& w, const std::string& data) {
    if (std::string(w.note) == ".chain" || std::string(w.file) == "ZEILEN.DAT") return w.change(data);
    if (std::string(w.file) == "ELEMENTE.DAT") return repairIfNoted(data);
    std::string name = data;
    Kanal kanal;
    int32_t anz = 0;
    bool wasOpen = false;
    DB_Open(name, access::kRecordsShared, kanal, anz, wasOpen);
    if (kanal.nr <= 0) return Status::Error(err::kPathFileAccess, "not opened");
    DB_Close(kanal, wasOpen);
    return Status::Ok();
}

// B's second name of a file of A's at each note's name stops nobody: A's
// change goes on with its note under the second name, which goes again;
// the same change killed is put right by the next user. The link and A's
// file stay as they were.
TEST_F(LinkedNotes, ASecondNameAtANotesNameStopsNoWriter) {
    const std::vector<Writer> writers = everyWriter(30);
    for (const FolderKind& kind : kFolders) {
        for (const Writer& w : writers) {
            SCOPED_TRACE(std::string(kind.name) + ", " + w.name);
            ASSERT_TRUE(folder(kind));
            const stdfs::path data = folder_ / w.file, linked = data.string() + w.note;
            const std::string second = linked.string() + "~";
            w.make(data.string());
            givenToA(data);
            linkedAt(linked);
            const std::string before = bytesOf(data);
            EXPECT_EQ(seenBy(kA, [&] { return w.change(data.string()); }), "");
            EXPECT_TRUE(bytesOf(data) != before) << "the change was not made";
            EXPECT_FALSE(stdfs::exists(second)) << "the note stayed";

            // Killed with its note under the second name: put right.
            stdfs::remove(data);
            w.make(data.string());
            givenToA(data);
            const std::string made = bytesOf(data);
            ASSERT_TRUE(killedChange(w, data.string(), second));
            EXPECT_EQ(seenBy(kA, [&] { return nextChange(w, data.string()); }), "");
            EXPECT_FALSE(stdfs::exists(second)) << "the note was not put right";
            const std::string now = bytesOf(data);
            if (std::string(w.name) == "a record shift") {
                EXPECT_EQ(now, made);
            }
            if (std::string(w.note) == ".chain") {
                EXPECT_FALSE(chain::headerNotesRewrite(now));
            } else if (std::string(w.file) != "ELEMENTE.DAT") {
                EXPECT_EQ(damageOf(made, now, std::string(w.file) == "LISTE.TMP" ? kLength : 0), "");
            }
            struct stat st {};
            ASSERT_EQ(::lstat(linked.c_str(), &st), 0);
            EXPECT_EQ(st.st_nlink, 2u);
            EXPECT_EQ(bytesOf(linked), "As eigene Datei");
        }
    }
}

// A file of A's open to all at a note's name (others could write it who
// may not write the data file) is never written: A's change goes on under
// the second name and leaves it as it was. A killed shift's note whose
// data file was narrowed since (O may write the note, no longer the file)
// is never applied: the next user is refused with the note named, and the
// file and the note stay as they were.
TEST_F(LinkedNotes, ANoteOthersCouldHaveWrittenIsNeverApplied) {
    ASSERT_TRUE(folder(kFolders[0]));
    const std::vector<Writer> writers = everyWriter(30);
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.name);
        const stdfs::path data = folder_ / w.file, open = data.string() + w.note;
        w.make(data.string());
        givenToA(data);
        putBytes(open.string(), "As Datei fuer alle");
        ASSERT_EQ(::chown(open.c_str(), kA.uid, kG), 0);
        ASSERT_EQ(::chmod(open.c_str(), 0666), 0);
        const std::string before = bytesOf(data);
        EXPECT_EQ(seenBy(kA, [&] { return w.change(data.string()); }), "");
        EXPECT_TRUE(bytesOf(data) != before) << "the change was not made";
        EXPECT_EQ(bytesOf(open), "As Datei fuer alle");
        EXPECT_FALSE(stdfs::exists(open.string() + "~")) << "the note stayed";
        stdfs::remove(open);
    }
    SCOPED_TRACE("a killed shift, its file narrowed since");
    const Writer& shift = writers[2];
    const stdfs::path data = folder_ / shift.file, note = data.string() + shift.note;
    stdfs::remove(data);
    shift.make(data.string());
    list_ = "u::rw-,g::rw-,o::rw-";
    givenToA(data);
    ASSERT_TRUE(killedChange(shift, data.string(), note.string()));
    ASSERT_TRUE(setList(data, kAsFile));
    const std::string left = bytesOf(data), noted = bytesOf(note);
    const std::string seen = seenBy(kA, [&] { return nextChange(shift, data.string()); });
    EXPECT_NE(seen.find("\"" + note.string() + "\""), std::string::npos) << seen;
    EXPECT_TRUE(bytesOf(data) == left) << "the note was applied";
    EXPECT_TRUE(stdfs::exists(note) && bytesOf(note) == noted) << "the note went";
}

// A sort's note of A's that a repair finds a record nowhere whole in (its
// slot written, its entry hit) beside B's second name of a file of A's at
// the note's first name: the repair takes the record's slot out under a
// removal's note at the second name, and the repair killed after that note
// took over is completed by the next opener. Every other record is there
// once, the lost one named; the link stays as it was.
TEST_F(LinkedNotes, ARemovalsNoteBesideASecondNameIsCompleted) {
    ASSERT_TRUE(folder(kFolders[1]));
    const std::string data = (folder_ / "LISTE.TMP").string(), linked = data + ".shift", second = linked + "~";
    constexpr int32_t kCount = 30, kHit = 3;
    // The sort dead after writing slots 0 to 9, the entry of slot kHit hit.
    const auto leaveNote = [&]() -> std::string {
        for (const std::string& n : {data, second}) stdfs::remove(n);
        const std::string before = headedFile(data, kCount);
        givenToA(data);
        const std::string left = toldByChild([&](std::string& seen) {
            if (!become(kA)) return 100;
            std::unique_ptr<File> file;
            if (!fileSystem().open(data, OpenMode{}, file).ok() ||
                !file->lock(0, kWholeFile, LockKind::exclusive, {}).ok())
                return 101;
            std::vector<int32_t> want(kCount);
            for (int32_t k = 0; k < kCount; ++k) want[std::size_t(k)] = kCount - 1 - k;
            {
                SortNote note(*file, kLength, 2, kCount);
                if (!note.begin(want, {}, int64_t(before.size())).ok()) return 102;
                for (int32_t slot = 0; slot < 10; ++slot)
                    if (!file->writeAt(int64_t(1 + slot) * kLength,
                                       before.substr(std::size_t(1 + want[std::size_t(slot)]) * kLength, kLength))
                             .ok())
                        return 103;
            }
            (void)file->close();
            seen = "left";
            return 0;
        });
        EXPECT_EQ(left, "left");
        std::string note = bytesOf(second);
        note[128 + std::size_t(kHit) * (kLength + 20) + 15] ^= 0x20;
        putBytes(second, note);
        return before;
    };
    const auto nextOpen = [&] { return seenBy(kA, [&] { return nextChange(everyWriter(kCount)[1], data); }); };
    const auto held = [&](const std::string& before, const std::string& seen) {
        EXPECT_EQ(damageOf(before, bytesOf(data), kLength), "1 lost, 0 doubled, 0 torn");
        EXPECT_EQ(bytesOf(data).size(), std::size_t(kCount) * kLength) << "the lost record's slot stayed";
        EXPECT_NE(seen.find("Satz " + std::to_string(2 + kHit)), std::string::npos) << seen;
        EXPECT_FALSE(stdfs::exists(second)) << "the note stayed";
        struct stat st {};
        ASSERT_EQ(::lstat(linked.c_str(), &st), 0);
        EXPECT_EQ(st.st_nlink, 2u);
        EXPECT_EQ(bytesOf(linked), "As eigene Datei");
    };
    linkedAt(linked);
    {
        SCOPED_TRACE("the repair goes on");
        const std::string before = leaveNote();
        held(before, nextOpen());
    }
    SCOPED_TRACE("the repair killed once the removal's note took over");
    bool handedOver = false;
    for (int m = 1; !handedOver && m < 40; ++m) {
        const std::string before = leaveNote();
        (void)runForked([&] {
            if (!become(kA)) return 100;
            setFileSystem(std::make_shared<DiesAtWrite>(currentFileSystem(), m, DiesAtWrite::When::before));
            (void)repairIfNoted(data);
            return 0;
        });
        const std::string note = stdfs::exists(second) ? bytesOf(second) : std::string();
        if (note.size() <= 4 || shift_note::isSortWay(note[4])) continue;
        handedOver = true;
        held(before, nextOpen());
    }
    EXPECT_TRUE(handedOver) << "no kill left a removal's note";
}

constexpr int32_t kSorted = 300;

// A's sort of LISTE.TMP (300 records behind its header) dead half-way
// through its write-back: the file as it was before. Its note stands at
// `note`.
std::string sortDeadHalfWay(const std::string& data, const std::string& note, const std::function<void()>& fresh) {
    const Writer w = everyWriter(kSorted)[1];
    for (int n = 1; n < 60; ++n) {
        fresh();
        const std::string before = bytesOf(data);
        (void)runForked([&] {
            if (!become(kA)) return 100;
            setFileSystem(std::make_shared<DiesAtWrite>(currentFileSystem(), n, DiesAtWrite::When::half));
            (void)w.change(data);
            return 0;
        });
        if (damageOf(before, bytesOf(data), kLength).empty()) continue;
        EXPECT_TRUE(stdfs::exists(note)) << "the note is not under " << note;
        return before;
    }
    ADD_FAILURE() << "the sort never reached its write-back";
    return {};
}

// What the next opener must show: every record once, or a refusal that
// names the note (at either name).
void heldOrRefused(const std::string& seen, const std::string& before, const std::string& data) {
    if (seen.empty()) {
        EXPECT_EQ(damageOf(before, bytesOf(data), kLength), "") << "the half-sorted range was served";
        return;
    }
    EXPECT_TRUE(seen.find("\"" + data + ".shift\"") != std::string::npos ||
                seen.find("\"" + data + ".shift~\"") != std::string::npos)
        << seen;
    EXPECT_TRUE(stdfs::exists(data + ".shift") || stdfs::exists(data + ".shift~")) << "the note is gone";
}

// What comes to stand at a note's first name after a change went under the
// second: a second name of a file of A's, a file of A's own, or O's file.
struct Comer {
    const char* name;
    std::function<void(const std::string& first)> put;
    bool ownersFile;  // the server's by its name and rights: a next note may go there
};

// A's change beside O's file at the note's first name is killed, its note
// under the second: a sort of 300 records half-way through its write-back,
// the other changes once their note counts. O's file goes, and another
// file comes to stand at the first name: the next user puts the change
// right from the note at the second name, and a user's file at the first
// stays as it is.
TEST_F(LinkedNotes, AChangeKilledUnderTheSecondNameIsPutRightWhateverComesToTheFirst) {
    ASSERT_TRUE(folder(kFolders[1]));
    const auto os = [&](const std::string& name) {
        putBytes(name, "Os eigene Datei");
        ASSERT_EQ(::chown(name.c_str(), kO.uid, kU), 0);
    };
    const Comer comers[] = {
        {"a second name of a file of A's", [&](const std::string& first) { linkedAt(first); }, false},
        {"a file of A's",
         [&](const std::string& first) {
             putBytes(first, "As Datei");
             givenToA(first);
             ASSERT_EQ(::chmod(first.c_str(), 0600), 0);
         },
         true},
        {"a file of O's", [&](const std::string& first) { os(first); }, false},
    };
    for (const Comer& c : comers) {
        SCOPED_TRACE(std::string("a sort of 300 records, ") + c.name);
        const std::string data = (folder_ / "LISTE.TMP").string(), first = data + ".shift", second = first + "~";
        const std::string before = sortDeadHalfWay(data, second, [&] {
            for (const std::string& n : {first, second, data}) stdfs::remove(n);
            (void)headedFile(data, kSorted, 11);
            givenToA(data);
            os(first);
        });
        ASSERT_FALSE(before.empty());
        stdfs::remove(first);
        c.put(first);
        const std::string standing = bytesOf(first);
        const std::string seen = seenBy(kA, [&] { return nextChange(everyWriter(kSorted)[1], data); });
        EXPECT_EQ(seen, "");
        EXPECT_EQ(damageOf(before, bytesOf(data), kLength), "") << "the half-sorted range was served";
        EXPECT_FALSE(stdfs::exists(second)) << "the note stayed";
        EXPECT_EQ(bytesOf(first), standing);
    }
    const std::vector<Writer> writers = everyWriter(30);
    for (const Writer* w : {&writers[0], &writers[2], &writers[3]}) {
        for (const Comer& c : comers) {
            SCOPED_TRACE(std::string(w->name) + ", " + c.name);
            const stdfs::path data = folder_ / w->file;
            const std::string first = data.string() + w->note, second = first + "~";
            for (const std::string& n : {first, second, data.string()}) stdfs::remove(n);
            w->make(data.string());
            givenToA(data);
            const std::string made = bytesOf(data);
            os(first);
            ASSERT_TRUE(killedChange(*w, data.string(), second));
            stdfs::remove(first);
            c.put(first);
            const std::string standing = bytesOf(first);
            EXPECT_EQ(seenBy(kA, [&] { return nextChange(*w, data.string()); }), "");
            EXPECT_FALSE(stdfs::exists(second)) << "the note was not put right";
            const std::string now = bytesOf(data);
            if (std::string(w->note) == ".chain") {
                EXPECT_FALSE(chain::headerNotesRewrite(now));
            } else if (w == &writers[2]) {
                EXPECT_TRUE(now == made) << "the shift was not undone";
            } else {
                EXPECT_EQ(damageOf(made, now, 0), "");
            }
            // A's own file there is the server's: the next change's note
            // may take it. Any other stays.
            if (!c.ownersFile || w == &writers[2]) {
                EXPECT_EQ(bytesOf(first), standing);
            }
        }
    }
}

// A sort killed half-way, its word in the header and its note beside at
// either name; then one byte of the word's number damaged: the next opener
// puts every record back once, or refuses the file naming the note, which
// stays.
TEST_F(LinkedNotes, ADamagedWordDropsNoSortsNote) {
    ASSERT_TRUE(folder(kFolders[1]));
    const std::string data = (folder_ / "LISTE.TMP").string(), first = data + ".shift";
    for (const bool atSecond : {false, true}) {
        for (const std::size_t at : {std::size_t(shift_note::kWordAt) + 1, std::size_t(shift_note::kWordAt) + 2,
                                     std::size_t(shift_note::kWordAt) + 3}) {
            SCOPED_TRACE(std::string(atSecond ? "note under the second name" : "note under the first name") +
                         ", byte " + std::to_string(at));
            const std::string note = atSecond ? first + "~" : first;
            const std::string before = sortDeadHalfWay(data, note, [&] {
                for (const std::string& n : {first, first + "~", data}) stdfs::remove(n);
                (void)headedFile(data, kSorted, unsigned(at));
                givenToA(data);
                if (atSecond) {
                    putBytes(first, "Os eigene Datei");
                    ASSERT_EQ(::chown(first.c_str(), kO.uid, kU), 0);
                }
            });
            ASSERT_FALSE(before.empty());
            std::string left = bytesOf(data);
            ASSERT_TRUE(headerNotesShift(left));
            left[at] = char(left[at] ^ 0x5A);
            putBytes(data, left);
            givenToA(data);
            const std::string seen = seenBy(kA, [&] { return nextChange(everyWriter(kSorted)[1], data); });
            heldOrRefused(seen, before, data);
        }
    }
}

}  // namespace
}  // namespace bau::test
