// The note of a running shift and the repair of a shift a killed process
// left half done.

#include "records/shift_journal.h"

#include "records/file_header.h"
#include "records/record_shift.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include <xxhash.h>

namespace bau {

namespace {

namespace K = layout::DateiKopf;

constexpr std::string_view kMagic = "BSV2";
constexpr int64_t kWordAt = K::Reserve.pos - 1;  // `Reserve`: the flag, then the mark
constexpr char kFlag = 'V';
constexpr std::size_t kHeadBytes = 64;
// Marks up to here name a slot by its place in the range (1 its first
// record); the two above name a window of the side file.
constexpr uint32_t kLastExact = 0xFFFFFD;
constexpr uint32_t kWindowMark = 0xFFFFFE;
// A window holds the slots of one piece of a move: a piece is at most
// kShiftPiece bytes of whole records and no more records than the range
// holds; one slot more. Sized by the shift, the windows of a short range
// lie close to the note's head: a disk that is nearly full (or a size
// limit) must not refuse a note far out in the side file that the data
// file itself would never need.
int64_t windowRecords(int32_t first, int32_t last, int32_t length) {
    return std::min<int64_t>(kShiftPiece / std::max(length, 1), std::max<int64_t>(int64_t(last) - first + 1, 1)) + 1;
}

int64_t windowAt(int w, int64_t records) { return int64_t(kHeadBytes) + w * (8 + 8 * records); }

// A fingerprint of a record's bytes: records that differ in any byte get
// different ones but for a chance far below any other failure.
uint64_t fingerprint(std::string_view r) { return XXH3_64bits(r.data(), r.size()); }

void putLE(std::string& out, uint64_t v, int bytes) {
    for (int b = 0; b < bytes; ++b) out.push_back(char((v >> (8 * b)) & 0xFF));
}

uint64_t getLE(std::string_view in, std::size_t at, int bytes) {
    uint64_t v = 0;
    for (int b = bytes - 1; b >= 0; --b) v = (v << 8) | static_cast<unsigned char>(in[at + std::size_t(b)]);
    return v;
}

// The fingerprints of `count` records from record `first` on; bytes past the
// end of the file count as NUL.
Status fingerprints(File& file, int32_t length, int32_t first, int64_t count, std::vector<uint64_t>& out) {
    out.clear();
    out.reserve(std::size_t(std::max<int64_t>(count, 0)));
    return file.viewBytes(int64_t(first - 1) * length, count * length, length, [&](std::string_view piece) {
        for (std::size_t at = 0; at + std::size_t(length) <= piece.size(); at += std::size_t(length))
            out.push_back(fingerprint(piece.substr(at, std::size_t(length))));
        return Status::Ok();
    });
}

struct LoadedNote {
    ShiftWay way = ShiftWay::up;
    bool hasIncoming = false;
    int32_t first = 0, last = 0, length = 0;
    int64_t sizeBefore = 0;
    uint64_t incoming = 0;
};

// `bytes` of the side file at `at`, whole or false.
bool readSide(const std::string& path, int64_t at, std::string& bytes) {
    std::unique_ptr<File> side;
    if (!fileSystem().open(path, OpenMode{Access::read, false, Share::denyNone}, side).ok()) return false;
    std::size_t got = 0;
    const bool whole = side->readAt(at, std::span<char>(bytes), got).ok() && got == bytes.size();
    (void)side->close();
    return whole;
}

bool loadNote(const std::string& path, LoadedNote& note) {
    std::string bytes(kHeadBytes, '\0');
    if (!readSide(path, 0, bytes) || std::string_view(bytes).substr(0, 4) != kMagic) return false;
    note.way = ShiftWay(uint8_t(bytes[4]));
    note.hasIncoming = bytes[5] != 0;
    note.first = int32_t(getLE(bytes, 8, 4));
    note.last = int32_t(getLE(bytes, 12, 4));
    note.length = int32_t(getLE(bytes, 16, 4));
    note.sizeBefore = int64_t(getLE(bytes, 20, 8));
    note.incoming = getLE(bytes, 28, 8);
    return (note.way == ShiftWay::up || note.way == ShiftWay::down) && note.length >= K::kLength &&
           note.first >= 1 && note.last >= note.first;
}

// Window `w`: its lowest slot and the fingerprints of the records its piece
// moved, one slot fewer than the window holds.
bool loadWindow(const std::string& path, int w, int64_t records, int32_t& lo, std::vector<uint64_t>& moved) {
    std::string head(8, '\0');
    if (!readSide(path, windowAt(w, records), head)) return false;
    lo = int32_t(getLE(head, 0, 4));
    const int64_t n = int64_t(getLE(head, 4, 4));
    if (lo < 1 || n > records) return false;
    std::string bytes(std::size_t(8 * n), '\0');
    if (n > 0 && !readSide(path, windowAt(w, records) + 8, bytes)) return false;
    moved.clear();
    for (int64_t i = 0; i < n; ++i) moved.push_back(getLE(bytes, std::size_t(8 * i), 8));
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

void cutAfter(File& file, int64_t bytes, const std::string& routine) {
    int64_t size = 0;
    raiseIfFailed(file.size(size), routine);
    if (size > bytes) raiseIfFailed(file.truncate(bytes), routine);
}

// The repair of a loaded note against the file, whose header carries the
// mark `mark`; false when it does not fit.
bool repair(File& file, const LoadedNote& note, uint32_t mark, int32_t count, const std::string& routine) {
    const bool up = note.way == ShiftWay::up;
    const int32_t withSpare = up ? note.last + 1 : note.last;
    if (count == withSpare) {
        int32_t spare = 0;
        bool whole = false;  // an insert's record written whole: it stands
        std::vector<uint64_t> found;
        if (mark >= 1 && mark <= kLastExact) {
            spare = int32_t(int64_t(note.first) + mark - 1);
            if (spare > withSpare) return false;
            if (up && note.hasIncoming && spare == note.first) {
                raiseIfFailed(fingerprints(file, note.length, spare, 1, found), routine);
                whole = found[0] == note.incoming;
            }
        } else if (mark == kWindowMark || mark == kWindowMark + 1) {
            int32_t lo = 0;
            std::vector<uint64_t> moved;
            if (!loadWindow(shiftNotePath(file.path()), int(mark - kWindowMark),
                            windowRecords(note.first, note.last, note.length), lo, moved) ||
                lo < note.first ||
                int64_t(lo) + int64_t(moved.size()) > withSpare)
                return false;
            raiseIfFailed(fingerprints(file, note.length, lo, int64_t(moved.size()) + 1, found), routine);
            whole = up && note.hasIncoming && lo == note.first && found[0] == note.incoming &&
                    std::equal(moved.begin(), moved.end(), found.begin() + 1);
            const int64_t at = spareSlot(found, moved);
            if (at < 0 && !whole) return false;
            spare = lo + int32_t(at);
        } else {
            return false;
        }
        if (whole) return true;
        // The slot goes as a delete takes out a record: the records after it
        // move down with their marks, the count goes down after.
        ShiftJournal journal(file);
        journal.resume(note.first, note.last, note.length, mark);
        int64_t done = 0;
        raiseIfFailed(file.moveBytes(int64_t(spare) * note.length, int64_t(spare - 1) * note.length,
                                     int64_t(count - spare) * note.length, done, journal.marks(spare, false)),
                      routine);
        writeLastRecord(file, count - 1, routine);
        count = withSpare - 1;
    }
    if (count != withSpare - 1) return false;
    cutAfter(file, up ? std::max(note.sizeBefore, int64_t(count) * note.length) : int64_t(count) * note.length,
             routine);
    return true;
}

uint32_t wordOf(std::string_view header) { return uint32_t(getLE(header, std::size_t(kWordAt), 4)); }

}  // namespace

std::string shiftNotePath(const std::string& path) { return path + ".shift"; }

bool headerNotesShift(std::string_view header) {
    return int64_t(header.size()) > kWordAt && header[std::size_t(kWordAt)] == kFlag;
}

Status ShiftJournal::begin(const ShiftNote& note) {
    first_ = note.first;
    length_ = note.length;
    // Every mark a shift of the range stores (its slots and the one past
    // either end) must fit; a longer range is marked in windows alone.
    exact_ = int64_t(note.last) - note.first + 2 <= kLastExact;
    windowRecords_ = windowRecords(note.first, note.last, note.length);
    next_ = 0;
    std::string bytes;
    bytes.reserve(kHeadBytes);
    bytes.append(kMagic);
    bytes.push_back(char(note.way));
    bytes.push_back(note.incoming.empty() ? '\0' : '\1');
    bytes.append(2, '\0');
    putLE(bytes, uint32_t(note.first), 4);
    putLE(bytes, uint32_t(note.last), 4);
    putLE(bytes, uint32_t(note.length), 4);
    putLE(bytes, uint64_t(note.sizeBefore), 8);
    putLE(bytes, note.incoming.empty() ? 0 : fingerprint(note.incoming), 8);
    bytes.resize(kHeadBytes, '\0');

    // The side file first, then the header's word that makes it count: a
    // process killed before the word leaves an old note that counts for
    // nothing. The side file stays open with the data file from one shift
    // to the next (an open per shift costs more than a short shift).
    File* side = nullptr;
    Status s = sideFile(side);
    if (s.ok()) s = side->writeAt(0, bytes);
    if (s.ok()) s = markSlot(note.way == ShiftWay::up ? note.last + 1 : note.first);
    return s;
}

void ShiftJournal::resume(int32_t first, int32_t last, int32_t length, uint32_t mark) {
    first_ = first;
    length_ = length;
    exact_ = int64_t(last) - first + 2 <= kLastExact;
    windowRecords_ = windowRecords(first, last, length);
    next_ = mark == kWindowMark ? 1 : 0;
}

Status ShiftJournal::sideFile(File*& side) {
    // Only the holder of the data file's whole-file lock touches the side
    // file: its reads and writes need no locks of their own.
    std::unique_ptr<File>& kept = file_.companion();
    if (!kept) {
        OpenMode mode{Access::readWrite, true, Share::denyNone};
        mode.guardedElsewhere = true;
        Status s = fileSystem().open(shiftNotePath(file_.path()), mode, kept);
        if (!s.ok()) return s;
    }
    side = kept.get();
    return Status::Ok();
}

Status ShiftJournal::storeWord(uint32_t mark) {
    std::string word;
    putLE(word, uint32_t(uint8_t(kFlag)) | (mark << 8), 4);
    return file_.writeAt(kWordAt, word);
}

Status ShiftJournal::writeWindow(int32_t lo, std::string_view records) {
    const int64_t n = int64_t(records.size()) / length_;
    std::string bytes;
    bytes.reserve(std::size_t(8 + 8 * n));
    putLE(bytes, uint32_t(lo), 4);
    putLE(bytes, uint32_t(n), 4);
    for (int64_t i = 0; i < n; ++i)
        putLE(bytes, fingerprint(records.substr(std::size_t(i * length_), std::size_t(length_))), 8);
    // The other window is the one the mark may name now: this one is
    // written whole before the mark turns to it.
    const int w = next_;
    File* side = nullptr;
    Status s = sideFile(side);
    if (s.ok()) s = side->writeAt(windowAt(w, windowRecords_), bytes);
    if (s.ok()) s = storeWord(kWindowMark + uint32_t(w));
    if (s.ok()) next_ = 1 - w;
    return s;
}

Status ShiftJournal::markSlot(int32_t slot) {
    if (exact_) return storeWord(uint32_t(slot - first_ + 1));
    return writeWindow(slot, {});  // a window of no records: its one slot is the spare one
}

Status ShiftJournal::notePiece(int64_t source, std::string_view bytes, bool up) {
    const int32_t low = int32_t(source / length_) + 1;
    return writeWindow(up ? low : low - 1, bytes);
}

MoveMarks ShiftJournal::marks(int32_t lowestTarget, bool up) {
    MoveMarks m;
    m.unit = length_;
    if (exact_) {
        m.at = kWordAt;
        m.tag = uint8_t(kFlag);
        m.lowest = uint32_t(lowestTarget - first_ + 1);
    }
    m.beforePiece = [this, up](int64_t source, std::string_view bytes) { return notePiece(source, bytes, up); };
    return m;
}

Status clearShiftNote(File& file) { return file.writeAt(kWordAt, std::string(4, '\0')); }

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
    if (fits) (void)repair(file, note, wordOf(header) >> 8, head.int32(K::LetzterSatz.pos), routine);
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
