// The slot of a record that a repair finds nowhere whole taken out of its
// data file, so that no slot a key search or a walk could trip on is left:
// NUL sorts below every key, and a search that probes it turns the wrong
// way.
//
// Invariants
// - The removal is a record shift's delete whose kept record is lost
//   (records/shift_journal.h), done by the same roll-forward the repair of
//   such a note does: killed at any moment, its note is still there and the
//   next holder of the whole-file lock completes it. The records behind
//   the slot move up one, the count is one less, and every other record
//   stays once and whole, in its order.
// - A sort's note hands over to it without a moment in which neither note
//   counts: its head is written under the number that makes the mark the
//   header's word holds for the sort name the slot to go, in one write over
//   the sort note's head (whose copy the same write clears, so it never
//   stands in for this head); a kill before it leaves the sort's note, which
//   puts the same records back again. Where no number does that (a sort's
//   number at the ends of the range), and for a second lost record of the
//   same repair, the sort's note is cleared first and the removal's note
//   begun after: a kill between the two leaves that slot empty.
// - Only a data file's count says where its records end: in a file without
//   one (no header, or records shorter than the header) the slot stays
//   empty, and so does one past the count.

#include "records/shift_journal.h"
#include "records/shift_note_bytes.h"
#include "records/sort_note.h"

#include <algorithm>
#include <functional>
#include <span>
#include <vector>

namespace bau {

using namespace shift_note;

Status ShiftJournal::takeOutLost(const LostRecord& lost, int64_t mark, bool& begun) {
    begun = false;
    way_ = ShiftWay::down;
    shape(lost.position, lost.last, lost.length);
    next_ = 0;
    // The slot at the mark is the range's first: the number is the mark's
    // less one, where that is a number a note may have.
    const bool handOver = mark >= 1 && span_ != 0 && mark - 1 <= int64_t(kMarks - 2 - span_);
    if (mark >= 0 && !handOver) return Status::Ok();
    if (length_ < K::kLength || length_ > kLongestRecord || first_ < 1 || last_ < first_)
        return Status::Error(err::kBadRecordLength);
    base_ = handOver ? uint32_t(mark - 1) : drawBase(this, kMarks - 1 - span_);
    Status s = file_.size(sizeBefore_);
    std::vector<uint64_t> print;
    if (s.ok()) s = fingerprints(file_, length_, last_, 1, print);
    std::string slot;
    if (s.ok()) s = readSlot(first_, slot);
    if (!s.ok()) return s;
    lastPrint_ = print[0];
    oldWord_ = lost.oldWord;
    wordKnown_ = true;
    // The kept record is known by its fingerprint alone; one the slot's own
    // bytes have would put them back as the record.
    saved_.clear();
    savedLost_ = true;
    savedPrint_ = lost.print == fingerprint(slot) ? ~lost.print : lost.print;

    std::string bytes = sealedHead(true, savedPrint_);
    bytes.append(kHeadBytes, '\0');
    File* side = nullptr;
    s = sideFile(side, true);
    if (s.ok()) s = side->writeAt(0, bytes);
    if (s.ok() && !handOver) s = markSlot(first_);
    if (!s.ok()) return s;
    begun = true;
    bool fits = false;
    s = undoFound(fits);
    if (s.ok() && !fits) s = Status::Error(err::kDeviceIo, file_.path() + ": the slot cannot be taken out");
    return s;
}

Status SortNote::takeOutLost(bool& takenOut) {
    takenOut = false;
    if (headerless_ || length_ < K::kLength) return clear();
    std::string header(std::size_t(K::kLength), '\0');
    Status s = readPadded(file_, 0, std::span<char>(header));
    if (!s.ok()) return s;
    int32_t count = Record(header).int32(K::LetzterSatz.pos);
    // From the highest slot down: the numbers of those below stay.
    std::vector<int32_t> slots;
    for (int32_t slot : lost_)
        if (int64_t(first_) + slot <= count) slots.push_back(slot);
    std::sort(slots.begin(), slots.end(), std::greater<>());
    takenOut = slots.size() == lost_.size();
    if (slots.empty()) return clear();
    // The lost record's fingerprint, where the entry of its new slot keeps
    // it.
    auto printOf = [&](int32_t slot) {
        for (int32_t t = 0; t < count_; ++t)
            if (want_[std::size_t(t)] == slot && whole_[std::size_t(t)]) return incomingPrint_[std::size_t(t)];
        return uint64_t{0};
    };
    bool sortNoted = true;
    for (int32_t slot : slots) {
        const LostRecord lost{first_ + slot, count, length_, printOf(slot), oldWord_};
        ShiftJournal removal(file_);
        bool begun = false;
        s = removal.takeOutLost(lost, sortNoted ? int64_t(base_) : -1, begun);
        if (s.ok() && !begun) {
            s = clear();
            if (s.ok()) s = removal.takeOutLost(lost, -1, begun);
        }
        if (!s.ok()) return s;
        sortNoted = false;
        --count;
    }
    // The removals' note is over: its side file goes, as after a repair.
    std::unique_ptr<File>& kept = file_.companion();
    if (kept) dropSideFile(file_, kept);
    if (side_) (void)side_->close();
    side_.reset();
    return Status::Ok();
}

}  // namespace bau
