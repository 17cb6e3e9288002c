// The note of a chain rewrite in place as its writer leaves it, and the
// note file's bytes (rules in chain_note.h, layout in chain_note_bytes.h).

#include "records/chain_note.h"

#include "platform/fs/share_modes.h"
#include "platform/fs/temporary_names.h"
#include "records/chain_lock.h"
#include "records/chain_note_bytes.h"
#include "records/shift_note_bytes.h"

#include <xxhash.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace bau::chain {

namespace note_bytes {

namespace {

using shift_note::getLE;
using shift_note::readWhole;

constexpr std::size_t kHeadCheckAt = 56;
// The torn chains' record is small: a few chains of at most a chain's blocks.
constexpr uint64_t kLongestTorn = uint64_t{1} << 24;

// Every opener that keeps the note file open holds this byte of it shared,
// so that nobody removes its name meanwhile.
constexpr int64_t kNoteInUse = kChainShared;

void put32(char* at, uint32_t v) { std::memcpy(at, &v, 4); }
void put64(char* at, uint64_t v) { std::memcpy(at, &v, 8); }

// A number for a rewrite, drawn anew each time: two rewrites get the same
// one by a chance of one in 2^24.
uint32_t drawWord(const void* salt) {
    return uint32_t(uint8_t(kNoteFlag)) | (shift_note::drawBase(salt, 1u << 24) << 8);
}

// The note file goes with the side file's channel when no other opener
// keeps it open and no rewrite is under way (the word NUL: a killed
// writer's note stays for the next user).
void letGoOfNote(File& self, std::unique_ptr<File>& note) {
    (void)note->unlock(kNoteInUse, 1);
    bool alone = false;
    bool byName = false;
    if (note->tryLock(kNoteInUse, 1, LockKind::exclusive, alone).ok() && alone) {
        // The header is looked at only where nobody holds it: a writer
        // that holds it may be waiting for the byte held here, and the
        // name then stays for a later close.
        constexpr int64_t kWordEnd = kNoteWordAt + 4;
        bool free = false;
        if (self.tryLock(0, kWordEnd, LockKind::shared, free).ok() && free) {
            std::string header(std::size_t(kWordEnd), '\0');
            std::size_t got = 0;
            const bool over = self.readAt(0, std::span<char>(header), got).ok() && !headerNotesRewrite(header);
            (void)self.unlock(0, kWordEnd);
            // A file that cannot remove its own name (a test's twin) goes
            // by name after its close.
            byName = over && note->removeOwnName().code == err::kIllegalCall;
        }
    }
    const std::string name = note->path();
    (void)note->close();
    note.reset();
    if (byName) (void)fileSystem().remove(name);
}

// Opens the note file beside `file` and holds its byte in use. Another
// opener's close holds that byte while it looks at the header, a hold
// like any other: waited out. Taken again when the name went meanwhile.
Status openNote(File& file, std::unique_ptr<File>& note) {
    Status s = Status::Ok();
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (!(s = file.openCompanion(kNoteSuffix, true, note)).ok()) return s;
        const bool held = (s = note->lock(kNoteInUse, 1, LockKind::shared, share::kHoldWait)).ok();
        if (held && (s = note->checkOwnName()).ok()) return s;
        (void)note->close();
        note.reset();
        // Held past the wait: refused like any hold kept that long.
        if (!held) return s;
    }
    return s;
}

// Whether `companion` is the note file of `file` (and not another's).
bool isNoteOf(const File& companion, const File& file) {
    const std::string& name = companion.path();
    return isCompanionName(name, file.path(), kNoteSuffix);
}

uint64_t check(std::string_view bytes) { return XXH3_64bits(bytes.data(), bytes.size()); }

void putAt(std::string& to, std::size_t at, uint64_t v, std::size_t n) { std::memcpy(to.data() + at, &v, n); }

bool parseHead(std::string_view b, NoteHead& h) {
    if (b.size() < kHeadBytes || b.substr(0, 4) != kMagic ||
        getLE(b, kHeadCheckAt, 8) != check(b.substr(0, kHeadCheckAt)))
        return false;
    h.word = uint32_t(getLE(b, 4, 4));
    h.blockLength = uint32_t(getLE(b, 8, 4));
    h.count = uint32_t(getLE(b, 12, 4));
    h.entriesAt = getLE(b, 16, 8);
    h.tornBytes = uint32_t(getLE(b, 24, 4));
    h.tornAt = getLE(b, 32, 8);
    h.tornPrint = getLE(b, 40, 8);
    return true;
}

// The previous build's head: "BKN3", the word, L, the count, the body's
// check at 16 and the head's own (of its first 24 bytes) at 24.
bool parsePreviousHead(std::string_view b, NoteHead& h) {
    if (b.size() < 32 || b.substr(0, 4) != kPreviousMagic || getLE(b, 24, 8) != check(b.substr(0, 24))) return false;
    h.word = uint32_t(getLE(b, 4, 4));
    h.blockLength = uint32_t(getLE(b, 8, 4));
    h.count = uint32_t(getLE(b, 12, 4));
    h.entriesAt = 32;
    return true;
}

}  // namespace

