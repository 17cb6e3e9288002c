// The slots of the records that a repair finds nowhere whole taken out of
// their data file, so that no slot a key search or a walk could trip on is
// left: NUL sorts below every key, and a search that probes it turns the
// wrong way.
//
// Invariants
// - Each slot goes as a record shift's delete whose kept record is lost
//   (records/shift_journal.h), done by the same roll-forward the repair of
//   such a note does: the records behind the slot move up one, the count is
//   one less, and every other record stays once and whole, in its order.
//   The slots go highest first, so the numbers of those still to go stay.
// - One note stands for all of them, from the hand-over to the last cut:
//   the side file holds the list of their numbers (twice, each with its
//   checksum, where neither the sort's entries nor the removals' windows
//   lie) and a head (twice, in one write, as a checked sort's) naming the
//   one under way. Each head is written with the header's word as it
//   stands and keeps the word's mark as the one that names its removal's
//   slot with nothing moved (its own marks are numbered apart from it);
//   the first such write turns the sort's note into this one, each later
//   one the last removal, done, into the next. So a kill at any write
//   leaves a note (the sort's, which puts the same records back again, or
//   this one) whose next holder of the whole-file lock completes the
//   removal under way and every one after it, and reports every record the
//   list names (62, the note named): the process that died reported none.
//   The word gets `Reserve` back after the last, and not before the records
//   of the list are named in the project's event log: a process killed
//   after its last write to the data file has either named them on the disk
//   or left the note, whose next holder names them (twice, at worst; never
//   not at all). An event log that cannot be written loses the event, as
//   any failure of the log does; the report (62) still names them.
// - One damaged head has its copy, and one damaged list its copy. A note
//   whose two heads or two lists fail is damaged: never applied nor
//   dropped.
// - A word damaged costs no more than the word: a flag one bit from "V"
//   still has the note beside the file taken up (noteMayStand), and the
//   mark decides as below. Where the mark names no slot of the removal
//   under way that fits (no mark of it, a slot that is not the spare one,
//   a window whose slot lies past the count), the spare slot is looked for
//   in the file as for a lost window: the removal's own
//   slot is empty (NUL) until its first move, and the moves leave one run
//   of slots of one record's bytes. A file that cannot tell has the note
//   kept and reported damaged (62, the note named), both files as they
//   were. Only a file of another record length, or shorter than its count
//   says, shows the note another file's: that note alone is dropped.
// - Only a data file's count says where its records end: in a file without
//   one (no header, or records shorter than the header) the slot stays
//   empty, and so does one past the count.

#include "layouts/event_log_layout.h"
#include "records/io_error_dialog.h"
#include "records/shift_journal.h"
#include "records/shift_note_bytes.h"
#include "records/sort_note.h"

#include <algorithm>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace bau {

using namespace shift_note;

namespace {

// The list lies on a boundary of this many bytes; its head names it so.
constexpr int64_t kListUnit = 64;

// The list's bytes: the numbers, then their checksum (seeded with where the
// list lies, so a list left at another place fails).
std::string listBytes(const std::vector<int32_t>& list, int64_t at) {
    std::string bytes;
    for (int32_t n : list) putLE(bytes, uint32_t(n), 4);
    putLE(bytes, checksum(bytes, uint64_t(at)), 8);
    return bytes;
}

// The event of records taken out of their data file: the file as origin,
// the records' numbers as detail, as many events as their numbers need.
constexpr int32_t kEventTakenOut = 710;

void logTakenOut(const std::string& path, const std::vector<int32_t>& numbers) {
    namespace E = layout::EreignisSatz;
    const std::size_t originWidth = std::size_t(E::origin.width), detailWidth = std::size_t(E::detail.width);
    // A long path keeps its end: the file's name.
    const std::string origin = path.size() > originWidth ? path.substr(path.size() - originWidth) : path;
    const std::string one = "Satz ", several = "Sätze ", after = " entfernt";
    for (std::size_t i = 0; i < numbers.size();) {
        std::string list = std::to_string(numbers[i]);
        std::size_t n = 1;
        for (; i + n < numbers.size(); ++n) {
            const std::string next = ", " + std::to_string(numbers[i + n]);
            if (several.size() + list.size() + next.size() + after.size() > detailWidth) break;
            list += next;
        }
        logEvent(kEventTakenOut, origin, (n == 1 ? one : several) + list + after, 0);
        i += n;
    }
}

}  // namespace

