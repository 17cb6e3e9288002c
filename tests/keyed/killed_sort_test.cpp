// A sort killed at any moment, at random or at each of its writes: the
// next opener finds every record the file held, each once and whole, and
// the header as it was. In a file that is no data file the next sort is
// the next user.

#include "core/apartment.h"
#include "records/file_copy.h"
#include "platform/dialog/scripted_dialog_host.h"
#include "records/file_sort.h"
#include "records/keyed_file.h"
#include "records/shift_journal.h"
#include "records/shift_note_bytes.h"
#include "records/sort_note.h"
#include "tests/keyed/dies_at_write.h"
#include "tests/keyed/sort_records.h"
#include "tests/records/channel_fixture.h"
#include "tests/support/forked.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bau::test {
namespace {

constexpr int16_t kKeyWidth = kSortKeyWidth;
constexpr std::size_t kReserveAt = 60;  // the header's `Reserve`

struct Case {
    const char* name;
    int16_t length;
    int32_t first;  // the first record sorted: the header area before it
    int32_t count;
    bool dataFile;  // else records from the first byte, no header
    int cutShort = 0;  // bytes the last record lacks (the sort writes it whole)
    std::string_view reserve = {};  // the header's `Reserve` as another program left it (else NUL)
};

const Case kCases[] = {
    {"STAMM___.ADR", 896, 3, 300, true},  // address records: five pieces
    {"LISTE.TMP", 128, 2, 300, true},     // the range in one write
    {"RECHNUNG.PLV", 384, 41, 300, true},  // bill-like records behind a header area
    {"GROSS.ADR", 896, 3, 1300, true},     // above 1 MiB: the sort on disk
    {"ZEILEN.DAT", 128, 1, 300, false, 60},  // no header, the last record cut short
};

// What a file holds against what it held: records gone, there twice (or
// more), and there that were never stored (torn); the bytes outside the
// range changed.
struct Damage {
    int lost = 0, doubled = 0, torn = 0;
    bool outside = false;
    bool any() const { return lost + doubled + torn > 0 || outside; }
    // Tallies another check's damage into this one.
    void add(const Damage& d) {
        lost += d.lost;
        doubled += d.doubled;
        torn += d.torn;
        outside = outside || d.outside;
    }
};

class KilledSort : public ChannelTest {
protected:
    // What the first sort of a process loads (the texts of its progress) is
    // loaded here, so that a forked sorter sorts from its first moment.
    void SetUp() override {
        ChannelTest::SetUp();
        for (const Case& c : {kCases[0], kCases[3]}) {
            makeFile(c, 0);
            sortOnce(c, 1);
        }
    }

    // The file of the case with its records in a random order, each record
    // its key, its number and a pattern of its own to the end.
    std::string makeFile(const Case& c, unsigned seed) {
        std::string bytes;
        if (c.dataFile) {
            Opened o = open(c.name, access::kRecordsShared);
            EXPECT_GT(o.kanal.nr, 0) << c.name;
            DB_PutAnz(c.first - 1 + c.count, o.kanal);
            DB_Close(o.kanal, o.wasOpen);
            bytes = get(c.name).substr(0, std::size_t(c.first - 1) * std::size_t(c.length));
            if (!c.reserve.empty()) bytes.replace(kReserveAt, 4, c.reserve);
        }
        bytes += sortRecords(c.count, c.length, seed, inKeyOrder_);
        bytes.resize(bytes.size() - std::size_t(c.cutShort));
        put(c.name, bytes);
        return bytes;
    }

    // A sort of the range, or of its first record alone (`repairOnly`: the
    // sort changes nothing but repairs what it finds).
    void sortOnce(const Case& c, int16_t richtung, bool repairOnly = false) {
        int32_t erster = c.first, letzter = repairOnly ? c.first : c.first + c.count - 1;
        DB_ShellSort(at(c.name), c.length, erster, letzter, 1, kKeyWidth, richtung, "");
    }

