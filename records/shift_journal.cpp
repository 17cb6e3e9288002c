// The note of a running shift: the side file, the header's word and the
// marks of the moves.

#include "records/shift_journal.h"

#include "platform/codepage/codepage.h"
#include "platform/fs/posix_calls.h"
#include "platform/fs/temporary_names.h"
#include "records/shift_note_bytes.h"
#include "records/whole_file_lock.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include <xxhash.h>

#include <unistd.h>

namespace bau {

namespace shift_note {

uint64_t fingerprint(std::string_view r) { return XXH3_64bits(r.data(), r.size()); }

void putLE(std::string& out, uint64_t v, int bytes) {
    for (int b = 0; b < bytes; ++b) out.push_back(char((v >> (8 * b)) & 0xFF));
}

uint64_t getLE(std::string_view in, std::size_t at, int bytes) {
    uint64_t v = 0;
    for (int b = bytes - 1; b >= 0; --b) v = (v << 8) | static_cast<unsigned char>(in[at + std::size_t(b)]);
    return v;
}

Status fingerprints(File& file, int32_t length, int32_t first, int64_t count, std::vector<uint64_t>& out) {
    out.clear();
    out.reserve(std::size_t(std::max<int64_t>(count, 0)));
    return file.viewBytes(int64_t(first - 1) * length, count * length, length, [&](std::string_view piece) {
        for (std::size_t at = 0; at + std::size_t(length) <= piece.size(); at += std::size_t(length))
            out.push_back(fingerprint(piece.substr(at, std::size_t(length))));
        return Status::Ok();
    });
}

bool readWhole(File& side, int64_t at, std::string& bytes) {
    std::size_t got = 0;
    return side.readAt(at, std::span<char>(bytes), got).ok() && got == bytes.size();
}

uint64_t checksum(std::string_view bytes, uint64_t seed) {
    return XXH3_64bits_withSeed(bytes.data(), bytes.size(), seed);
}

void sealHead(std::string& head) {
    head.resize(kHeadCheckAt);
    putLE(head, checksum(head), 8);
}

namespace {

// A removal's note has its own magic, every other note the family's.
bool ownMagic(std::string_view head) {
    const std::string_view magic = head.substr(0, kMagic.size());
    return magic == kMagic || magic == kRemovalMagic;
}

bool sealed(std::string_view head) {
    return head.size() >= kHeadBytes &&
           head.substr(0, kMagic.size()) == (head[4] == kRemovalWay ? kRemovalMagic : kMagic) &&
           getLE(head, kHeadCheckAt, 8) == checksum(head.substr(0, kHeadCheckAt));
}

// The side file of `data` and the data file, quoted, for a description:
// the side file by the name it stands at, either of the two.
std::string noteOf(File& data, bool sort) {
    std::string name = shiftNotePath(data.path());
    std::unique_ptr<File> side;
    if (data.openCompanion(kRecordNoteSuffix, false, side).ok()) name = side->path();
    if (side) (void)side->close();
    return "Die Notiz \"" + name + "\" einer unterbrochenen " +
           (sort ? "Sortierung" : "Änderung") + " von \"" + data.path() + "\"";
}

}  // namespace

bool sideFileLooks(File& data, const std::function<bool(File& look)>& found) {
    for (const std::string& suffix : {std::string(kRecordNoteSuffix), secondCompanionSuffix(kRecordNoteSuffix)}) {
        std::unique_ptr<File> look;
        OpenMode mode{Access::read, false, Share::denyNone};
        mode.noFollow = true;
        mode.guardedElsewhere = true;
        if (!fileSystem().open(derivedPath(data.path(), suffix), mode, look).ok()) continue;
        const bool is = found(*look);
        (void)look->close();
        if (is) return true;
    }
    return false;
}

NoteHead readHead(File& side, std::string& head) {
    std::string both(2 * kHeadBytes, '\0');
    std::size_t got = 0;
    if (!side.readAt(0, std::span<char>(both), got).ok()) got = 0;
    both.resize(got);
    const std::string_view first = std::string_view(both).substr(0, std::min(got, kHeadBytes));
    const std::string_view copy = got > kHeadBytes ? std::string_view(both).substr(kHeadBytes) : std::string_view();
    // A checked sort and a removal write their head twice in one write: a
    // copy stands in for a head damaged since, magic and all.
    const bool copyWhole = sealed(copy) && headHasCopy(copy[4]);
    if (sealed(first) || copyWhole) {
        head.assign(sealed(first) ? first : copy);
        return NoteHead::whole;
    }
    head.assign(first);
    head.resize(kHeadBytes, '\0');
    if (first.size() < kMagic.size()) return NoteHead::none;
    if (ownMagic(first)) return NoteHead::damaged;
    // Another build's note: the magic's first three bytes are the family's.
    return first.substr(0, kMagic.size() - 1) == kMagic.substr(0, kMagic.size() - 1) ? NoteHead::foreign
                                                                                     : NoteHead::none;
}

Status noteDamaged(File& data, bool sort) {
    return Status::Described(err::kInputPastEnd, noteOf(data, sort) +
                                                    " ist beschädigt; die Sätze bleiben, wie sie sind, bis die Datei "
                                                    "aus einer Sicherung zurückgeholt ist.");
}

Status noteForeign(File& data) {
    return Status::Described(err::kInputPastEnd, noteOf(data, false) +
                                                    " hat eine Form, die dieser Server nicht kennt; die Sätze bleiben, "
                                                    "wie sie sind, bis ein Server, der diese Form kennt, sie "
                                                    "zurücklegt.");
}

Status recordsLost(File& data, bool sort, const std::vector<int64_t>& lost, bool takenOut) {
    // A long list is cut: its length says what the person must look at.
    constexpr std::size_t kNamed = 10;
    std::string numbers;
    for (std::size_t i = 0; i < lost.size() && i < kNamed; ++i)
        numbers += (i == 0 ? "" : ", ") + std::to_string(lost[i]);
    if (lost.size() > kNamed) numbers += " (und " + std::to_string(lost.size() - kNamed) + " weitere)";
    // A sort takes the slot out (or, in a file without a count, leaves it
    // empty); a delete is done instead.
    const bool one = lost.size() == 1;
    const std::string after =
        !sort      ? ", die Löschung ist ausgeführt"
        : takenOut ? (one ? " und wurde entfernt, die Sätze dahinter sind nachgerückt"
                          : " und wurden entfernt, die Sätze dahinter sind nachgerückt")
                   : (one ? " und bleibt leer" : " und bleiben leer");
    return Status::Described(err::kInputPastEnd, noteOf(data, sort) + " ist beschädigt; " +
                                                    (one ? "Satz " : "die Sätze ") + numbers +
                                                    (one ? " konnte" : " konnten") + " nicht wiederhergestellt werden" +
                                                    after + "; alle anderen Sätze sind unversehrt.");
}

Status openSideFile(File& data, bool create, std::unique_ptr<File>& side, bool asked) {
    Status s = data.openCompanion(kRecordNoteSuffix, create, side, asked);
    // A refusal described for the user names the note itself.
    if (!s.ok() && !s.described)
        return Status::Error(s.code, shiftNotePath(data.path()) + ": the note of a record shift cannot go there (" +
                                         s.detail + ")");
    return s;
}

void noteAtSecondName(File& data, std::unique_ptr<File>& side, std::string& head, NoteHead& found) {
    if (found != NoteHead::none || !side || side->path() != shiftNotePath(data.path())) return;
    std::unique_ptr<File> other;
    bool usersFile = false;
    std::string otherHead;
    if (!data.openCompanionAt(secondCompanionSuffix(kRecordNoteSuffix), false, other, usersFile).ok()) return;
    const NoteHead there = readHead(*other, otherHead);
    if (there == NoteHead::none) {
        (void)other->close();
        return;
    }
    (void)side->close();
    side = std::move(other);
    head = otherHead;
    found = there;
}

uint32_t drawBase(const void* salt, uint32_t choices) {
    // The process too: two users drawing at the same moment differ.
    static const uint64_t process = uint64_t(::getpid());
    const uint64_t seed[3] = {uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()),
                              uint64_t(reinterpret_cast<uintptr_t>(salt)), process};
    return uint32_t(XXH3_64bits(seed, sizeof seed) % choices);
}

bool mixOf(std::string_view slot, std::string_view below, std::string_view above) {
    for (std::size_t i = 0; i < slot.size(); ++i)
        if (slot[i] != below[i] && slot[i] != above[i]) return false;
    return true;
}

Status settleSideFile(File& side) {
    Status s = side.sync();
    if (s.ok()) s = sys::syncFolderOf(cp1252ToUtf8(side.path()));
    return s;
}

void dropSideFile(File& data, std::unique_ptr<File>& side) {
    (void)data;
    // By the name it was found at, either of the two.
    const std::string name = side->path();
    const bool gone = side->removeOwnName().code != err::kIllegalCall;
    (void)side->close();
    side.reset();
    if (!gone) (void)fileSystem().remove(name);
}

}  // namespace shift_note