Status ShiftJournal::takeOutLost(const LostRecords& lost) {
    list_ = lost.numbers;
    length_ = lost.length;
    oldWord_ = lost.oldWord;
    wordKnown_ = true;
    removal_ = true;
    bool descending = !list_.empty() && list_.back() >= 1;
    for (std::size_t i = 1; i < list_.size(); ++i) descending = descending && list_[i] < list_[i - 1];
    if (length_ < K::kLength || length_ > kLongestRecord || !descending) return Status::Error(err::kBadRecordLength);
    std::string header(std::size_t(K::kLength), '\0');
    Status s = readPadded(file_, 0, std::span<char>(header));
    if (!s.ok()) return s;
    // Past the note that hands over and past the windows of the longest
    // removal (the first of the list; its range is the file).
    const int32_t count = Record(header).int32(K::LetzterSatz.pos);
    const int64_t end = std::max(lost.noteEnd, windowAt(2, 1, std::max(count, 1), length_));
    listAt_ = (end + kListUnit - 1) / kListUnit * kListUnit;
    if (listAt_ / kListUnit > int64_t(UINT32_MAX)) return Status::Error(err::kBadRecordLength);
    File* side = nullptr;
    s = sideFile(side, true);
    const std::string one = listBytes(list_, listAt_);
    if (s.ok()) s = side->writeAt(listAt_, one + one);
    index_ = 0;
    if (s.ok()) s = beginRemoval();
    bool fits = false;
    if (s.ok()) s = removeRest(fits, false);
    return s;
}

Status ShiftJournal::beginRemoval() {
    std::string header(std::size_t(K::kLength), '\0');
    Status s = readPadded(file_, 0, std::span<char>(header));
    if (!s.ok()) return s;
    if (!noteMayStand(header, file_))
        return Status::Error(err::kDeviceIo, file_.path() + ": no note stands for the file");
    way_ = ShiftWay::down;
    shape(list_[index_], Record(header).int32(K::LetzterSatz.pos), length_);
    if (first_ > last_) return Status::Error(err::kDeviceIo, file_.path() + ": the slot cannot be taken out");
    next_ = 0;
    startMark_ = wordOf(header) >> 8;
    // The note's marks (its slots' and its windows') must all differ from
    // the one that names the slot before anything moved.
    base_ = drawBase(this, kMarks - 1 - span_);
    if (startMark_ >= base_ && startMark_ <= base_ + span_ + 1) {
        if (startMark_ + 1 <= kMarks - 2 - span_) base_ = startMark_ + 1;
        else if (startMark_ >= span_ + 2) base_ = startMark_ - span_ - 2;
        else {
            // A range of more than half the marks: marked in windows alone.
            span_ = 0;
            base_ = startMark_ >= 2 ? startMark_ - 2 : startMark_ + 1;
        }
    }
    std::vector<uint64_t> print;
    s = fingerprints(file_, length_, last_, 1, print);
    if (!s.ok()) return s;
    lastPrint_ = print[0];
    saved_.clear();
    savedLost_ = true;

    std::string head;
    head.append(kRemovalMagic);
    head.push_back(kRemovalWay);
    head.append(3, '\0');
    putLE(head, uint32_t(first_), 4);
    putLE(head, uint32_t(last_), 4);
    putLE(head, uint32_t(length_), 4);
    putLE(head, uint32_t(index_), 4);
    putLE(head, uint32_t(list_.size()), 4);
    putLE(head, base_, 4);
    putLE(head, span_, 4);
    putLE(head, lastPrint_, 8);
    putLE(head, oldWord_, 4);
    putLE(head, startMark_, 4);
    putLE(head, uint32_t(listAt_ / kListUnit), 4);
    sealHead(head);
    File* side = nullptr;
    s = sideFile(side, true);
    if (s.ok()) s = side->writeAt(0, head + head);
    return s;
}