    // The file held against what it held before the sort. A last record
    // cut short counts padded with NUL, as the sort reads it; a sort that
    // finished has written it whole.
    Damage damage(const Case& c, const std::string& before, const std::string& name = {}) const {
        const std::size_t from = std::size_t(c.first - 1) * std::size_t(c.length);
        const std::string now = get(name.empty() ? std::string(c.name) : name);
        std::string was = before;
        was.resize(before.size() + std::size_t(c.cutShort), '\0');
        Damage d;
        d.outside = (now.size() != before.size() && now.size() != was.size()) || now.compare(0, from, before, 0, from) != 0;
        std::map<std::string, int> seen;
        for (std::size_t at = from; at < was.size(); at += std::size_t(c.length))
            ++seen[was.substr(at, std::size_t(c.length))];
        std::string padded = now;
        padded.resize(std::max(now.size(), was.size()), '\0');
        for (std::size_t at = from; at + std::size_t(c.length) <= padded.size(); at += std::size_t(c.length)) {
            auto it = seen.find(padded.substr(at, std::size_t(c.length)));
            if (it == seen.end()) ++d.torn;
            else --it->second;
        }
        for (const auto& [record, left] : seen) {
            if (left > 0) d.lost += left;
            if (left < 0) d.doubled -= left;
        }
        return d;
    }

    // Sorts the file of `c` in a process of its own that dies at its write
    // `n` (before it, or `half` in it); false when the sort ended first.
    bool sortDyingAt(const Case& c, int n, bool half, bool repairOnly = false) {
        const pid_t pid = ::fork();
        EXPECT_GE(pid, 0);
        if (pid == 0) {
            ::alarm(60);  // a sort that hangs ends the child, never the test
            setFileSystem(std::make_shared<DiesAtWrite>(currentFileSystem(), n, half));
            sortOnce(c, richtung_, repairOnly);
            ::_exit(0);
        }
        int status = 0;
        EXPECT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 9)) << status;
        return !WIFEXITED(status) || WEXITSTATUS(status) != 0;
    }

    // The file of `c` (records in the order of `seed`) sorted by a process
    // that dies `into` writes after the first write of its write-back, half
    // way through that write (the writes before it are the note's); the
    // file as it was before.
    std::string dieInWriteBack(const Case& c, unsigned seed, int into) {
        const std::size_t from = std::size_t(c.first - 1) * std::size_t(c.length);
        // The note's writes do not depend on the order: found once a case.
        int& start = writeBackStart_[c.name];
        for (int n = std::max(start, 1); n < 100; ++n) {
            DB_CloseAll();
            std::filesystem::remove(dir_.path() / (std::string(c.name) + ".shift"));
            const std::string before = makeFile(c, seed);
            if (!sortDyingAt(c, n, true)) break;
            if (get(c.name).compare(from, std::string::npos, before, from, std::string::npos) == 0) continue;
            start = n;
            if (into == 0) return before;
            DB_CloseAll();
            std::filesystem::remove(dir_.path() / (std::string(c.name) + ".shift"));
            makeFile(c, seed);
            EXPECT_TRUE(sortDyingAt(c, n + into, true)) << "the write-back is shorter than " << into << " writes";
            return before;
        }
        ADD_FAILURE() << c.name << ": the sort never reached its write-back";
        return {};
    }

    std::map<std::string, int> writeBackStart_;
    // The files made hold their records in key order, and the dying sorts
    // sort that way.
    bool inKeyOrder_ = false;
    int16_t richtung_ = 1;

    // The next user of the file: an open through the record layer in this
    // process, or for a file that is no data file the next sort.
    void nextUser(const Case& c) {
        if (c.dataFile) {
            Opened o = open(c.name, access::kRecordsShared);
            ASSERT_GT(o.kanal.nr, 0) << c.name;
            DB_Close(o.kanal, o.wasOpen);
        } else {
            sortOnce(c, 1);
        }
    }

    // A sorter of `c` that sorts up and down for ever, killed 1 us to 20 ms
    // after it starts; false when it never began or stopped by itself.
    bool killSorter(const Case& c, std::mt19937& random) {
        return killAtWork(
            [&](int started) {
                ::alarm(60);
                const char go = 1;
                if (::write(started, &go, 1) != 1) return;
                for (int16_t richtung = 1;; richtung = int16_t(-richtung)) sortOnce(c, richtung);
            },
            std::chrono::microseconds(1 + random() % kKillWindowMicros));
    }

    // Sorters of `c` killed at random (killSorter) until a kill leaves its note
    // beside a file that differs from `before` (`damaged`: the kill met the
    // write-back or the note's word), or beside the file at all (a side
    // file whose head is not cleared). At most `tries` kills; false when
    // none met it.
    bool killMidWriteBack(const Case& c, const std::string& before, std::mt19937& random, bool damaged = true,
                          int tries = 200) {
        for (int k = 0; k < tries; ++k) {
            const bool killed = killSorter(c, random);
            EXPECT_TRUE(killed) << "the sorter never began or stopped by itself";
            const std::string note = get(std::string(c.name) + ".shift");
            if (!note.empty() && (damaged ? damage(c, before).any() : note[0] != '\0')) return true;
        }
        return false;
    }
};

