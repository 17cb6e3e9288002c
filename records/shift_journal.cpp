// The note of a running shift and the repair of a shift a killed process
// left half done.

#include "records/shift_journal.h"

#include "records/file_header.h"
#include "records/record_shift.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include <xxhash.h>

namespace bau {

namespace {

namespace K = layout::DateiKopf;

constexpr std::string_view kMagic = "BSV1";
constexpr int64_t kFlagAt = K::Reserve.pos - 1;  // the first byte of `Reserve`
constexpr char kFlag = 'V';
constexpr std::size_t kHeadBytes = 40;

// A fingerprint of a record's bytes: records that differ in any byte get
// different ones but for a chance far below any other failure. A shift
// fingerprints every record it moves, so the hash must run at the speed of
// the move itself.
uint64_t fingerprint(std::string_view r) { return XXH3_64bits(r.data(), r.size()); }

void putLE(std::string& out, uint64_t v, int bytes) {
    for (int b = 0; b < bytes; ++b) out.push_back(char((v >> (8 * b)) & 0xFF));
}

uint64_t getLE(std::string_view in, std::size_t at, int bytes) {
    uint64_t v = 0;
    for (int b = bytes - 1; b >= 0; --b) v = (v << 8) | static_cast<unsigned char>(in[at + std::size_t(b)]);
    return v;
}

// The fingerprints of `count` records from record `first` on, taken where
// the file hands them out (through its mapping where the move reads them
// anyway); bytes past the end of the file count as NUL.
Status fingerprints(File& file, int32_t length, int32_t first, int64_t count, std::vector<uint64_t>& out) {
    out.clear();
    out.reserve(std::size_t(std::max<int64_t>(count, 0)));
    return file.viewBytes(int64_t(first - 1) * length, count * length, length, [&](std::string_view piece) {
        for (std::size_t at = 0; at + std::size_t(length) <= piece.size(); at += std::size_t(length))
            out.push_back(fingerprint(piece.substr(at, std::size_t(length))));
        return Status::Ok();
    });
}

// Appends the fingerprints as 8-byte little-endian numbers, in one piece.
void putFingerprints(std::string& out, const std::vector<uint64_t>& values) {
    const std::size_t at = out.size();
    out.resize(at + 8 * values.size());
    if constexpr (std::endian::native == std::endian::little) {
        if (!values.empty()) std::memcpy(out.data() + at, values.data(), 8 * values.size());
    } else {
        for (std::size_t i = 0; i < values.size(); ++i)
            for (int b = 0; b < 8; ++b) out[at + 8 * i + std::size_t(b)] = char((values[i] >> (8 * b)) & 0xFF);
    }
}

struct LoadedNote {
    ShiftWay way = ShiftWay::up;
    bool hasIncoming = false;
    int32_t first = 0, last = 0, length = 0;
    int64_t sizeBefore = 0;
    uint64_t incoming = 0;
    std::vector<uint64_t> before;  // the range's records as they were
};

bool loadNote(const std::string& path, LoadedNote& note) {
    std::unique_ptr<File> side;
    if (!fileSystem().open(path, OpenMode{Access::read, false, Share::denyNone}, side).ok()) return false;
    int64_t size = 0;
    if (!side->size(size).ok() || size < int64_t(kHeadBytes) || size > (int64_t{1} << 34)) return false;
    std::string bytes(std::size_t(size), '\0');
    std::size_t got = 0;
    if (!side->readAt(0, std::span<char>(bytes), got).ok() || got != bytes.size()) return false;
    (void)side->close();
    if (std::string_view(bytes).substr(0, 4) != kMagic) return false;
    note.way = ShiftWay(uint8_t(bytes[4]));
    note.hasIncoming = bytes[5] != 0;
    note.first = int32_t(getLE(bytes, 8, 4));
    note.last = int32_t(getLE(bytes, 12, 4));
    note.length = int32_t(getLE(bytes, 16, 4));
    note.sizeBefore = int64_t(getLE(bytes, 20, 8));
    note.incoming = getLE(bytes, 28, 8);
    const int64_t n = int64_t(getLE(bytes, 36, 4));
    if ((note.way != ShiftWay::up && note.way != ShiftWay::down) || note.length < K::kLength || note.first < 1 ||
        note.last < note.first || n != int64_t(note.last) - note.first + 1 ||
        size != int64_t(kHeadBytes) + 8 * n)
        return false;
    for (int64_t i = 0; i < n; ++i) note.before.push_back(getLE(bytes, kHeadBytes + std::size_t(8 * i), 8));
    return true;
}

// Which slot of `found` (one more than `expected`) is the spare one, so that
// the others are `expected` in order; -1 when no single slot is.
int64_t spareSlot(const std::vector<uint64_t>& found, std::span<const uint64_t> expected) {
    const std::size_t m = expected.size();
    std::size_t below = 0, above = 0;
    while (below < m && found[below] == expected[below]) ++below;
    while (above < m && found[m - above] == expected[m - 1 - above]) ++above;
    return below + above >= m ? int64_t(below) : -1;
}

// Takes slot `position` out of records up to `last`, as a delete does: the
// records after it move down first, the count goes down after.
void removeSlot(File& file, int32_t length, int32_t position, int32_t last, const std::string& routine) {
    int64_t done = 0;
    raiseIfFailed(file.moveBytes(int64_t(position) * length, int64_t(position - 1) * length,
                                 int64_t(last - position) * length, done),
                  routine);
    writeLastRecord(file, last - 1, routine);
}

void cutAfter(File& file, int64_t bytes, const std::string& routine) {
    int64_t size = 0;
    raiseIfFailed(file.size(size), routine);
    if (size > bytes) raiseIfFailed(file.truncate(bytes), routine);
}

// The repair of a loaded note against the file; false when it does not fit.
bool repair(File& file, const LoadedNote& note, int32_t count, const std::string& routine) {
    const int64_t n = int64_t(note.last) - note.first + 1;
    std::vector<uint64_t> found;
    if (note.way == ShiftWay::up) {
        if (count == note.last + 1) {
            raiseIfFailed(fingerprints(file, note.length, note.first, n + 1, found), routine);
            const bool complete = note.hasIncoming && found[0] == note.incoming &&
                                  std::equal(note.before.begin(), note.before.end(), found.begin() + 1);
            if (complete) return true;
            const int64_t spare = spareSlot(found, note.before);
            if (spare < 0) return false;
            removeSlot(file, note.length, note.first + int32_t(spare), count, routine);
            count = note.last;
        }
        if (count != note.last) return false;
        cutAfter(file, std::max(note.sizeBefore, int64_t(count) * note.length), routine);
        return true;
    }
    if (count == note.last) {
        raiseIfFailed(fingerprints(file, note.length, note.first, n, found), routine);
        const int64_t spare = spareSlot(found, std::span<const uint64_t>(note.before).subspan(1));
        if (spare < 0) return false;
        removeSlot(file, note.length, note.first + int32_t(spare), count, routine);
        count = note.last - 1;
    }
    if (count != note.last - 1) return false;
    cutAfter(file, int64_t(count) * note.length, routine);
    return true;
}

}  // namespace

std::string shiftNotePath(const std::string& path) { return path + ".shift"; }

bool headerNotesShift(std::string_view header) {
    return int64_t(header.size()) > kFlagAt && header[std::size_t(kFlagAt)] == kFlag;
}

Status writeShiftNote(File& file, const ShiftNote& note) {
    std::vector<uint64_t> before;
    Status s = fingerprints(file, note.length, note.first, int64_t(note.last) - note.first + 1, before);
    if (!s.ok()) return s;
    std::string bytes;
    bytes.reserve(kHeadBytes + 8 * before.size());
    bytes.append(kMagic);
    bytes.push_back(char(note.way));
    bytes.push_back(note.incoming.empty() ? '\0' : '\1');
    bytes.append(2, '\0');
    putLE(bytes, uint32_t(note.first), 4);
    putLE(bytes, uint32_t(note.last), 4);
    putLE(bytes, uint32_t(note.length), 4);
    putLE(bytes, uint64_t(note.sizeBefore), 8);
    putLE(bytes, note.incoming.empty() ? 0 : fingerprint(note.incoming), 8);
    putLE(bytes, uint32_t(before.size()), 4);
    putFingerprints(bytes, before);

    // The header byte goes first, over an emptied side file: a process
    // killed before the note is complete leaves a note that fits nothing,
    // and nothing has moved yet. A note is never left without the byte.
    // The side file stays open with the data file from one shift to the
    // next (an open per shift costs more than a short shift).
    std::unique_ptr<File>& side = file.companion();
    if (!side)
        s = fileSystem().open(shiftNotePath(file.path()), OpenMode{Access::readWrite, true, Share::denyNone}, side);
    // Emptied by the last shift as a rule; a cut of an empty file still
    // costs the system a pass over its cache.
    int64_t left = 0;
    if (s.ok()) s = side->size(left);
    if (s.ok() && left != 0) s = side->truncate(0);
    if (s.ok()) s = file.writeAt(kFlagAt, std::string_view(&kFlag, 1));
    if (s.ok()) s = side->writeAt(0, bytes);
    return s;
}

Status clearShiftNote(File& file) {
    // The side file is emptied, not removed: a removal costs far more than
    // a short shift, and an empty side file is no note. It stays open with
    // the data file; one that failed is closed, to be opened afresh.
    std::unique_ptr<File>& side = file.companion();
    Status s = Status::Ok();
    if (!side && fileSystem().exists(shiftNotePath(file.path())))
        s = fileSystem().open(shiftNotePath(file.path()), OpenMode{Access::readWrite, false, Share::denyNone}, side);
    if (s.ok() && side) s = side->truncate(0);
    if (!s.ok() && side) {
        (void)side->close();
        side.reset();
    }
    const char nul = '\0';
    if (s.ok()) s = file.writeAt(kFlagAt, std::string_view(&nul, 1));
    return s;
}

void repairInterruptedShift(File& file, const std::string& routine) {
    // A channel open for reading leaves the repair to a writer.
    if (!file.writable()) return;
    std::string header(std::size_t(K::kLength), '\0');
    std::size_t got = 0;
    raiseIfFailed(file.readAt(0, std::span<char>(header), got), routine);
    if (!headerNotesShift(header)) return;
    LoadedNote note;
    const Record head(header);
    const bool fits = loadNote(shiftNotePath(file.path()), note) && head.int16(K::Satzlaenge.pos) == note.length;
    if (fits) (void)repair(file, note, head.int32(K::LetzterSatz.pos), routine);
    raiseIfFailed(clearShiftNote(file), routine);
}

Status fileNotesShift(File& file, bool& noted) {
    std::string header(std::size_t(K::kLength), '\0');
    std::size_t got = 0;
    const Status s = file.readAt(0, std::span<char>(header), got);
    noted = s.ok() && headerNotesShift(header);
    return s;
}

void repairIfNoted(const std::string& path) {
    try {
        std::unique_ptr<File> own;
        if (!fileSystem().open(path, OpenMode{Access::readWrite, false, Share::denyNone}, own).ok()) return;
        bool acquired = false;
        if (own->tryLock(0, kWholeFile, LockKind::exclusive, acquired).ok() && acquired) {
            repairInterruptedShift(*own, "repairIfNoted");
            (void)own->unlock(0, kWholeFile);
        }
        (void)own->close();
    } catch (...) {
        // The next holder of the lock repairs.
    }
}

}  // namespace bau
