// Reads, writes and deletes by key: the record found under the whole-file
// lock of the caller's channel, at the remembered number or by a search.

#include "records/by_key.h"

#include "records/file_header.h"
#include "records/file_kinds.h"
#include "records/keyless_records.h"
#include "records/record_shift.h"
#include "records/shift_journal.h"

#include "core/automation_error.h"

#include <algorithm>
#include <span>
#include <thread>

namespace bau {

namespace {

// Records read at once by a scan.
constexpr int64_t kScanBytes = int64_t{1} << 16;

// The records of a file whose whole-file lock is held, as the search sees
// them: `last` is `LetzterSatz`, no further than the records the file holds.
class LockedRecords {
public:
    // `header`: `LetzterSatz` as read under the lock.
    LockedRecords(File& file, int32_t length, const KeyPlace& place, const std::string& routine, int32_t header)
        : file_(file), length_(length), place_(place), routine_(routine), header_(header) {
        int64_t bytes = 0;
        raiseIfFailed(file.size(bytes), routine);
        const int64_t held = (bytes + length - 1) / length;
        last_ = int32_t(std::min<int64_t>(header_, held));
    }

    int32_t first() const { return std::max(place_.firstRecord, 1); }
    int32_t last() const { return last_; }
    int32_t header() const { return header_; }

    // Records from..to (within range) read in one piece; missing bytes NUL.
    std::string read(int32_t from, int32_t to) const {
        std::string data(std::size_t(to - from + 1) * std::size_t(length_), '\0');
        std::size_t got = 0;
        raiseIfFailed(file_.readAt(int64_t(from - 1) * length_, std::span<char>(data), got), routine_);
        return data;
    }
    std::string_view keyIn(std::string_view records, int32_t index) const {
        return records.substr(std::size_t(index) * std::size_t(length_) + std::size_t(place_.key.pos - 1),
                              std::size_t(place_.key.width));
    }
    bool holds(int64_t r, std::string_view key) const {
        if (r < first() || r > last_) return false;
        const std::string one = read(int32_t(r), int32_t(r));
        return keyIn(one, 0) == key;
    }

    // The record with the key: the remembered one, a neighbour (the usual
    // shift by one), else by halves or by a scan outward. 0: none.
    int32_t find(std::string_view key, int32_t remembered) const {
        for (int64_t r : {int64_t{remembered}, int64_t{remembered} + 1, int64_t{remembered} - 1})
            if (holds(r, key)) return int32_t(r);
        return place_.sorted ? byHalves(key) : outward(key, std::clamp(remembered, first(), std::max(first(), last_)));
    }

    // The first of the adjacent records that hold the key as `r` does.
    int32_t firstCopy(int32_t r, std::string_view key) const {
        while (holds(r - 1, key)) --r;
        return r;
    }

    // A record without its key that the last search by halves looked past, or 0.
    int32_t keylessMet() const { return keylessMet_; }

private:
    int32_t byHalves(std::string_view key) const {
        const HalvesResult h = searchByHalves(first(), last_, [&](int32_t m, int64_t, int64_t) {
            const std::string one = read(m, m);
            return probeOf(key.compare(keyIn(one, 0)), keyIn(one, 0));
        });
        keylessMet_ = h.keylessMet;
        return h.found ? int32_t(h.position) : 0;
    }

    // Blocks of records alternately above and below `from`, nearest first
    // within each block.
    int32_t outward(std::string_view key, int32_t from) const {
        const int32_t block = int32_t(std::max<int64_t>(1, kScanBytes / length_));
        int64_t up = from, down = int64_t(from) - 1;
        while (up <= last_ || down >= first()) {
            if (up <= last_) {
                const int32_t to = int32_t(std::min<int64_t>(up + block - 1, last_));
                const std::string data = read(int32_t(up), to);
                for (int32_t i = 0; i <= to - up; ++i)
                    if (keyIn(data, i) == key) return int32_t(up) + i;
                up = int64_t(to) + 1;
            }
            if (down >= first()) {
                const int32_t from2 = int32_t(std::max<int64_t>(down - block + 1, first()));
                const std::string data = read(from2, int32_t(down));
                for (int32_t i = int32_t(down) - from2; i >= 0; --i)
                    if (keyIn(data, i) == key) return from2 + i;
                down = int64_t(from2) - 1;
            }
        }
        return 0;
    }