std::string describe(const Damage& d) {
    return std::to_string(d.lost) + " lost, " + std::to_string(d.doubled) + " doubled, " + std::to_string(d.torn) +
           " torn" + (d.outside ? ", bytes outside the range changed" : "");
}

// Each write cut at a page: a small write is not written at all, so the
// address master alone also dies with each write whole.
TEST_F(KilledSort, ASortDeadAtAnyOfItsWritesLeavesEveryRecordOnce) {
    for (const Case& c : kCases) {
        for (bool half : {true, false}) {
            if (!half && &c != &kCases[0]) continue;
            int n = 1;
            for (;; ++n) {
                SCOPED_TRACE(std::string(c.name) + (half ? " dead in write " : " dead before write ") +
                             std::to_string(n));
                DB_CloseAll();
                const std::string before = makeFile(c, unsigned(n));
                const bool finished = !sortDyingAt(c, n, half);
                nextUser(c);
                const Damage d = damage(c, before);
                EXPECT_FALSE(d.any()) << describe(d);
                if (finished) break;
            }
            EXPECT_GE(n, 2) << c.name << ": the sort writes";
        }
    }
}

// The sorter sorts up and down for ever; each round it is killed 1 us to
// 20 ms after it starts. After the next user the file must hold every
// record; a note or damage straight after the kill shows that the kills
// met the write-back.
TEST_F(KilledSort, ASortKilledAtRandomLeavesEveryRecordOnce) {
    constexpr int kRounds = 20;
    std::mt19937 random(55);
    int metWriteBack = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        int damaged = 0;
        Damage total;
        for (int round = 0; round < kRounds; ++round) {
            DB_CloseAll();
            const std::string before = makeFile(c, unsigned(round));
            const bool killed = killSorter(c, random);
            ASSERT_TRUE(killed) << "the sorter never began or stopped by itself";

            if (exists(std::string(c.name) + ".shift") || damage(c, before).any()) ++metWriteBack;
            nextUser(c);
            const Damage d = damage(c, before);
            if (d.any()) ++damaged;
            total.add(d);
        }
        EXPECT_EQ(damaged, 0) << "files damaged of " << kRounds << " kills: " << describe(total);
    }
    EXPECT_GE(metWriteBack, 5) << "kills that met the write-back";
}

// A note that is not the file's own is dropped and the file left as it
// is: a record of the range written behind the note's back (by a program
// that knows no note), or the side file of a file with the same records in
// another order beside this one.
TEST_F(KilledSort, ANoteThatDoesNotFitItsFileIsDroppedWithNothingMoved) {
    const Case& adr = kCases[0];
    const Case& zeilen = kCases[4];
    struct Foreign {
        const Case& c;
        bool otherFile;
    };
    for (const Foreign& f : {Foreign{adr, false}, Foreign{zeilen, false}, Foreign{adr, true}}) {
        SCOPED_TRACE(std::string(f.c.name) + (f.otherFile ? ": another file's note" : ": a record written"));
        DB_CloseAll();
        const std::string other = makeFile(f.c, 2);
        // Dead in the first piece of its write-back, after its note.
        const std::string before = dieInWriteBack(f.c, 1, 0);
        ASSERT_TRUE(damage(f.c, before).any());
        std::string left = get(f.c.name);
        if (f.otherFile) {
            left = other;
            left.replace(60, 4, get(f.c.name).substr(60, 4));  // the word of the note
        } else {
            left.replace(std::size_t(f.c.first + 2) * std::size_t(f.c.length), 5, "FREMD");
        }
        put(f.c.name, left);
        const std::string written = left;
        if (f.c.dataFile) {
            nextUser(f.c);
            std::string expected = written;
            expected.replace(60, 4, std::string(4, '\0'));
            EXPECT_TRUE(get(f.c.name) == expected) << "nothing moved, the word cleared";
        } else {
            int32_t erster = 1, letzter = 1;  // one record: the sort changes nothing
            DB_ShellSort(at(f.c.name), f.c.length, erster, letzter, 1, kKeyWidth, 1, "");
            EXPECT_TRUE(get(f.c.name) == written) << "nothing moved";
        }
        EXPECT_FALSE(exists(std::string(f.c.name) + ".shift"));
    }
}

