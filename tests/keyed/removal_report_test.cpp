// The records a removal takes out are named whatever write a kill hits,
// and a removal's note is never dropped while its slots are empty: a
// damaged word of the data file has the removal completed or the file
// refused as it is, never its slots left empty and unreported.

#include "records/shift_journal.h"
#include "records/shift_note_bytes.h"
#include "tests/keyed/dies_at_write.h"
#include "tests/keyed/lost_record_fixture.h"
#include "tests/support/forked.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <numeric>
#include <sstream>

namespace bau::test {
namespace {

using namespace shift_note;

class RemovalReport : public LostRecord {
protected:
    // The details of the events that name records taken out.
    std::string takenOutEvents() const {
        std::istringstream lines(events());
        std::string line, out;
        while (std::getline(lines, line))
            if (line.starts_with("710 ")) out += line.substr(line.find(" | ")) + "\n";
        return out;
    }
    // The file as the removals leave it: no empty slot, the count that of
    // the records, every other key once, in order; and, where `noteGone`,
    // no side file. (A kill just after the word's last write leaves the
    // side file, a note that counts for nothing, to the next change.)
    bool whole(const std::vector<int32_t>& lost, bool noteGone = true) {
        const std::vector<std::string> recs = records(kName, kAddresses);
        const bool emptySlot = std::any_of(recs.begin(), recs.end(), [](const std::string& r) {
            return r.find_first_not_of('\0') == std::string::npos;
        });
        return !emptySlot && lastRecord(kName) == kFirst - 1 + kCount - int32_t(lost.size()) &&
               keys(kName, kAddresses) == keysBut(lost) && (!noteGone || !exists(kName + ".shift"));
    }
    void dropEvents() { std::filesystem::remove(projekt_.path() / "PROJEKT.INT"); }
};

// The repair that finds one, two or three records nowhere whole, made by an
// open of the record layer (which shows the report in the input/output
// dialog, whose showing is an event of the project's log), killed before
// and just after each of its writes, the event log's among them; then the
// next open. Every record gone is named in the event log at least once.
TEST_F(RemovalReport, ARepairKilledAtAnyWriteNamesEveryRecordTakenOutInTheEventLog) {
    std::vector<int32_t> written(80);
    std::iota(written.begin(), written.end(), 0);
    const std::vector<std::vector<int32_t>> losses = {{40}, {0, 40}, {0, 40, 79}};
    int points = 0, unnamed = 0, broken = 0;
    std::string unnamedAt;
    for (const std::vector<int32_t>& lost : losses)
        for (DiesAtWrite::When when : {DiesAtWrite::When::before, DiesAtWrite::When::after}) {
            const std::string what = std::to_string(lost.size()) + " lost, dead " +
                                     (when == DiesAtWrite::When::before ? "before" : "after") + " write ";
            for (int n = 1;; ++n) {
                SCOPED_TRACE(what + std::to_string(n));
                leaveNote(written, lost, 12 + 3);
                dropEvents();
                const int code = runForked([&] {
                    setFileSystem(std::make_shared<DiesAtWrite>(currentFileSystem(), n, when));
                    Opened o = open(kName, access::kRecordsShared);
                    if (o.kanal.nr > 0) DB_Close(o.kanal, o.wasOpen);
                    return 0;
                });
                ASSERT_TRUE(code == 0 || code == 9) << code;
                Opened o = open(kName, access::kRecordsShared);
                if (o.kanal.nr > 0) DB_Close(o.kanal, o.wasOpen);
                ++points;
                const std::string named = takenOutEvents();
                const bool all = std::all_of(lost.begin(), lost.end(),
                                             [&](int32_t slot) { return names(named, kFirst + slot); });
                if (!all) unnamedAt += " " + what + std::to_string(n);
                unnamed += !all;
                broken += !whole(lost, false);
                EXPECT_TRUE(whole(lost, false)) << "a slot, the count or a key wrong";
                if (code == 0) break;
            }
        }
    RecordProperty("kill points", points);
    EXPECT_EQ(unnamed, 0) << "kill points of " << points << " after which a record gone was never named:" << unnamedAt;
    EXPECT_EQ(broken, 0) << "kill points of " << points << " that left the file other than whole";
    EXPECT_GE(points, 20);
}

// The files a kill left while a removal was under way: the data file and
// the side file.
struct Left {
    std::string what, data, note;
};

// A removal's mark of slot `slot` in the state `s` (its head's base and
// first slot): the marks count from the slot below its range.
uint32_t slotMarkOf(const std::string& note, int32_t slot) {
    return uint32_t(getLE(note, 28, 4)) + uint32_t(slot - int32_t(getLE(note, 8, 4)) + 1);
}

std::string withMark(std::string data, uint32_t mark) {
    std::string word;
    putLE(word, uint32_t('V') | mark << 8, 4);
    return data.replace(std::size_t(kWordAt), 4, word);
}

// The word of a data file with a removal under way damaged in each of its
// 32 bits (the flag's 8 among them: a first byte one bit from "V" has the
// opener look for the note beside the file), or naming a whole window of
// the note whose slot lies past the end of the file: the removal is
// completed and every record named, or the file refused (62, the note
// named) with both files as they were; a completed one leaves `Reserve` as
// it was. Never the note dropped with slots empty. A damaged flag is met by
// an open of the record layer too. The states: every one a kill just after
// a write of the repair left with a removal's note, and one taken in the
// middle of a removal's moves.
TEST_F(RemovalReport, ADamagedWordHasTheRemovalCompletedOrTheFileRefusedNeverDropped) {
    const std::vector<int32_t> lost = {0, 40, 79};
    std::vector<int32_t> written(80);
    std::iota(written.begin(), written.end(), 0);
    std::vector<Left> states;
    for (int n = 1; n < 60; ++n) {
        leaveNote(written, lost, 12 + 3);
        const int code = runForked([&] {
            setFileSystem(std::make_shared<DiesAtWrite>(currentFileSystem(), n, DiesAtWrite::When::after));
            (void)repair();
            return 0;
        });
        ASSERT_TRUE(code == 0 || code == 9) << code;
        if (code == 0) break;
        const std::string note = exists(kName + ".shift") ? get(kName + ".shift") : std::string();
        const std::string data = get(kName);
        if (note.size() < 128 || note[4] != kRemovalWay || !headerNotesShift(data)) continue;
        states.push_back({"dead after write " + std::to_string(n), data, note});
    }
    ASSERT_GE(states.size(), 3u) << "kills that left a removal's note";
    {
        // The first removal half way: the records above its slot moved down
        // one as far as slot k, which holds its old record still (the
        // mark's place), the word naming k.
        const Left& start = states.front();
        const int32_t first = int32_t(getLE(start.note, 8, 4)), last = int32_t(getLE(start.note, 12, 4));
        const int32_t k = first + (last - first) / 2;
        std::string data = start.data;
        for (int32_t slot = first; slot < k; ++slot)
            data.replace(std::size_t(slot - 1) * kLength, kLength, start.data, std::size_t(slot) * kLength, kLength);
        states.push_back({"the first removal's moves at slot " + std::to_string(k),
                          withMark(data, slotMarkOf(start.note, k)), start.note});
    }

    int cases = 0, refused = 0, dropped = 0, wordLeft = 0;
    std::string droppedAt;
    auto check = [&](const std::string& what, const std::string& data, const std::string& note) {
        put(kName, data);
        put(kName + ".shift", note);
        const Status s = repairIfNoted(at(kName));
        ++cases;
        const bool named = s.code == err::kInputPastEnd && std::all_of(lost.begin(), lost.end(), [&](int32_t slot) {
                               return names(s.detail, kFirst + slot);
                           });
        if (named && whole(lost)) {
            // The word as a finished repair leaves it: what `Reserve` held.
            wordLeft += get(kName).substr(std::size_t(kWordAt), 4) != std::string(4, '\0');
            return;
        }
        const bool kept = s.code == err::kInputPastEnd && s.detail.find(kName + ".shift\"") != std::string::npos &&
                          s.detail.find("beschädigt; die Sätze bleiben") != std::string::npos &&
                          exists(kName + ".shift") && get(kName) == data && get(kName + ".shift") == note;
        if (kept) {
            ++refused;
            return;
        }
        ++dropped;
        droppedAt += "\n  " + what + ": " + std::to_string(s.code) + " " + s.detail;
    };
    for (const Left& state : states) {
        SCOPED_TRACE(state.what);
        const int before = dropped;
        check(state.what + ", the word whole", state.data, state.note);
        ASSERT_EQ(dropped, before) << "the state itself is not completed:" << droppedAt;
        for (int bit = 0; bit < 32; ++bit) {
            std::string data = state.data;
            data[std::size_t(kWordAt) + std::size_t(bit / 8)] ^= char(1 << (bit % 8));
            check(state.what + ", bit " + std::to_string(bit), data, state.note);
            if (bit >= 8) continue;
            // The flag damaged, met by an open of the record layer: the
            // removal completed, its records named in the event log.
            put(kName, data);
            put(kName + ".shift", state.note);
            dropEvents();
            Opened o = open(kName, access::kRecordsShared);
            if (o.kanal.nr > 0) DB_Close(o.kanal, o.wasOpen);
            const std::string named = takenOutEvents();
            const bool all = std::all_of(lost.begin(), lost.end(),
                                         [&](int32_t slot) { return names(named, kFirst + slot); });
            ++cases;
            if (!all || !whole(lost)) {
                ++dropped;
                droppedAt += "\n  " + state.what + ", bit " + std::to_string(bit) + " met by an open";
            }
        }
        // A whole window of the note, under the removal's own number, whose
        // slot lies past the count: one record from the last on, or none
        // from the slot above it.
        const int32_t first = int32_t(getLE(state.note, 8, 4)), last = int32_t(getLE(state.note, 12, 4));
        const uint32_t base = uint32_t(getLE(state.note, 28, 4)), span = uint32_t(getLE(state.note, 32, 4));
        for (int w = 0; w < 2; ++w)
            for (int32_t n = 0; n < 2; ++n) {
                std::string window;
                putLE(window, uint32_t(n == 0 ? last + 1 : last), 4);
                putLE(window, uint32_t(n), 4);
                if (n == 1) putLE(window, fingerprint(std::string(kLength, 'x')), 8);
                putLE(window, checksum(window, base), 8);
                std::string note = state.note;
                const std::size_t at = std::size_t(windowAt(w, first, last, kLength));
                if (note.size() < at + window.size()) note.resize(at + window.size(), '\0');
                note.replace(at, window.size(), window);
                check(state.what + ", window " + std::to_string(w) + " of " + std::to_string(n) + " past the end",
                      withMark(state.data, base + span + uint32_t(w)), note);
            }
    }
    RecordProperty("cases", cases);
    RecordProperty("refused", refused);
    EXPECT_EQ(dropped, 0) << "of " << cases << " cases, left with a slot empty or unreported:" << droppedAt;
    EXPECT_EQ(wordLeft, 0) << "of " << cases << " cases, completed with `Reserve` other than it was";
}

// A sort killed half way whose word then lost a bit of its flag: the
// next holder of the lock finds its note beside the file all the same and
// puts every record back, `Reserve` as it held, no side file left.
TEST_F(RemovalReport, ASortWhoseFlagIsDamagedIsUndone) {
    std::vector<int32_t> written(80);
    std::iota(written.begin(), written.end(), 0);
    int left = 0;
    for (int bit = 0; bit < 8; ++bit) {
        SCOPED_TRACE("bit " + std::to_string(bit));
        leaveNote(written, {}, 0);
        std::string data = get(kName);
        data[std::size_t(kWordAt)] ^= char(1 << bit);
        put(kName, data);
        EXPECT_TRUE(repair().ok());
        left += !whole({}) || get(kName).substr(std::size_t(kWordAt), 4) != std::string(4, '\0');
    }
    EXPECT_EQ(left, 0) << "sorts of 8 left half done";
}

}  // namespace
}  // namespace bau::test