uint64_t halfCheck(std::string_view bytes, uint32_t word, int32_t block, bool isNew) {
    const uint64_t seed = (uint64_t{word} << 32 | uint32_t(block)) ^ (isNew ? 0x9E3779B97F4A7C15u : 0u);
    return XXH3_64bits_withSeed(bytes.data(), bytes.size(), seed);
}

std::string headBytes(const NoteHead& h) {
    std::string b(kHeadBytes, '\0');
    std::memcpy(b.data(), kMagic.data(), 4);
    putAt(b, 4, h.word, 4);
    putAt(b, 8, h.blockLength, 4);
    putAt(b, 12, h.count, 4);
    putAt(b, 16, h.entriesAt, 8);
    putAt(b, 24, h.tornBytes, 4);
    putAt(b, 32, h.tornAt, 8);
    putAt(b, 40, h.tornPrint, 8);
    putAt(b, kHeadCheckAt, check(std::string_view(b).substr(0, kHeadCheckAt)), 8);
    return b + b;
}

bool readHead(File& note, NoteHead& head, bool& previous, std::string& raw) {
    raw.assign(kHeads, '\0');
    std::size_t got = 0;
    if (!note.readAt(0, std::span<char>(raw), got).ok()) return false;
    raw.resize(got);
    previous = false;
    const std::string_view b(raw);
    if (parseHead(b, head) || (b.size() >= kHeads && parseHead(b.substr(kHeadBytes), head))) return true;
    previous = parsePreviousHead(b, head);
    return previous;
}

std::string tornBytes(const TornChains& chains) {
    std::string b;
    shift_note::putLE(b, chains.size(), 4);
    for (const std::vector<int32_t>& c : chains) {
        shift_note::putLE(b, c.size(), 4);
        for (int32_t block : c) shift_note::putLE(b, uint32_t(block), 4);
    }
    return b;
}

bool tornChains(std::string_view b, TornChains& chains) {
    chains.clear();
    if (b.size() < 4) return false;
    const uint64_t count = getLE(b, 0, 4);
    std::size_t at = 4;
    for (uint64_t i = 0; i < count; ++i) {
        if (at + 4 > b.size()) return false;
        const uint64_t n = getLE(b, at, 4);
        at += 4;
        if (n == 0 || n > uint64_t(kMostBlocks) || n * 4 > b.size() - at) return false;
        std::vector<int32_t>& c = chains.emplace_back();
        for (uint64_t k = 0; k < n; ++k, at += 4) c.push_back(int32_t(getLE(b, at, 4)));
    }
    return at == b.size();
}

bool readTorn(File& note, const NoteHead& head, TornChains& chains) {
    chains.clear();
    if (head.tornBytes == 0) return true;
    if (head.tornBytes > kLongestTorn) return false;
    int64_t size = 0;
    if (!note.size(size).ok() || head.tornAt > uint64_t(size) || uint64_t(size) - head.tornAt < head.tornBytes)
        return false;
    std::string b(std::size_t(std::min<uint64_t>(2 * uint64_t(head.tornBytes), uint64_t(size) - head.tornAt)), '\0');
    if (!readWhole(note, int64_t(head.tornAt), b)) return false;
    // The first copy that is whole.
    for (std::size_t at = 0; at + head.tornBytes <= b.size(); at += head.tornBytes) {
        const std::string_view copy = std::string_view(b).substr(at, head.tornBytes);
        if (check(copy) == head.tornPrint && tornChains(copy, chains)) return true;
    }
    chains.clear();
    return false;
}