using namespace shift_note;

namespace {

// The side file goes with its data file: when no change is under way (the
// header's word NUL) and the whole file is free at once, its name is
// removed too. Another opener that kept it open meanwhile sees it has no
// name left and makes a new one for its next shift. Where `Reserve` begins
// a bit from "V" the side file stays, whoever's note it is: the next opener
// looks at it (a finished change's note does not fit and goes then).
void letGoOfSideFile(File& data, std::unique_ptr<File>& side) {
    bool acquired = false;
    if (WholeFileLock lock(data); data.writable() && lock.tryTake(LockKind::exclusive, acquired).ok() && acquired) {
        bool noted = true;
        if (fileNotesShift(data, noted).ok() && !noted) dropSideFile(data, side);
    }
    if (side) (void)side->close();
    side.reset();
}

}  // namespace

std::string shiftNotePath(const std::string& path) { return derivedPath(path, kRecordNoteSuffix); }

bool headerNotesShift(std::string_view header) {
    return int64_t(header.size()) > kWordAt && header[std::size_t(kWordAt)] == kFlag;
}

bool noteMayStand(std::string_view header, File& file) {
    if (headerNotesShift(header)) return true;
    if (int64_t(header.size()) <= kWordAt) return false;
    // Blanks and NUL, which files of this system and of the suite hold
    // there, are more than a bit away: their openers pay nothing.
    const unsigned off = uint8_t(header[std::size_t(kWordAt)] ^ kFlag);
    if ((off & (off - 1)) != 0) return false;
    // One open of the side file's own name (never through a link, never
    // waiting): a name that cannot be opened but is there still counts.
    std::unique_ptr<File> side;
    const Status s = file.openCompanion(kRecordNoteSuffix, false, side);
    if (side) (void)side->close();
    return s.code != err::kFileNotFound && s.code != err::kPathNotFound;
}

