#include "records/file_sort.h"

#include "base/error_trap.h"
#include "base/host_form.h"
#include "base/numbers.h"
#include "base/shell_sort.h"
#include "platform/fs/file_system.h"
#include "platform/fs/scratch_files.h"
#include "platform/textservice/textdienst.h"
#include "records/file_numbers.h"
#include "records/io_error_dialog.h"
#include "records/record_shift.h"
#include "records/shift_journal.h"
#include "records/sort_note.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace bau {

namespace {

// From 1 MiB the range is read and written back in pieces of this size.
constexpr int64_t kSortPiece = int64_t{64} * 1024;
// Up to this size the records stay in memory for the write-back; beyond it
// they are taken from the sort's note.
constexpr int64_t kSortHeldUpTo = int64_t{256} << 20;

// The record range of the sort on its open file; slot s is record
// erster + s.
class SortRange {
public:
    SortRange(File& file, int32_t length, int32_t erster, int32_t count, int64_t sizeBefore)
        : file_(file), length_(length), erster_(erster), count_(count), sizeBefore_(sizeBefore) {}

    File& file() { return file_; }
    int32_t count() const { return count_; }
    int32_t length() const { return length_; }
    int32_t erster() const { return erster_; }
    // The file's length before the sort (it grows by the part of a last
    // record cut short).
    int64_t sizeBefore() const { return sizeBefore_; }

    // Slots from..from + n - 1 into out; what lies past the end of the file
    // reads as NUL.
    Status read(int32_t from, int32_t n, std::string& out) {
        out.assign(std::size_t(n) * std::size_t(length_), '\0');
        std::size_t total = 0;
        while (total < out.size()) {
            std::size_t got = 0;
            Status s = file_.readAt(offset(from) + int64_t(total), std::span<char>(out.data() + total, out.size() - total), got);
            if (!s.ok()) return s;
            if (got == 0) break;
            total += got;
        }
        return Status::Ok();
    }
    // Writes records from slot on (one or a run of them).
    Status write(int32_t slot, std::string_view records) { return file_.writeAt(offset(slot), records); }

private:
    int64_t offset(int32_t slot) const { return (int64_t(erster_) + slot - 1) * length_; }