// A file that is no data file, its sort killed at random, and records
// appended by another program before the next sort: the next sort puts
// back the dead sort's range alone, keeps every record appended after it,
// and sorts them all.
TEST_F(KilledSort, TheNextSortOfAHeaderlessFileKeepsRecordsAppendedAfterTheDeadSort) {
    const Case c{"ZEILEN.DAT", 128, 1, 300, false};
    constexpr int kRounds = 10, kAppended = 10;
    std::mt19937 random(61);
    int met = 0, damaged = 0;
    Damage total;
    std::string sizes;
    for (int round = 0; round < kRounds; ++round) {
        DB_CloseAll();
        std::string before = makeFile(c, unsigned(round));
        if (!killMidWriteBack(c, before, random, false)) continue;
        ++met;
        std::string appended;
        for (int i = 0; i < kAppended; ++i) {
            std::string r = "L" + std::to_string(200000 + i) + "#appended#";
            r.resize(std::size_t(c.length), '+');
            appended += r;
        }
        std::ofstream(dir_.path() / c.name, std::ios::binary | std::ios::app) << appended;
        before += appended;
        int32_t erster = 1, letzter = 1 << 30;
        DB_ShellSort(at(c.name), c.length, erster, letzter, 1, kKeyWidth, 1, "");
        EXPECT_EQ(letzter, c.count + kAppended);
        const Damage d = damage(c, before);
        if (d.any()) {
            ++damaged;
            sizes += " " + std::to_string(get(c.name).size());
        }
        total.add(d);
        EXPECT_FALSE(exists(std::string(c.name) + ".shift"));
    }
    EXPECT_EQ(damaged, 0) << "files damaged of " << met << " kills that left the note: " << describe(total)
                          << "; bytes" << sizes << " where " << (c.count + kAppended) * c.length << " should be";
    EXPECT_GE(met, 3) << "kills that left the note";
}

// A data file whose `Reserve` holds what another program left there: a
// sort killed at random is found and undone by whoever comes next -- a
// read-only open, the copy (the source and the copy, sorted after), a
// read-write open -- and `Reserve` holds its bytes again.
TEST_F(KilledSort, ASortKilledUnderAForeignReserveIsUndoneByTheNextUser) {
    enum class User { readOnly, copy, readWrite };
    const std::string_view reserves[] = {"ABCD", std::string_view("\xFF\xFE\x01\x00", 4), "   ."};
    const char* names[] = {"read-only open", "copy", "read-write open"};
    constexpr int kRounds = 6;
    std::mt19937 random(62);
    for (User user : {User::readOnly, User::copy, User::readWrite}) {
        SCOPED_TRACE(names[int(user)]);
        int met = 0, damaged = 0;
        Damage total;
        for (int round = 0; round < kRounds; ++round) {
            DB_CloseAll();
            const Case c{"STAMM___.ADR", 896, 3, 300, true, 0, reserves[round % 3]};
            const Case copied{"KOPIE___.ADR", c.length, c.first, c.count, true, 0, c.reserve};
            std::filesystem::remove(dir_.path() / copied.name);
            const std::string before = makeFile(c, unsigned(round));
            if (!killMidWriteBack(c, before, random)) continue;
            ++met;
            Damage d;
            if (user == User::copy) {
                EXPECT_TRUE(D_FileCopy(at(c.name), at(copied.name)));
                sortOnce(copied, 1);
                d = damage(copied, before, copied.name);
                const Damage source = damage(c, before);
                d.add(source);
            } else {
                Opened o = open(c.name, user == User::readOnly ? access::kRecordsReadOnly : access::kRecordsShared);
                EXPECT_GT(o.kanal.nr, 0);
                DB_Close(o.kanal, o.wasOpen);
                d = damage(c, before);
            }
            if (d.any()) ++damaged;
            total.add(d);
        }
        EXPECT_EQ(damaged, 0) << "files damaged of " << met << " kills in the write-back: " << describe(total);
        EXPECT_GE(met, 2) << "kills that met the write-back";
    }
}