Status ShiftJournal::removeRest(bool& fits, bool resumed) {
    for (;;) {
        Status s = undoFound(fits);
        if (!s.ok() || !fits) {
            // A head this process wrote always fits its file.
            if (s.ok() && !resumed) s = Status::Error(err::kDeviceIo, file_.path() + ": the slot cannot be taken out");
            return s;
        }
        resumed = false;
        if (++index_ == list_.size()) break;
        s = beginRemoval();
        if (!s.ok()) return s;
    }
    // Named on the disk while the note still stands for them.
    logTakenOut(file_.path(), list_);
    return clearWord();
}

Status ShiftJournal::finishRemovals(bool& fits) { return removeRest(fits, true); }

bool ShiftJournal::loadRemoval(File& side, const std::string& head) {
    removal_ = true;
    way_ = ShiftWay::down;
    const int32_t length = int32_t(getLE(head, 16, 4));
    shape(int32_t(getLE(head, 8, 4)), int32_t(getLE(head, 12, 4)), length);
    index_ = std::size_t(getLE(head, 20, 4));
    const int64_t n = int64_t(getLE(head, 24, 4));
    base_ = uint32_t(getLE(head, 28, 4));
    const uint32_t span = uint32_t(getLE(head, 32, 4));
    lastPrint_ = getLE(head, 36, 8);
    oldWord_ = uint32_t(getLE(head, 44, 4));
    wordKnown_ = true;
    startMark_ = uint32_t(getLE(head, 48, 4));
    listAt_ = int64_t(getLE(head, 52, 4)) * kListUnit;
    saved_.clear();
    savedLost_ = true;
    // A range too long for its marks to miss the word's is marked in
    // windows alone.
    if (span == 0) span_ = 0;
    if (length < K::kLength || length > kLongestRecord || first_ < 1 || last_ < first_ || span_ != span ||
        base_ > kMarks - 2 - span_ || startMark_ >= kMarks ||
        (startMark_ >= base_ && startMark_ <= base_ + span_ + 1) || n < 1 || int64_t(index_) >= n ||
        listAt_ < windowAt(2, first_, last_, length_))
        return false;
    // The list, from its first copy that is whole: it must be there before
    // anything is held for it.
    int64_t size = 0;
    const int64_t listSize = 4 * n + 8;
    if (!side.size(size).ok() || size < listAt_ + listSize) return false;
    std::string bytes(std::size_t(listSize), '\0');
    bool whole = false;
    for (int copy = 0; copy < 2 && !whole; ++copy)
        whole = readWhole(side, listAt_ + copy * listSize, bytes) &&
                getLE(bytes, std::size_t(4 * n), 8) == checksum(std::string_view(bytes).substr(0, std::size_t(4 * n)),
                                                               uint64_t(listAt_));
    if (!whole) return false;
    list_.clear();
    for (int64_t i = 0; i < n; ++i) {
        const int32_t number = int32_t(getLE(bytes, std::size_t(4 * i), 4));
        if (number < 1 || (i > 0 && number >= list_.back())) return false;
        list_.push_back(number);
    }
    return list_[index_] == first_;
}

Status SortNote::takeOutLost(bool& takenOut) {
    takenOut = false;
    if (headerless_ || length_ < K::kLength) return clear();
    std::string header(std::size_t(K::kLength), '\0');
    Status s = readPadded(file_, 0, std::span<char>(header));
    if (!s.ok()) return s;
    const int32_t count = Record(header).int32(K::LetzterSatz.pos);
    // From the highest slot down: the numbers of those below stay.
    LostRecords lost{{}, length_, oldWord_, checked_ ? entryAt(count_) : oldAt(count_)};
    for (int32_t slot : lost_)
        if (int64_t(first_) + slot <= count) lost.numbers.push_back(first_ + slot);
    std::sort(lost.numbers.begin(), lost.numbers.end(), std::greater<>());
    takenOut = lost.numbers.size() == lost_.size();
    if (lost.numbers.empty()) return clear();
    ShiftJournal removal(file_);
    s = removal.takeOutLost(lost);
    if (!s.ok()) return s;
    // The removals' note is over: its side file goes, as after a repair.
    std::unique_ptr<File>& kept = file_.companion();
    if (kept) dropSideFile(file_, kept);
    if (side_) (void)side_->close();
    side_.reset();
    return Status::Ok();
}

}  // namespace bau