    File& file_;
    int32_t length_;
    int32_t erster_;
    int32_t count_;
    int64_t sizeBefore_;
};

// The trap of the sort: Wiederholen repeats the failed step, Abbrechen (or
// closing the dialog) gives up.
template <class Step>
bool trapped(Step&& step) {
    return runTrapped(std::forward<Step>(step), dialogAsker("1101")).result == TrapResult::Done;
}

// The order found by the sort: want[s] is the slot whose record goes to s.
using Order = std::vector<int32_t>;

struct KeyRule {
    int32_t start;
    int16_t laenge;
    std::string_view trimmen;
    bool ascending;
};

// Writes the records back in the order found, piece by piece, leaving
// pieces that keep their records alone. `held` holds the range's records
// slot by slot; without them (a range too large to hold) they are taken
// from the note. The note is written before the first piece and cleared
// after the last: a process killed in between leaves it for the next user,
// who puts every record back. When the user gives up on a failed step, the
// records go back at once.
bool writeInOrder(SortRange& range, const Order& want, const std::string& held) {
    const int32_t count = range.count();
    int32_t from = 0;
    while (from < count && want[std::size_t(from)] == from) ++from;
    if (from == count) return true;
    // The server's own scratch (the print list) is not ordered against a
    // power cut: nobody opens it after one (platform/fs/scratch_files.h).
    SortNote note(range.file(), range.length(), range.erster(), count, !scratch::isScratch(range.file()));
    if (!trapped([&] { return note.begin(want, held, range.sizeBefore()); })) {
        (void)note.finish();  // nothing in the range was written
        return false;
    }
    const std::size_t length = std::size_t(range.length());
    const int32_t perPiece = std::max<int32_t>(1, int32_t(kSortPiece / range.length()));
    std::string piece, record;
    auto gather = [&](int32_t s, int32_t n) {
        piece.clear();
        for (int32_t k = s; k < s + n; ++k) {
            const int32_t w = want[std::size_t(k)];
            if (!held.empty()) {
                piece.append(held, std::size_t(w) * length, length);
                continue;
            }
            Status st = note.oldRecord(w, record);
            if (!st.ok()) return st;
            piece += record;
        }
        return Status::Ok();
    };
    for (int32_t s = from / perPiece * perPiece; s < count; s += perPiece) {
        const int32_t n = std::min(perPiece, count - s);
        bool keeps = true;
        for (int32_t k = s; k < s + n && keeps; ++k) keeps = want[std::size_t(k)] == k;
        if (keeps) continue;
        if (!trapped([&] { return gather(s, n); }) || !trapped([&] { return range.write(s, piece); })) {
            // A failed undo leaves the note for the next user.
            (void)note.undo();
            return false;
        }
    }
    return trapped([&] { return note.finish(); });
}

// Below 1 MiB: every record in memory, the order found on their keys with
// the progress shown as the array sort shows it, and the records written
// back in pieces as the larger sort does.
bool sortInMemory(SortRange& range, int32_t erster, int32_t letzter, const KeyRule& rule) {
    std::string all;
    if (!trapped([&] { return range.read(0, range.count(), all); })) return false;
    const std::size_t length = std::size_t(range.length());
    std::vector<std::string_view> bySlot(std::size_t(range.count()));
    for (std::size_t s = 0; s < bySlot.size(); ++s) bySlot[s] = std::string_view(all).substr(s * length, length);
    Order want;
    bool sorted = trapped([&] {
        MDIMainForm& host = MDIMain();
        const int32_t passes = CLng(std::log(double(letzter)) / std::log(2.0));
        host.StatusBar_Handler(1, 1, passes, textdienst().GetText(15860));
        auto keys = [&] {
            std::vector<std::string> k;
            k.reserve(bySlot.size());
            for (std::string_view r : bySlot) k.push_back(sortKey(r, rule.start, rule.laenge, rule.trimmen));
            return k;
        };
        want = shellSortOrder(erster, letzter, rule.ascending, keys,
                              [&](int32_t pass) { host.StatusBar_Handler(2, pass, 0, ""); });
        if (passes > 0) host.StatusBar_Handler(2, passes, 0, "");
        host.StatusBar_Handler(3, 0, 0, "");
    });
    if (!sorted) return false;
    return writeInOrder(range, want, all);
}

// From 1 MiB: the range is read piece by piece, each key extracted once, and
// the order found on the keys; the records are then written back in pieces
// (for a range too large to hold, taken from the note).
bool sortOnDisk(SortRange& range, int32_t erster, int32_t letzter, const KeyRule& rule) {
    MDIMainForm& host = MDIMain();
    const int32_t passes = CLng(std::log(double(letzter)) / std::log(2.0));
    host.StatusBar_Handler(1, 1, passes, textdienst().GetText(15860) + "...");

    const bool held = int64_t{range.count()} * range.length() <= kSortHeldUpTo;
    std::string all;
    std::vector<std::string> keys;
    if (range.count() > 1) {
        keys.reserve(std::size_t(range.count()));
        if (held) all.reserve(std::size_t(range.count()) * std::size_t(range.length()));
        const int32_t perPiece = std::max<int32_t>(1, int32_t(kSortPiece / range.length()));
        std::string piece;
        for (int32_t s = 0; s < range.count(); s += perPiece) {
            const int32_t n = std::min(perPiece, range.count() - s);
            if (!trapped([&] { return range.read(s, n, piece); })) return false;
            const std::string_view view(piece);
            for (int32_t i = 0; i < n; ++i)
                keys.push_back(sortKey(view.substr(std::size_t(i) * std::size_t(range.length()), std::size_t(range.length())),
                                       rule.start, rule.laenge, rule.trimmen));
            if (held) all += piece;
        }
    }

    const Order order = shellSortOrder(erster, letzter, rule.ascending, [&] { return std::move(keys); },
                                       [&](int32_t pass) { host.StatusBar_Handler(2, pass, 0, ""); });
    host.StatusBar_Handler(2, passes, 0, "");
    host.StatusBar_Handler(3, 0, 0, "");
    if (range.count() < 2) return true;
    return writeInOrder(range, order, all);
}

}  // namespace