// The note's bytes as a test reads them: the head and its copy (64 bytes
// each; the range's first record at 8, its last at 12), then for each slot
// an entry: the slot whose record goes there (4 bytes), that record's
// fingerprint (8), the record the slot held (the record's length), a
// checksum (8).
std::size_t entryAt(const Case& c, int32_t slot) { return 128 + std::size_t(slot) * std::size_t(c.length + 20); }

// The slot whose entry sends its record to `slot`.
int32_t goesTo(const std::string& note, const Case& c, int32_t slot) {
    for (int32_t t = 0; t < c.count; ++t)
        if (int32_t(shift_note::getLE(note, entryAt(c, t), 4)) == slot) return t;
    return -1;
}

// A sort killed half way through its write-back, then one entry of its note
// damaged: that entry costs no more than itself. Its record is taken whole
// from its old slot or from its new one and every record is back once;
// where the kill left it in neither, that record alone is reported by its
// number, every other record back once, and its slot taken out of a data
// file (left empty in a file without a count). A head that fails has its
// copy.
TEST_F(KilledSort, ADamagedEntryCostsThatEntryAlone) {
    const Case data{"GROSS.ADR", 896, 3, 1300, true};  // sorted on disk, the note in two pieces
    const Case plain{"ZEILEN.DAT", 128, 1, 300, false};
    enum class Where { unwritten, movedOn, nowhere, head };
    struct Harm {
        const char* what;
        Where where;
        std::size_t byte;  // in the entry (or the head)
    };
    const Harm harms[] = {
        {"a byte of a record still in its slot", Where::unwritten, 12 + 40},
        {"the order of an entry whose record is still in its slot", Where::unwritten, 1},
        {"a byte of a record written over, whole in its new slot", Where::movedOn, 12 + 7},
        {"the fingerprint of an entry written over", Where::movedOn, 5},
        {"a byte of a record the kill left in neither slot", Where::nowhere, 12 + 3},
        {"the range's first record in the head", Where::head, 8},
    };
    for (const Case* c : {&data, &plain}) {
        const std::size_t from = std::size_t(c->first - 1) * std::size_t(c->length);
        const std::size_t length = std::size_t(c->length);
        for (const Harm& h : harms) {
            SCOPED_TRACE(std::string(c->name) + ": " + h.what);
            // Half way: the plain file's write-back is one write.
            const std::string before = dieInWriteBack(*c, 3, c->dataFile ? 8 : 0);
            const std::string left = get(c->name);
            std::string note = get(std::string(c->name) + ".shift");
            auto slotOf = [&](const std::string& bytes, int32_t s) { return bytes.substr(from + s * length, length); };
            // The slot whose entry is damaged.
            int32_t slot = -1;
            for (int32_t s = 0; s < c->count && slot < 0 && h.where != Where::head; ++s) {
                const int32_t t = goesTo(note, *c, s);
                if (t < 0) continue;
                const bool stays = slotOf(left, s) == slotOf(before, s);
                const bool atNew = slotOf(left, t) == slotOf(before, s);
                if (t == s) continue;
                if ((h.where == Where::unwritten && stays && !atNew) || (h.where == Where::movedOn && !stays && atNew) ||
                    (h.where == Where::nowhere && !stays && !atNew))
                    slot = s;
            }
            ASSERT_TRUE(slot >= 0 || h.where == Where::head) << "no such slot";
            note[(h.where == Where::head ? 0 : entryAt(*c, slot)) + h.byte] ^= 0x20;
            put(std::string(c->name) + ".shift", note);

            // The user who finds the note reports a record lost by its number
            // and the note; every other user after it goes on.
            std::unique_ptr<File> file;
            ASSERT_TRUE(fileSystem().open(at(c->name), OpenMode{}, file).ok());
            ASSERT_TRUE(file->lock(0, kWholeFile, LockKind::exclusive, {}).ok());
            const Status found = repairNotedShift(*file);
            (void)file->unlock(0, kWholeFile);
            (void)file->close();
            nextUser(*c);
            if (h.where == Where::nowhere) {
                EXPECT_EQ(found.code, err::kInputPastEnd);
                EXPECT_NE(found.detail.find("Satz " + std::to_string(c->first + slot) + " "), std::string::npos)
                    << found.detail;
                EXPECT_NE(found.detail.find(std::string(c->name) + ".shift"), std::string::npos) << found.detail;
                std::string without = before;
                const std::string now = get(c->name);
                if (c->dataFile) {
                    // The slot taken out, the records behind it moved up, the
                    // count one less.
                    without.erase(from + slot * length, length);
                    without.replace(0, 4, std::string(get(c->name), 0, 4));
                    EXPECT_EQ(shift_note::getLE(now, 0, 4), uint64_t(c->first + c->count - 2));
                    EXPECT_TRUE(now == without) << "every other record once, in its place";
                } else {
                    // No count to lower: the slot stays, empty.
                    without.replace(from + slot * length, length, length, '\0');
                    EXPECT_EQ(slotOf(now, slot), std::string(length, '\0')) << "the lost record's slot left empty";
                    EXPECT_FALSE(damage(*c, without).any()) << describe(damage(*c, without)) << " besides the lost one";
                }
            } else {
                EXPECT_TRUE(found.ok()) << found.detail;
                const Damage d = damage(*c, before);
                EXPECT_FALSE(d.any()) << describe(d);
            }
            EXPECT_FALSE(exists(std::string(c->name) + ".shift"));
        }
    }
}

