// A keyed file whose sort died half way and whose note then lost one entry:
// after the repair every record that survived is found by its key, an
// existing key is never inserted a second time, and new keys land in order.
// A record nowhere whole costs that record alone and leaves no slot behind;
// a record whose bytes in its damaged entry are whole is put back.

#include "records/shift_journal.h"
#include "records/shift_note_bytes.h"
#include "tests/keyed/dies_at_write.h"
#include "tests/keyed/lost_record_fixture.h"
#include "tests/support/forked.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <numeric>

namespace bau::test {
namespace {

// A record nowhere whole (its bytes in its entry hit) at the first probe of
// the search, in either half, and at both ends: its slot goes, the records
// behind it move up, the count is one less, and it alone is reported.
// Then keys inserted around its place land in order.
TEST_F(LostRecord, ARecordNowhereWholeLeavesNoSlotASearchTripsOn) {
    const int32_t slots[] = {149, 74, 227, 0, kCount - 1};
    for (int32_t slot : slots) {
        SCOPED_TRACE("record " + std::to_string(kFirst + slot));
        leaveNote(slot, 12 + 3);
        const Status s = repair();
        EXPECT_EQ(s.code, err::kInputPastEnd);
        EXPECT_NE(s.detail.find("Satz " + std::to_string(kFirst + slot) + " "), std::string::npos) << s.detail;
        EXPECT_FALSE(exists(kName + ".shift"));
        EXPECT_EQ(get(kName).substr(60, 4), std::string(4, '\0')) << "the header's word back";

        std::vector<std::string> expected;
        for (int32_t k = 0; k < kCount; ++k)
            if (k != slot) expected.push_back(keyOf(k));
        EXPECT_TRUE(keys(kName, kAddresses) == expected) << "every other record once, in order, no slot left";
        EXPECT_EQ(get(kName).size(), std::size_t(kFirst - 1 + kCount - 1) * kLength);
        const auto [notFound, again] = misled(expected);
        EXPECT_EQ(notFound, 0) << "keys not found";
        EXPECT_EQ(again, 0) << "existing keys inserted a second time";

        // Keys around the lost one's place, and the lost key itself.
        const std::string lost = keyOf(slot);
        const std::string around[] = {lost, lost + "A", keyOf(slot - 1) + "A", keyOf(slot + 1) + "A",
                                      keyOf(slot) + "0", keyOf(slot + 1) + "0"};
        Opened o = open(kName, access::kRecordsShared);
        for (const std::string& k : around) {
            std::string key = k;
            int32_t anz = 0, position = 0;
            bool ok = false;
            DB_NewKey(at(kName), key, kAddresses, o.kanal, anz, position, ok);
            EXPECT_TRUE(ok) << k;
            expected.push_back(k);
        }
        DB_Close(o.kanal, o.wasOpen);
        std::sort(expected.begin(), expected.end());
        EXPECT_TRUE(keys(kName, kAddresses) == expected) << "the inserts in order";
        EXPECT_EQ(misled(expected).first, 0) << "keys not found after the inserts";
    }
}

// Only the entry's checksum hit, or its order: the record's bytes in the
// entry match the fingerprint the entry of its new slot keeps, and it is
// put back -- the file as before the sort, nothing reported.
TEST_F(LostRecord, ARecordWholeInItsDamagedEntryIsPutBack) {
    struct Harm {
        const char* what;
        std::size_t byte;
    };
    const Harm harms[] = {
        {"the entry's checksum", 12 + kLength + 2},
        {"the entry's order", 1},
        {"the entry's fingerprint", 6},
    };
    for (const Harm& h : harms) {
        SCOPED_TRACE(h.what);
        leaveNote(149, h.byte);
        std::vector<std::string> expected;
        for (int32_t k = 0; k < kCount; ++k) expected.push_back(keyOf(k));
        const Status s = repair();
        EXPECT_TRUE(s.ok()) << s.detail;
        EXPECT_TRUE(keys(kName, kAddresses) == expected);
        EXPECT_FALSE(exists(kName + ".shift"));
    }
}


// The write-back of a descending sort dead after slot `upTo` (written from
// the bottom), and the records of `lost` (slots of it, whose new slots lie
// above) hit in their entries: nowhere whole.
struct KilledState {
    int32_t upTo;
    std::vector<int32_t> lost;
    int64_t base = -1;  // the sort's number, where it is not the one drawn
};

std::vector<KilledState> killedStates() {
    std::vector<KilledState> out;
    // Three moments of the write-back, and one, two and three records lost
    // in each: the range's first slot among them, and its last written one.
    for (int32_t upTo : {9, 79, 149})
        for (const std::vector<int32_t>& lost : std::vector<std::vector<int32_t>>{
                 {upTo / 2}, {0, upTo / 2}, {0, upTo / 2, upTo}})
            out.push_back({upTo, lost});
    // The sort's number at either end of the marks: no number of a removal
    // makes the sort's mark name its slot.
    out.push_back({79, {0, 40, 79}, 0});
    out.push_back({79, {0, 40, 79}, shift_note::kMarks - 2});
    return out;
}

std::string describe(const KilledState& k) {
    std::string lost;
    for (int32_t slot : k.lost) lost += " " + std::to_string(kFirst + slot);
    return "sort dead after slot " + std::to_string(k.upTo) + ", records lost:" + lost +
           (k.base >= 0 ? ", the sort numbered " + std::to_string(k.base) : "");
}

// The repair that finds one, two or three records nowhere whole, killed
// before each of its writes in turn (the records put back, the list, the
// hand-over, each removal's count, the head of the next removal, the
// word), and the next opener after it: no empty slot, the count that of
// the records, every other key found and refused by DB_NewKey, and every
// record that is gone named by the dead repair or the opener.
TEST_F(LostRecord, ARepairTakingOutSeveralLostSlotsKilledAtAnyWriteLeavesNoSlotAndNamesEach) {
    int points = 0, bad = 0, unreported = 0;
    std::string badAt;
    for (const KilledState& k : killedStates()) {
        SCOPED_TRACE(describe(k));
        const int32_t left = kCount - int32_t(k.lost.size());
        const std::vector<std::string> expected = keysBut(k.lost);
        int n = 1;
        for (;; ++n) {
            std::vector<int32_t> written(std::size_t(k.upTo + 1));
            std::iota(written.begin(), written.end(), 0);
            leaveNote(written, k.lost, 12 + 3, k.base);
            std::filesystem::remove(dir_.path() / "report.txt");
            const int code = runForked([&] {
                setFileSystem(std::make_shared<DiesAtWrite>(currentFileSystem(), n, DiesAtWrite::When::before));
                const Status s = repair();
                put("report.txt", s.detail);
                return 0;
            });
            ASSERT_TRUE(code == 0 || code == 9) << code;
            const bool finished = code == 0;
            const std::string report = (finished ? get("report.txt") : std::string()) + " | " +
                                       repairIfNoted(at(kName)).detail;

            ++points;
            const std::vector<std::string> recs = records(kName, kAddresses);
            const bool emptySlot = std::any_of(recs.begin(), recs.end(), [](const std::string& r) {
                return r.find_first_not_of('\0') == std::string::npos;
            });
            const bool countRight = lastRecord(kName) == kFirst - 1 + left;
            const auto [notFound, again] = misled(expected);
            const bool whole = !emptySlot && countRight && keys(kName, kAddresses) == expected && notFound == 0 &&
                               again == 0 && !exists(kName + ".shift");
            const bool named = std::all_of(k.lost.begin(), k.lost.end(),
                                           [&](int32_t slot) { return names(report, kFirst + slot); });
            if (!whole) {
                ++bad;
                badAt += " " + std::to_string(n) + (emptySlot ? "e" : "") + (countRight ? "" : "c");
            }
            unreported += !named;
            EXPECT_TRUE(whole) << "dead at write " << n << ": count " << lastRecord(kName) << ", " << notFound
                               << " keys not found, " << again << " inserted again";
            EXPECT_TRUE(named) << "dead at write " << n << ": " << report;
            if (finished) break;
        }
        EXPECT_GE(n, 3 + int(k.lost.size())) << "the repair writes";
    }
    RecordProperty("kill points", points);
    EXPECT_EQ(bad, 0) << "kill points that left a slot, a count or a key wrong, of " << points << ":" << badAt;
    EXPECT_EQ(unreported, 0) << "kill points after which a record gone was never named, of " << points;
}

// A removal's note that a kill left (just after it took over from the
// sort's, and just after the head of the second removal), with each bit of
// its head flipped in turn, and of the head's copy: the removals are
// completed and every record gone is reported. A list damaged in one copy
// costs nothing; in both, the note is refused and the file left as it is.
TEST_F(LostRecord, ARemovalsNoteWithOneBitOfItsHeadFlippedIsCompletedAndReported) {
    const std::vector<int32_t> lost = {0, 40, 79};
    std::vector<int32_t> written(80);
    std::iota(written.begin(), written.end(), 0);
    const std::vector<std::string> expected = keysBut(lost);
    auto isSorts = [](const std::string& note) {
        return note.size() > 4 && shift_note::isSortWay(note[4]);
    };
    // The first two heads of a removal the kills leave, each with the files
    // as they were then.
    struct Left {
        std::string data, note;
    };
    std::vector<Left> states;
    for (int n = 1; states.size() < 2 && n < 40; ++n) {
        leaveNote(written, lost, 12 + 3);
        const int code = runForked([&] {
            setFileSystem(std::make_shared<DiesAtWrite>(currentFileSystem(), n, DiesAtWrite::When::after));
            (void)repair();
            return 0;
        });
        ASSERT_TRUE(code == 9) << "the repair ended before a removal's second head";
        const std::string note = exists(kName + ".shift") ? get(kName + ".shift") : std::string();
        if (note.size() < 128 || isSorts(note) || note[4] == '\0') continue;
        // A later removal's head names another record (at 8, in every
        // layout of the note so far).
        if (!states.empty() && note.compare(8, 4, states.back().note, 8, 4) == 0) continue;
        states.push_back({get(kName), note});
    }
    ASSERT_EQ(states.size(), 2u) << "a kill that left a removal's note";

    int flips = 0, refused = 0, notCompleted = 0;
    auto check = [&](const Left& state, const std::string& note, bool refusedExpected) {
        put(kName, state.data);
        put(kName + ".shift", note);
        const Status s = repairIfNoted(at(kName));
        ++flips;
        const bool named = s.code == err::kInputPastEnd && std::all_of(lost.begin(), lost.end(), [&](int32_t slot) {
                               return names(s.detail, kFirst + slot);
                           });
        const bool done = !exists(kName + ".shift") && lastRecord(kName) == kFirst - 1 + kCount - 3 &&
                          keys(kName, kAddresses) == expected;
        if (refusedExpected) {
            EXPECT_EQ(s.code, err::kInputPastEnd);
            EXPECT_NE(s.detail.find("beschädigt; die Sätze bleiben"), std::string::npos) << s.detail;
            EXPECT_TRUE(get(kName) == state.data && get(kName + ".shift") == note) << "the files changed";
            return;
        }
        refused += s.detail.find("die Sätze bleiben") != std::string::npos;
        notCompleted += !(named && done);
    };
    for (std::size_t which = 0; which < states.size(); ++which) {
        SCOPED_TRACE(which == 0 ? "the first removal's head" : "the second removal's head");
        const Left& state = states[which];
        for (std::size_t byte = 0; byte < 128; ++byte)
            for (int bit = 0; bit < 8; ++bit) {
                std::string note = state.note;
                note[byte] ^= char(1 << bit);
                check(state, note, false);
            }
        // The list, at the place its head names, once and twice.
        const std::size_t listAt = std::size_t(shift_note::getLE(state.note, 52, 4)) * 64;
        if (state.note[4] != shift_note::kRemovalWay || listAt + 2 * (4 * lost.size() + 8) > state.note.size()) {
            ADD_FAILURE() << "no list to damage";
            continue;
        }
        std::string note = state.note;
        note[listAt + 1] ^= 0x10;
        check(state, note, false);
        note[listAt + 4 * lost.size() + 8 + 1] ^= 0x10;
        check(state, note, true);
    }
    EXPECT_EQ(refused, 0) << "flips of " << flips << " that had the file refused";
    EXPECT_EQ(notCompleted, 0) << "flips of " << flips << " after which the removals were not completed and reported";
}


// A removal's note left by a kill just after it took over from the sort's,
// and the opener that completes it killed in turn before each of its
// writes (each removal's count, the next one's head, the word): the next
// opener after it still completes every removal, and each record gone is
// named at least once.
TEST_F(LostRecord, TheCompletionOfARemovalsNoteKilledAtAnyWriteIsCompletedByTheNext) {
    const std::vector<int32_t> lost = {0, 40, 79};
    std::vector<int32_t> written(80);
    std::iota(written.begin(), written.end(), 0);
    const std::vector<std::string> expected = keysBut(lost);
    auto dyingRepair = [&](int n, bool opener) {
        return runForked([&] {
            setFileSystem(std::make_shared<DiesAtWrite>(currentFileSystem(), n, DiesAtWrite::When::before));
            put("report.txt", opener ? repairIfNoted(at(kName)).detail : repair().detail);
            return 0;
        });
    };
    // The first kill of the sort's repair that leaves a removal's note.
    int handedOver = 0;
    for (int m = 1; handedOver == 0 && m < 40; ++m) {
        leaveNote(written, lost, 12 + 3);
        ASSERT_EQ(dyingRepair(m, false), 9) << "the repair ended before it handed over";
        const std::string note = get(kName + ".shift");
        if (note.size() > 4 && !shift_note::isSortWay(note[4])) handedOver = m;
    }
    ASSERT_GT(handedOver, 0);
    int n = 1;
    for (;; ++n) {
        SCOPED_TRACE("the completion dead at write " + std::to_string(n));
        leaveNote(written, lost, 12 + 3);
        ASSERT_EQ(dyingRepair(handedOver, false), 9);
        std::filesystem::remove(dir_.path() / "report.txt");
        const int code = dyingRepair(n, true);
        ASSERT_TRUE(code == 0 || code == 9) << code;
        const std::string report = (code == 0 ? get("report.txt") : std::string()) + " | " +
                                   repairIfNoted(at(kName)).detail;
        EXPECT_TRUE(keys(kName, kAddresses) == expected) << "every other record once, in order, no slot left";
        EXPECT_EQ(lastRecord(kName), kFirst - 1 + kCount - 3);
        EXPECT_FALSE(exists(kName + ".shift"));
        for (int32_t slot : lost) EXPECT_TRUE(names(report, kFirst + slot)) << kFirst + slot << ": " << report;
        if (code == 0) break;
    }
    RecordProperty("kill points", n);
    EXPECT_GE(n, 6) << "the completion's writes";
}

// The note the previous build's removal left just after it took over from
// the sort's (a delete's whose kept record is lost, numbered so that the
// sort's mark names the slot, no copy of its head) is still completed.
TEST_F(LostRecord, ThePreviousBuildsRemovalNoteIsStillCompleted) {
    using namespace shift_note;
    constexpr int32_t kSlot = 40;
    constexpr uint32_t kSortBase = 1000;
    std::vector<int32_t> written(80);
    std::iota(written.begin(), written.end(), 0);
    leaveNote(written, {kSlot}, 12 + 3, kSortBase);
    // The sort's repair has put every other record back: the lost one's
    // slot is NUL, the file as before the sort.
    std::vector<std::string> expected;
    std::string data, note = get(kName + ".shift");
    {
        std::vector<std::string> keys;
        for (int32_t s = 0; s < kCount; ++s) keys.push_back(keyOf(s));
        const std::string word = get(kName).substr(60, 4);
        std::filesystem::remove(dir_.path() / kName);
        makeFile(kName, kAddresses, keys, 'x');
        data = get(kName);
        data.replace(60, 4, word);
        data.replace(std::size_t(kFirst - 1 + kSlot) * kLength, kLength, kLength, '\0');
        put(kName, data);
        for (int32_t s = 0; s < kCount; ++s)
            if (s != kSlot) expected.push_back(keyOf(s));
    }
    const int32_t first = kFirst + kSlot, last = kFirst - 1 + kCount;
    std::string head(kMagic);
    head += std::string{char(ShiftWay::down), '\1', '\0', '\0'};
    putLE(head, uint32_t(first), 4);
    putLE(head, uint32_t(last), 4);
    putLE(head, uint32_t(kLength), 4);
    putLE(head, data.size(), 8);
    putLE(head, kSortBase - 1, 4);
    putLE(head, uint32_t(last - first + 4), 4);
    putLE(head, fingerprint(std::string_view(data).substr(std::size_t(last - 1) * kLength, kLength)), 8);
    putLE(head, 0, 4);
    putLE(head, 12345, 8);  // the lost record's fingerprint
    sealHead(head);
    note.replace(0, 128, head + std::string(64, '\0'));
    put(kName + ".shift", note);

    const Status s = repairIfNoted(at(kName));
    EXPECT_EQ(s.code, err::kInputPastEnd);
    EXPECT_TRUE(names(s.detail, first)) << s.detail;
    EXPECT_TRUE(keys(kName, kAddresses) == expected) << "every other record once, in order, no slot left";
    EXPECT_EQ(lastRecord(kName), last - 1);
    EXPECT_FALSE(exists(kName + ".shift"));
}

}  // namespace
}  // namespace bau::test