uint64_t freeAt(const NoteHead& live, uint64_t bytes) {
    struct Part {
        uint64_t at, end;
    };
    Part parts[2] = {{0, 0}, {0, 0}};
    if (live.count > 0)
        parts[0] = {live.entriesAt, live.entriesAt + Entries{live.count, live.blockLength}.bytes()};
    if (live.tornBytes > 0) parts[1] = {live.tornAt, live.tornAt + 2 * uint64_t(live.tornBytes)};
    const auto clear = [&](uint64_t at) {
        return std::none_of(std::begin(parts), std::end(parts),
                            [&](const Part& p) { return p.end > p.at && at < p.end && p.at < at + bytes; });
    };
    if (clear(kHeads)) return kHeads;
    return std::max({uint64_t{kHeads}, parts[0].end, parts[1].end});
}

Status writeTorn(File& note, const NoteHead& live, NoteHead& head, const TornChains& chains) {
    head.tornBytes = 0;
    head.tornAt = 0;
    head.tornPrint = 0;
    if (chains.empty()) return Status::Ok();
    const std::string b = tornBytes(chains);
    const uint64_t at = freeAt(live, 2 * b.size());
    if (Status s = note.writeAt(int64_t(at), b + b); !s.ok()) return s;
    head.tornBytes = uint32_t(b.size());
    head.tornAt = at;
    head.tornPrint = check(b);
    return Status::Ok();
}

Status keepTornOnly(File& file, const NoteHead& live, const TornChains& chains, bool changed) {
    File* note = nullptr;
    std::unique_ptr<File> own;
    Status s = noteFile(file, note, own);
    NoteHead head = live;
    head.count = 0;
    head.entriesAt = 0;
    if (s.ok() && changed) s = writeTorn(*note, live, head, chains);
    if (s.ok()) s = note->writeAt(0, headBytes(head));
    if (own) (void)own->close();
    return s;
}

bool dropWrittenAnew(TornChains& chains, const std::vector<int32_t>& written) {
    const auto before = chains.size();
    std::erase_if(chains, [&](const std::vector<int32_t>& c) {
        return std::any_of(c.begin(), c.end(),
                           [&](int32_t b) { return std::binary_search(written.begin(), written.end(), b); });
    });
    return chains.size() != before;
}

Status storeWord(File& file, uint32_t word) {
    char bytes[4];
    put32(bytes, word);
    return file.writeAt(kNoteWordAt, std::string_view(bytes, 4));
}

// The side file's note file, kept open beside it from one rewrite to the
// next. Where the place beside the side file is taken by another
// companion, one of its own for this rewrite.
Status noteFile(File& file, File*& note, std::unique_ptr<File>& own) {
    std::unique_ptr<File>& kept = file.companion();
    Status s = Status::Ok();
    // A kept note whose name went (an empty one another writer took away
    // as a dead writer's) would note nothing for the next user: made anew.
    int64_t links = 0;
    if (kept && isNoteOf(*kept, file) && (!kept->links(links).ok() || links != 1)) {
        (void)kept->close();
        kept.reset();
    }
    if (kept && !isNoteOf(*kept, file)) {
        s = openNote(file, own);
        note = own.get();
    } else {
        if (!kept && (s = openNote(file, kept)).ok()) file.setCompanionClose(letGoOfNote);
        note = kept.get();
    }
    if (!s.ok() && !s.described)
        return Status::Error(s.code, file.path() + std::string(kNoteSuffix) +
                                         ": the note of a chain rewrite cannot go there (" + s.detail + ")");
    return s;
}

// Said in one place: the fuzz build knows no charset but UTF-8.
Status noteRefused(File& file) {
    // The note by the name it stands at, either of the two.
    std::string name = derivedPath(file.path(), kNoteSuffix);
    std::unique_ptr<File> note;
    if (file.openCompanion(kNoteSuffix, false, note).ok()) name = note->path();
    if (note) (void)note->close();
    return Status::Described(err::kInputPastEnd,
                         "Die Folgedatei " + file.path() + " kann nicht geschrieben werden: die Notiz " + name +
                             " einer abgebrochenen Änderung ist beschädigt oder fehlt. Eine Folgekette darin "
                             "ist vielleicht unvollständig; sie wird beim Lesen gemeldet (F005).");
}

}  // namespace note_bytes