// The repair of a note with a damaged entry, itself killed at any of its
// writes, and the next user after it: every record once, none torn. The
// entry's record lies in its new slot below it, and the repair writes the
// range from the bottom: it must be back in its own slot before that new
// slot is written over.
TEST_F(KilledSort, ARepairOfADamagedEntryKilledAtAnyWriteLeavesEveryRecordOnce) {
    const Case c{"GROSS.ADR", 896, 3, 1300, true};
    const std::size_t from = std::size_t(c.first - 1) * std::size_t(c.length), length = std::size_t(c.length);
    int n = 1;
    for (;; ++n) {
        SCOPED_TRACE("the repair dead at write " + std::to_string(n));
        const std::string before = dieInWriteBack(c, 3, 8);
        const std::string left = get(c.name);
        std::string note = get(std::string(c.name) + ".shift");
        // The highest slot written over whose record is whole in a new slot
        // below it.
        int32_t slot = -1;
        for (int32_t s = 0; s < c.count; ++s) {
            const int32_t t = goesTo(note, c, s);
            if (t < s && left.compare(from + s * length, length, before, from + s * length, length) != 0 &&
                left.compare(from + t * length, length, before, from + s * length, length) == 0)
                slot = s;
        }
        ASSERT_GE(slot, 0);
        note[entryAt(c, slot) + 12 + 9] ^= 0x08;
        put(std::string(c.name) + ".shift", note);
        const bool finished = !sortDyingAt(c, n, true, true);
        nextUser(c);
        const Damage d = damage(c, before);
        EXPECT_FALSE(d.any()) << describe(d);
        if (finished) break;
    }
    EXPECT_GE(n, 3) << "the repair writes";
}