void ShiftJournal::shape(int32_t first, int32_t last, int32_t length) {
    first_ = first;
    last_ = last;
    length_ = length;
    // The marks of slots: from the one below the range to the one above
    // its new last record; two more for the windows. A longer range is
    // marked in windows alone.
    const int64_t slots = int64_t(last) - first + 4;
    span_ = slots + 2 <= int64_t(kMarks) ? uint32_t(slots) : 0;
}

std::string ShiftJournal::sealedHead(bool kept, uint64_t keptPrint) const {
    std::string bytes;
    bytes.reserve(kHeadBytes + saved_.size());
    bytes.append(kMagic);
    bytes.push_back(char(way_));
    bytes.push_back(kept ? '\1' : '\0');
    bytes.append(2, '\0');
    putLE(bytes, uint32_t(first_), 4);
    putLE(bytes, uint32_t(last_), 4);
    putLE(bytes, uint32_t(length_), 4);
    putLE(bytes, uint64_t(sizeBefore_), 8);
    putLE(bytes, base_, 4);
    putLE(bytes, span_, 4);
    putLE(bytes, lastPrint_, 8);
    putLE(bytes, oldWord_, 4);
    putLE(bytes, keptPrint, 8);
    sealHead(bytes);
    return bytes;
}

Status ShiftJournal::begin(const ShiftNote& note) {
    way_ = note.way;
    sizeBefore_ = note.sizeBefore;
    saved_.assign(note.saved);
    shape(note.first, note.last, note.length);
    base_ = drawBase(this, kMarks - 1 - span_);
    next_ = 0;
    if (length_ > kLongestRecord || (!saved_.empty() && int64_t(saved_.size()) != length_))
        return Status::Error(err::kBadRecordLength);
    std::vector<uint64_t> print;
    Status s = fingerprints(file_, length_, last_, 1, print);
    if (!s.ok()) return s;
    lastPrint_ = print[0];
    // What `Reserve` holds goes back there when the change is over.
    std::string word(4, '\0');
    s = readPadded(file_, kWordAt, std::span<char>(word));
    if (!s.ok()) return s;
    oldWord_ = uint32_t(getLE(word, 0, 4));
    wordKnown_ = true;

    std::string bytes = sealedHead(!saved_.empty(), fingerprint(saved_));
    bytes += saved_;

    // The side file first, then the header's word that makes it count: a
    // process killed before the word leaves a note that counts for nothing.
    // The side file stays open with the data file from one shift to the
    // next (an open per shift costs more than a short shift); one that lost
    // its name meanwhile is let go and made anew.
    File* side = nullptr;
    s = sideFile(side, true);
    if (s.ok()) s = side->writeAt(0, bytes);
    if (s.ok()) s = markSlot(way_ == ShiftWay::up ? last_ + 1 : first_);
    return s;
}