    File& file_;
    int32_t length_;
    const KeyPlace& place_;
    const std::string& routine_;
    int32_t header_;
    int32_t last_ = 0;
    mutable int32_t keylessMet_ = 0;
};

// The channel's file and record length, checked against the key's place.
File& fileOf(const Kanal& kanal, const KeyPlace& place, int32_t& length, const std::string& routine) {
    File* file = channelFile(kanal);
    if (file == nullptr) raiseIoError(Status::Error(err::kBadFileNumber), routine);
    int16_t f = 0;
    DB_KanalInfo(kanal.nr, nullptr, &f);
    length = f;
    if (length < 1 || place.key.pos < 1 || place.key.width < 1 || place.key.pos - 1 + place.key.width > length ||
        (place.recordLength != 0 && place.recordLength != length))
        raiseIoError(Status::Error(err::kBadRecordLength), routine);
    return *file;
}

// A shift a killed process left is put right before the records are
// looked at: by this opener when it writes, else through an open of its
// own while this one's shared lock is let go for the moment.
void repairUnderLock(File& file, WholeFileLock& lock, const std::string& routine) {
    if (file.writable()) {
        repairInterruptedShift(file, routine);
        return;
    }
    bool noted = false;
    raiseIfFailed(fileNotesShift(file, noted), routine);
    if (!noted) return;
    lock.release();
    raiseIfFailed(repairIfNoted(file.path()), routine);
    raiseIfFailed(lock.take(), routine);
}

ByKeyResult resultAt(int32_t position, int32_t remembered) {
    if (position == 0) return {ByKey::Gone, 0};
    return {position == remembered ? ByKey::Found : ByKey::Moved, position};
}

// What a routine does with the record it finds.
enum class Use { read, write, remove };

// Runs `change` on the record that holds the key, under the whole-file lock;
// a change refuses a damaged header first, and a removal from a keyed file
// one whose last record has no key.
template <class Change>
ByKeyResult withRecord(const Kanal& kanal, const KeyPlace& place, std::string_view key, int32_t remembered,
                       const std::string& routine, Use use, Change change) {
    const bool changes = use != Use::read;
    // A record without its key is told once the file is no longer held.
    const KeylessTelling telling(routine.c_str());
    int32_t length = 0;
    File& file = fileOf(kanal, place, length, routine);
    const std::string padded = keyOfWidth(key, place);
    WholeFileLock lock(file);
    raiseIfFailed(lock.take(), routine);
    repairUnderLock(file, lock, routine);
    // A change reads the header once, with its check.
    const int32_t header =
        changes ? checkShiftable(file, length, routine, place.firstRecord).last : readLastRecord(file, routine);
    if (use == Use::remove && place.sorted)
        refuseKeylessTail(file, length, place.key, place.firstRecord, header, routine);
    LockedRecords records(file, length, place, routine, header);
    int32_t position = records.find(padded, remembered);
    if (records.keylessMet() != 0)
        tellKeyless(kanal, records.keylessMet(), records.keylessMet() == header, routine);
    if (position != 0 && place.sorted) position = records.firstCopy(position, padded);
    if (position != 0) change(file, length, records, padded, position);
    return resultAt(position, remembered);
}

// The copies of the record at `position` that a change cut short left
// right after it in a keyed file: removed, last first.
int32_t dropCopies(File& file, int32_t length, const LockedRecords& records, std::string_view key, int32_t position,
                   const std::string& routine) {
    int32_t copies = 0;
    while (records.holds(position + copies + 1, key)) ++copies;
    int32_t last = records.header();
    for (int32_t c = copies; c >= 1; --c) last = removeRecordHeld(file, length, position + c, last, routine);
    return last;
}

}  // namespace

std::optional<KeyPlace> keyPlaceOf(int16_t DateiArt) {
    const DateiArtInfo* kind = dateiArtInfo(DateiArt);
    if (kind == nullptr) return std::nullopt;
    return KeyPlace{kind->key, kind->firstRecord, true, kind->recordLength};
}

std::string keyOfWidth(std::string_view key, const KeyPlace& place) {
    std::string k(key.substr(0, std::size_t(place.key.width)));
    k.resize(std::size_t(place.key.width), ' ');
    return k;
}

ByKeyResult readByKey(const Kanal& kanal, const KeyPlace& place, std::string_view key, int32_t remembered,
                      std::string& record) {
    return withRecord(kanal, place, key, remembered, "readByKey", Use::read,
                      [&](File&, int32_t, const LockedRecords& records, std::string_view, int32_t position) {
                          record = records.read(position, position);
                      });
}

ByKeyResult writeByKey(const Kanal& kanal, const KeyPlace& place, std::string_view key, int32_t remembered,
                       std::string_view data, int start) {
    const std::string routine = "writeByKey";
    return withRecord(kanal, place, key, remembered, routine, Use::write,
                      [&](File& file, int32_t length, const LockedRecords& records, std::string_view k,
                          int32_t position) {
                          if (start < 1 || int64_t(start) - 1 + int64_t(data.size()) > length)
                              raiseIoError(Status::Error(err::kBadRecordLength), routine);
                          if (place.sorted) (void)dropCopies(file, length, records, k, position, routine);
                          raiseIfFailed(file.writeAt(int64_t(position - 1) * length + start - 1, data), routine);
                      });
}

ByKeyResult updateByKey(const Kanal& kanal, const KeyPlace& place, std::string_view key, int32_t remembered,
                        const std::function<void(std::string& record)>& edit) {
    const std::string routine = "updateByKey";
    return withRecord(kanal, place, key, remembered, routine, Use::write,
                      [&](File& file, int32_t length, const LockedRecords& records, std::string_view k,
                          int32_t position) {
                          std::string record = records.read(position, position);
                          edit(record);
                          if (int64_t(record.size()) != length || records.keyIn(record, 0) != k)
                              raiseIoError(Status::Error(err::kBadRecordLength), routine);
                          if (place.sorted) (void)dropCopies(file, length, records, k, position, routine);
                          raiseIfFailed(file.writeAt(int64_t(position - 1) * length, record), routine);
                      });
}

ByKeyResult deleteByKey(const Kanal& kanal, const KeyPlace& place, std::string_view key, int32_t remembered) {
    const std::string routine = "deleteByKey";
    return withRecord(kanal, place, key, remembered, routine, Use::remove,
                      [&](File& file, int32_t length, const LockedRecords& records, std::string_view k,
                          int32_t position) {
                          int32_t last = place.sorted ? dropCopies(file, length, records, k, position, routine)
                                                      : records.header();
                          (void)removeRecordHeld(file, length, position, last, routine);
                      });
}

void writeFieldsOfEachRecord(
    const Kanal& kanal, const KeyPlace& place,
    const std::function<void(int32_t position, std::string_view record, std::vector<FieldWrite>& writes)>& visit) {
    const std::string routine = "writeFieldsOfEachRecord";
    int32_t length = 0;
    File& file = fileOf(kanal, place, length, routine);
    WholeFileLock lock(file);
    raiseIfFailed(lock.take(), routine);
    repairUnderLock(file, lock, routine);
    const int32_t header = checkShiftable(file, length, routine, place.firstRecord).last;
    LockedRecords records(file, length, place, routine, header);
    const int32_t piece = int32_t(std::max<int64_t>(1, kShiftPiece / length));
    std::vector<FieldWrite> writes;
    for (int64_t from = records.first(); from <= records.last(); from += piece) {
        const int32_t to = int32_t(std::min<int64_t>(from + piece - 1, records.last()));
        const std::string data = records.read(int32_t(from), to);
        for (int32_t r = int32_t(from); r <= to; ++r) {
            writes.clear();
            visit(r, std::string_view(data).substr(std::size_t(r - from) * std::size_t(length), std::size_t(length)),
                  writes);
            for (const FieldWrite& w : writes) {
                if (w.start < 1 || int64_t(w.start) - 1 + int64_t(w.data.size()) > length)
                    raiseIoError(Status::Error(err::kBadRecordLength), routine);
                raiseIfFailed(file.writeAt(int64_t(r - 1) * length + w.start - 1, w.data), routine);
            }
        }
    }
}

ByKeyResult waitingForFile(const std::function<ByKeyResult()>& change, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        try {
            return change();
        } catch (const AutomationError& e) {
            if (e.number() != err::kPermissionDenied || std::chrono::steady_clock::now() >= until) throw;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void readAfterChange(const std::function<void()>& read, std::chrono::milliseconds limit) {
    (void)waitingForFile(
        [&] {
            read();
            return ByKeyResult{};
        },
        limit);
}

}  // namespace bau