// The way a keyed file gets a record nowhere whole: a descending sort of
// the address master (in key order) killed half way, one entry of its note
// hit in the record it keeps where the kill left that record in neither
// slot, and the next open repairs. Every other record is then found by its
// key and refused by DB_NewKey, by every later user.
TEST_F(KilledSort, AKeyedFileRepairedAroundALostRecordFindsEveryOtherKey) {
    const Case c{"STAMM___.ADR", 896, 3, 300, true};  // kind 51: the key at 1, 10 wide
    constexpr int16_t kAddresses = 51;
    setDialogHost(std::make_shared<ScriptedDialogHost>());
    inKeyOrder_ = true;
    richtung_ = -1;
    const std::size_t from = std::size_t(c.first - 1) * std::size_t(c.length), length = std::size_t(c.length);
    int met = 0;
    for (int into : {0, 1, 2}) {
        SCOPED_TRACE("killed " + std::to_string(into) + " writes into the write-back");
        const std::string before = dieInWriteBack(c, 0, into);
        const std::string left = get(c.name);
        std::string note = get(std::string(c.name) + ".shift");
        auto slotOf = [&](const std::string& bytes, int32_t s) { return bytes.substr(from + s * length, length); };
        // The middle one of the records the kill left in neither slot.
        std::vector<int32_t> nowhere;
        for (int32_t s = 0; s < c.count; ++s) {
            const int32_t t = goesTo(note, c, s);
            if (t >= 0 && t != s && slotOf(left, s) != slotOf(before, s) && slotOf(left, t) != slotOf(before, s))
                nowhere.push_back(s);
        }
        if (nowhere.empty()) continue;
        ++met;
        const int32_t slot = nowhere[nowhere.size() / 2];
        note[entryAt(c, slot) + 12 + 3] ^= 0x20;
        put(std::string(c.name) + ".shift", note);

        Opened first = open(c.name, access::kRecordsShared);  // repairs, and reports the record
        DB_Close(first.kanal, first.wasOpen);
        Opened o = open(c.name, access::kRecordsShared);
        ASSERT_GT(o.kanal.nr, 0);
        EXPECT_EQ(o.anz, c.first + c.count - 2) << "one record less";
        int notFound = 0, insertedAgain = 0;
        for (int32_t s = 0; s < c.count; ++s) {
            if (s == slot) continue;
            std::string key = slotOf(before, s).substr(0, kKeyWidth);
            int32_t position = 0, anz = o.anz;
            bool found = false, ok = false;
            DB_SearchKey(key, anz, kAddresses, o.kanal, position, found, false);
            notFound += !found || get(c.name).compare(std::size_t(position - 1) * length, kKeyWidth, key) != 0;
            DB_NewKey(at(c.name), key, kAddresses, o.kanal, anz, position, ok);
            insertedAgain += ok;
        }
        DB_Close(o.kanal, o.wasOpen);
        EXPECT_EQ(notFound, 0) << "keys not found";
        EXPECT_EQ(insertedAgain, 0) << "existing keys inserted a second time";
    }
    EXPECT_GE(met, 1) << "kills that left a record in neither slot";
}

// The repair that takes a lost record's slot out, killed at each of its
// writes (the records put back, the hand-over to the removal's note, the
// count, the word; the moves go through the kept mapping), and the next
// user after it: every other record once and in its order, the slot gone,
// the count one less.
TEST_F(KilledSort, ARepairTakingOutALostSlotKilledAtAnyWriteLosesNoOtherRecord) {
    const Case c{"STAMM___.ADR", 896, 3, 300, true};
    constexpr int32_t kSlot = 280;  // twenty records behind it
    const std::size_t from = std::size_t(c.first - 1) * std::size_t(c.length), length = std::size_t(c.length);
    inKeyOrder_ = true;
    int n = 1;
    for (;; ++n) {
        SCOPED_TRACE("the repair dead at write " + std::to_string(n));
        DB_CloseAll();
        std::filesystem::remove(dir_.path() / (std::string(c.name) + ".shift"));
        const std::string before = makeFile(c, 0);
        // A descending sort's note, the write-back dead after its write of
        // slot kSlot alone: the record that slot held is in the note alone,
        // and the note's copy of it is hit.
        {
            std::unique_ptr<File> file;
            ASSERT_TRUE(fileSystem().open(at(c.name), OpenMode{}, file).ok());
            ASSERT_TRUE(file->lock(0, kWholeFile, LockKind::exclusive, {}).ok());
            std::vector<int32_t> want(std::size_t(c.count));
            for (int32_t s = 0; s < c.count; ++s) want[std::size_t(s)] = c.count - 1 - s;
            SortNote note(*file, c.length, c.first, c.count);
            ASSERT_TRUE(note.begin(want, {}, int64_t(before.size())).ok());
            ASSERT_TRUE(file->writeAt(int64_t(from + kSlot * length),
                                      before.substr(from + std::size_t(c.count - 1 - kSlot) * length, length))
                            .ok());
        }
        std::string note = get(std::string(c.name) + ".shift");
        note[entryAt(c, kSlot) + 12 + 3] ^= 0x20;
        put(std::string(c.name) + ".shift", note);

        const bool finished = !sortDyingAt(c, n, true, true);
        // The next open finishes the repair (and reports the record when the
        // dead one had not).
        Opened o = open(c.name, access::kRecordsShared);
        DB_Close(o.kanal, o.wasOpen);
        std::string expected = before;
        expected.erase(from + kSlot * length, length);
        const std::string now = get(c.name);
        EXPECT_EQ(shift_note::getLE(now, 0, 4), uint64_t(c.first + c.count - 2));
        expected.replace(0, 4, now, 0, 4);
        const Damage d = damage(c, expected);
        EXPECT_TRUE(now == expected) << describe(d);
        if (finished) break;
    }
    EXPECT_GE(n, 5) << "the repair writes";
}