void DB_ShellSort(const std::string& Pfad, int16_t Satzlaenge, int32_t& Erster, int32_t& Letzter, int32_t Start,
                  int16_t Laenge, int16_t Richtung, const std::string& Trimmen) {
    sortRecordFile(Pfad, Satzlaenge, Erster, Letzter, Start, Laenge, Richtung, Trimmen, false);
}

void sortRecordFile(const std::string& Pfad, int16_t Satzlaenge, int32_t& Erster, int32_t& Letzter, int32_t Start,
                    int16_t Laenge, int16_t Richtung, const std::string& Trimmen, bool ownName) {
    FehlerKontext() = "DB_ShellSort | " + Pfad;
    setStepFile(Pfad);
    int64_t bytes = 0;
    if (!trapped([&] {
            if (Satzlaenge < 1) return Status::Error(err::kIllegalCall, errorText(err::kIllegalCall));
            return fileSystem().fileSize(Pfad, bytes);
        })) {
        Letzter = -1;
        return;
    }
    // On a file number of its own, outside the channel table. The open
    // denies writing, so no other opener can be in the middle of a change:
    // a note found is one a process left, undone (under the whole-file
    // lock) before the records are sorted, and the length read after it.
    int16_t nr = 0;
    OpenMode mode{Access::readWrite, false, Share::denyWrite};
    mode.noFollow = ownName;
    if (!trapped([&] { return openFileNumber(Pfad, mode, nr); })) {
        Letzter = -1;
        return;
    }
    File& file = *fileOfNumber(nr);
    WholeFileLock lock(file);  // given back before the file number closes
    const bool held = trapped([&] {
        Status s = lock.take(LockKind::exclusive);
        if (!s.ok()) return s;
        s = repairNotedShift(file);
        if (s.ok()) s = file.size(bytes);
        // Others may go on reading; holding the file spares each access its
        // own short lock.
        if (!lock.release() && s.ok()) s = Status::Error(err::kPermissionDenied);
        if (s.ok()) s = lock.take(LockKind::shared);
        return s;
    });
    if (!held) {
        (void)lock.release();
        (void)closeFileNumber(nr);
        Letzter = -1;
        return;
    }
    if (Erster < 1) Erster = 1;
    const int32_t records = CLng(double(bytes) / Satzlaenge);
    if (Letzter > records) Letzter = records;
    if (Letzter < Erster) Letzter = Erster;

    SortRange range(file, Satzlaenge, Erster, Letzter - Erster + 1, bytes);
    // A key outside the record fails at the first comparison, as Mid does.
    const bool compares = Letzter > Erster;
    bool done = trapped([&] {
        return compares && (Start < 1 || Laenge < 0) ? Status::Error(err::kIllegalCall, errorText(err::kIllegalCall))
                                                     : Status::Ok();
    });
    // Every start past the record gives the same empty key.
    const KeyRule rule{std::min<int32_t>(Start, Satzlaenge + 1), Laenge, Trimmen, Richtung >= 0};
    if (done) {
        done = bytes < kSortInMemoryBelow ? sortInMemory(range, Erster, Letzter, rule)
                                          : sortOnDisk(range, Erster, Letzter, rule);
    }
    (void)lock.release();
    (void)closeFileNumber(nr);
    if (!done) Letzter = -1;
}

}  // namespace bau