bool ShiftJournal::load(File& side, const std::string& head) {
    if (head[4] == kRemovalWay) return loadRemoval(side, head);
    way_ = ShiftWay(uint8_t(head[4]));
    const int32_t length = int32_t(getLE(head, 16, 4));
    shape(int32_t(getLE(head, 8, 4)), int32_t(getLE(head, 12, 4)), length);
    sizeBefore_ = int64_t(getLE(head, 20, 8));
    base_ = uint32_t(getLE(head, 28, 4));
    lastPrint_ = getLE(head, 36, 8);
    oldWord_ = uint32_t(getLE(head, 44, 4));
    wordKnown_ = true;
    if ((way_ != ShiftWay::up && way_ != ShiftWay::down) || length < K::kLength || length > kLongestRecord ||
        first_ < 1 || last_ < first_ || span_ != uint32_t(getLE(head, 32, 4)) || base_ > kMarks - 2 - span_)
        return false;
    saved_.clear();
    savedPrint_ = getLE(head, 48, 8);
    savedLost_ = false;
    if (head[5] != 0) {
        saved_.assign(std::size_t(length_), '\0');
        // A kept record damaged costs that record alone (undoFound).
        if (!readWhole(side, kSavedAt, saved_) || fingerprint(saved_) != savedPrint_) {
            saved_.clear();
            savedLost_ = true;
        }
    }
    // A delete's undo puts its record back: a delete's note keeps one.
    return way_ == ShiftWay::up || head[5] != 0;
}

Status ShiftJournal::sideFile(File*& side, bool check) {
    std::unique_ptr<File>& kept = file_.companion();
    if (kept && check) {
        int64_t links = 0;
        if (!kept->links(links).ok() || links != 1) {
            (void)kept->close();
            kept.reset();
        }
    }
    if (!kept) {
        Status s = openSideFile(file_, true, kept);
        if (!s.ok()) return s;
        file_.setCompanionClose(letGoOfSideFile);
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
    bytes.reserve(std::size_t(16 + 8 * n));
    putLE(bytes, uint32_t(lo), 4);
    putLE(bytes, uint32_t(n), 4);
    for (int64_t i = 0; i < n; ++i)
        putLE(bytes, fingerprint(records.substr(std::size_t(i * length_), std::size_t(length_))), 8);
    putLE(bytes, checksum(bytes, base_), 8);
    // The other window is the one the mark may name now: this one is
    // written whole before the mark turns to it.
    const int w = next_;
    File* side = nullptr;
    Status s = sideFile(side, false);
    if (s.ok()) s = side->writeAt(windowAt(w, first_, last_, length_), bytes);
    if (s.ok()) s = storeWord(windowMark(w));
    if (s.ok()) next_ = 1 - w;
    return s;
}

Status ShiftJournal::markSlot(int32_t slot) {
    if (span_ != 0) return storeWord(slotMark(slot));
    return writeWindow(slot, {});  // a window of no records: its one slot is the spare one
}

Status ShiftJournal::notePiece(int64_t source, std::string_view bytes, bool up) {
    const int32_t low = int32_t(source / length_) + 1;
    return writeWindow(up ? low : low - 1, bytes);
}

MoveMarks ShiftJournal::marks(int32_t lowestTarget, bool up) {
    MoveMarks m;
    m.unit = length_;
    if (span_ != 0) {
        m.at = kWordAt;
        m.tag = uint8_t(kFlag);
        m.lowest = slotMark(lowestTarget);
    }
    m.beforePiece = [this, up](int64_t source, std::string_view bytes) { return notePiece(source, bytes, up); };
    return m;
}

Status ShiftJournal::clearWord() {
    // Nothing was written when the old word was never read.
    if (!wordKnown_) return Status::Ok();
    std::string word;
    putLE(word, oldWord_, 4);
    return file_.writeAt(kWordAt, word);
}

Status clearShiftNote(File& file) {
    char flag = 0;
    const Status s = readPadded(file, kWordAt, std::span<char>(&flag, 1));
    if (!s.ok() || flag != kFlag) return s;
    return file.writeAt(kWordAt, std::string(4, '\0'));
}

Status fileNotesShift(File& file, bool& noted) {
    std::string header(std::size_t(K::kLength), '\0');
    std::size_t got = 0;
    const Status s = file.readAt(0, std::span<char>(header), got);
    noted = s.ok() && noteMayStand(header, file);
    return s;
}

Status fileHoldsNoteByte(File& file, bool& held) {
    char flag = 0;
    const Status s = readPadded(file, kWordAt, std::span<char>(&flag, 1));
    held = s.ok() && flag == kFlag;
    return s;
}

void removeShiftNote(const std::string& path) {
    // Removing never follows a link; a side file another opener holds stays.
    (void)fileSystem().remove(shiftNotePath(path));
}

bool shiftNoteNamed(const std::string& path) {
    return fileSystem().exists(shiftNotePath(path)) ||
           fileSystem().exists(derivedPath(path, secondCompanionSuffix(kRecordNoteSuffix)));
}

}  // namespace bau