// A note no entry of which can be used -- its head and the head's copy
// damaged, every entry cut off, or a note of a layout this server does not
// know (another build's) -- is never applied nor dropped: every next user
// (an open, a read-only open and the copy of a data file, the sort of any
// file) reports the file with a description that names the note, and leaves
// it as it is, note and all.
TEST_F(KilledSort, ANoteBeyondUseIsRefusedByEveryUser) {
    const Case data{"STAMM___.ADR", 896, 3, 300, true};
    const Case plain{"ZEILEN.DAT", 128, 1, 300, false};
    struct Harm {
        const char* what;
        std::function<void(std::string& note, const Case& c)> apply;
    };
    const Harm harms[] = {
        {"the head and its copy", [](std::string& note, const Case&) { note[9] ^= 1, note[64 + 9] ^= 1; }},
        {"every entry cut off", [](std::string& note, const Case&) { note.resize(128); }},
        {"another build's layout", [](std::string& note, const Case&) { note[3] = '3', note[64 + 3] = '3'; }},
    };
    for (const Case* c : {&data, &plain}) {
        for (const Harm& h : harms) {
            SCOPED_TRACE(std::string(c->name) + ": " + h.what);
            dieInWriteBack(*c, 3, 0);
            std::string note = get(std::string(c->name) + ".shift");
            h.apply(note, *c);
            put(std::string(c->name) + ".shift", note);
            const std::string left = get(c->name);

            int refused = 0, users = 0;
            if (c->dataFile) {
                for (int16_t mode : {access::kRecordsShared, access::kRecordsReadOnly}) {
                    Opened o = open(c->name, mode);
                    ++users;
                    refused += o.kanal.nr == 0;
                    DB_Close(o.kanal, o.wasOpen);
                }
                ++users;
                refused += !D_FileCopy(at(c->name), at("KOPIE___.ADR"));
            }
            // The sort of the whole range, as the first thing another user does.
            int32_t erster = c->first, letzter = c->first + c->count - 1;
            DB_ShellSort(at(c->name), c->length, erster, letzter, 1, kKeyWidth, 1, "");
            ++users;
            refused += letzter == -1;
            EXPECT_EQ(refused, users) << "users that went on";
            EXPECT_TRUE(get(c->name) == left) << "the file changed";
            EXPECT_TRUE(get(std::string(c->name) + ".shift") == note) << "the note changed";

            std::unique_ptr<File> file;
            ASSERT_TRUE(fileSystem().open(at(c->name), OpenMode{}, file).ok());
            const Status s = repairNotedShift(*file);
            (void)file->close();
            EXPECT_EQ(s.code, err::kInputPastEnd);
            EXPECT_NE(s.detail.find(std::string(c->name) + ".shift\""), std::string::npos) << s.detail;
        }
    }
}

}  // namespace
}  // namespace bau::test