using namespace note_bytes;

bool headerNotesRewrite(std::string_view header) {
    return int64_t(header.size()) > kNoteWordAt && header[std::size_t(kNoteWordAt)] == kNoteFlag;
}

uint32_t noteWordOf(std::string_view header) {
    return int64_t(header.size()) >= kNoteWordAt + 4 ? uint32_t(shift_note::getLE(header, std::size_t(kNoteWordAt), 4))
                                                     : 0;
}

std::span<char> RewriteNote::room(std::size_t count, int blockLength) {
    blockLength_ = blockLength;
    count_ = count;
    const Entries e{count, std::size_t(blockLength)};
    oldAt_ = kHeads + e.oldAt();
    // A kept buffer of this size is not filled again: the reads fill it.
    buffer_.resize(kHeads + e.newNumbersAt());
    return std::span<char>(buffer_.data() + oldAt_, count * std::size_t(blockLength));
}

Status RewriteNote::write(std::span<const int32_t> blocks, std::string_view after, bool wordStands) {
    const std::size_t L = std::size_t(blockLength_);
    const Entries e{count_, L};
    buffer_.resize(kHeads + e.newAt());
    buffer_.append(after.substr(0, count_ * L));
    File* note = nullptr;
    std::unique_ptr<File> own;
    Status s = noteFile(file_, note, own);
    // Closed on every way out.
    struct Closer {
        std::unique_ptr<File>& own;
        ~Closer() {
            if (own) (void)own->close();
        }
    } closer{own};
    if (!s.ok()) return s;
    wordStood_ = wordStands;
    live_ = NoteHead{};
    torn_.clear();
    if (wordStands) {
        // Torn chains are kept: the note goes beside their record, under the
        // word that names it.
        bool previous = false;
        std::string raw;
        if (!readHead(*note, live_, previous, raw) || previous || !readTorn(*note, live_, torn_))
            return noteRefused(file_);
        word_ = live_.word;
    } else {
        word_ = drawWord(this);
    }
    char* base = buffer_.data() + kHeads;
    for (std::size_t i = 0; i < count_; ++i) {
        put32(base + e.oldNumbersAt() + i * kNumber, uint32_t(blocks[i]));
        put32(base + e.newNumbersAt() + i * kNumber, uint32_t(blocks[i]));
        const std::string_view was(base + e.oldAt() + i * L, L), will(base + e.newAt() + i * L, L);
        put64(base + e.checksAt() + 2 * i * kCheck, halfCheck(was, word_, blocks[i], false));
        put64(base + e.checksAt() + (2 * i + 1) * kCheck, halfCheck(will, word_, blocks[i], true));
    }
    NoteHead head = live_;
    head.word = word_;
    head.blockLength = uint32_t(L);
    head.count = uint32_t(count_);
    if (!wordStands) {
        // The note before its word: a writer killed before the word leaves
        // a note that counts for nothing.
        head.entriesAt = kHeads;
        const std::string heads = headBytes(head);
        std::memcpy(buffer_.data(), heads.data(), kHeads);
        s = note->writeAt(0, buffer_);
    } else {
        head.entriesAt = freeAt(live_, e.bytes());
        s = note->writeAt(int64_t(head.entriesAt), std::string_view(buffer_).substr(kHeads));
        if (s.ok()) s = note->writeAt(0, headBytes(head));
    }
    if (s.ok()) live_ = head;
    return s;
}

Status RewriteNote::mark() { return wordStood_ ? Status::Ok() : storeWord(file_, word_); }

Status RewriteNote::clear(bool done) {
    if (!wordStood_) return storeWord(file_, 0);
    TornChains left = torn_;
    bool dropped = false;
    if (done) {
        std::vector<int32_t> written(count_);
        const char* numbers = buffer_.data() + kHeads + Entries{count_, std::size_t(blockLength_)}.oldNumbersAt();
        for (std::size_t i = 0; i < count_; ++i) std::memcpy(&written[i], numbers + i * kNumber, kNumber);
        std::sort(written.begin(), written.end());
        dropped = dropWrittenAnew(left, written);
    }
    if (left.empty()) return storeWord(file_, 0);
    return keepTornOnly(file_, live_, left, dropped);
}

}  // namespace bau::chain
