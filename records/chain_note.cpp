// The note of a chain rewrite in place: written by the writer, read back,
// checked and undone by the next user (rules in chain_note.h).
//
// The note file, little-endian:
// - head (32 bytes): "BKN3", the word, L, the count of blocks, an xxHash
//   (XXH3, 64 bits) of the body, and one of the head's first 24 bytes;
// - body: the blocks' numbers (4 bytes each) in the order the runs
//   overwrite them, then their old bytes, then their new bytes, in that
//   order too.
// The file is kept from one rewrite to the next and written over from its
// start: bytes past the note's end are an earlier one's and count for
// nothing. The new bytes are what tells the note's blocks: every byte of a
// noted block is its old byte or its new one, however many writes of
// either were cut short over it, wherever (a kill stops a write at a page
// boundary, a full disk or a size limit anywhere).

#include "records/chain_note.h"

#include "platform/fs/share_modes.h"
#include "platform/fs/temporary_names.h"
#include "records/chain_lock.h"
#include "records/shift_note_bytes.h"

#include <xxhash.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace bau::chain {

namespace {

using shift_note::getLE;
using shift_note::readWhole;

constexpr std::string_view kMagic = "BKN3";
constexpr std::size_t kHead = 32;
constexpr std::size_t kHeadPrinted = 24;  // the head's bytes its own print covers
constexpr std::size_t kBodyPrintAt = 16;
constexpr std::size_t kEntry = 4;
// A chain has at most an Integer's count of chunks, a block at most an
// Integer's length.
constexpr int64_t kMostBlocks = 32767;
constexpr int64_t kLongestBlock = 32767;
// The fit test reads the noted blocks in runs of at most this many bytes.
constexpr std::size_t kCheckBytes = std::size_t{1} << 20;

uint64_t print(const char* bytes, std::size_t n) { return XXH3_64bits(bytes, n); }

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

Status storeWord(File& file, uint32_t word) {
    char bytes[4];
    put32(bytes, word);
    return file.writeAt(kNoteWordAt, std::string_view(bytes, 4));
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
    return name == derivedPath(file.path(), kNoteSuffix);
}

// The side file's note file, kept open beside it from one rewrite to the
// next. Where the place beside the side file is taken by another
// companion, one of its own for this rewrite.
Status noteFile(File& file, File*& note, std::unique_ptr<File>& own) {
    std::unique_ptr<File>& kept = file.companion();
    Status s = Status::Ok();
    if (kept && !isNoteOf(*kept, file)) {
        s = openNote(file, own);
        note = own.get();
    } else {
        if (!kept && (s = openNote(file, kept)).ok()) file.setCompanionClose(letGoOfNote);
        note = kept.get();
    }
    if (!s.ok())
        return Status::Error(s.code, file.path() + std::string(kNoteSuffix) +
                                         ": the note of a chain rewrite cannot go there (" + s.detail + ")");
    return s;
}

}  // namespace

bool headerNotesRewrite(std::string_view header) {
    return int64_t(header.size()) > kNoteWordAt && header[std::size_t(kNoteWordAt)] == kNoteFlag;
}

uint32_t noteWordOf(std::string_view header) {
    return int64_t(header.size()) >= kNoteWordAt + 4 ? uint32_t(getLE(header, std::size_t(kNoteWordAt), 4)) : 0;
}

std::span<char> RewriteNote::room(std::size_t count, int blockLength) {
    blockLength_ = blockLength;
    oldAt_ = kHead + count * kEntry;
    // A kept buffer of this size is not filled again: the reads fill it.
    buffer_.resize(oldAt_ + count * std::size_t(blockLength));
    return std::span<char>(buffer_.data() + oldAt_, count * std::size_t(blockLength));
}

Status RewriteNote::write(std::span<const int32_t> blocks, std::string_view after) {
    word_ = drawWord(this);
    const std::size_t newAt = oldAt_ + blocks.size() * std::size_t(blockLength_);
    buffer_.resize(newAt);
    buffer_.append(after.substr(0, blocks.size() * std::size_t(blockLength_)));
    char* at = buffer_.data() + kHead;
    for (std::size_t i = 0; i < blocks.size(); ++i, at += kEntry) put32(at, uint32_t(blocks[i]));
    char* head = buffer_.data();
    std::memcpy(head, kMagic.data(), 4);
    put32(head + 4, word_);
    put32(head + 8, uint32_t(blockLength_));
    put32(head + 12, uint32_t(blocks.size()));
    put64(head + kBodyPrintAt, print(buffer_.data() + kHead, buffer_.size() - kHead));
    put64(head + kHeadPrinted, print(head, kHeadPrinted));
    // The note before its word: a writer killed before the word leaves a
    // note that counts for nothing.
    File* note = nullptr;
    std::unique_ptr<File> own;
    Status s = noteFile(file_, note, own);
    if (s.ok()) s = note->writeAt(0, buffer_);
    if (own) (void)own->close();
    return s;
}

Status RewriteNote::mark() { return storeWord(file_, word_); }

Status RewriteNote::clear() { return storeWord(file_, 0); }

namespace {

// Whether every noted block lies in `file` and every byte of it is its old
// byte or its new one (`body` as checked, `count` entries).
bool blocksFit(File& file, std::string_view body, std::size_t count, std::size_t L) {
    const std::size_t oldAt = count * kEntry;
    const std::size_t newAt = oldAt + count * L;
    int64_t fileBytes = 0;
    if (!file.size(fileBytes).ok()) return false;
    const auto blockAt = [&](std::size_t i) { return int64_t(int32_t(getLE(body, i * kEntry, 4))); };
    std::string now;
    for (std::size_t i = 0; i < count;) {
        // A run of consecutive blocks in one read.
        std::size_t j = i + 1;
        while (j < count && blockAt(j) == blockAt(j - 1) + 1 && (j - i + 1) * L <= kCheckBytes) ++j;
        const int64_t first = blockAt(i);
        const int64_t offset = (first - 1) * int64_t(L);
        const std::size_t bytes = (j - i) * L;
        if (first < 2 || offset + int64_t(bytes) > fileBytes) return false;
        now.resize(bytes);
        if (!readWhole(file, offset, now) ||
            !shift_note::mixOf(now, body.substr(oldAt + i * L, bytes), body.substr(newAt + i * L, bytes)))
            return false;
        i = j;
    }
    return true;
}

}  // namespace

void FoundNote::clear() {
    blocks_.clear();
    order_.clear();
    body_.clear();
}

bool FoundNote::load(File& file, uint32_t word, int blockLength) {
    clear();
    std::unique_ptr<File> note;
    OpenMode mode{Access::read};
    mode.noFollow = true;
    mode.guardedElsewhere = true;
    if (!fileSystem().open(derivedPath(file.path(), kNoteSuffix), mode, note).ok()) return false;
    // Closed on every way out.
    struct Closer {
        std::unique_ptr<File>& note;
        ~Closer() { (void)note->close(); }
    } closer{note};
    std::string head(kHead, '\0');
    int64_t noteBytes = 0;
    if (!note->size(noteBytes).ok() || !readWhole(*note, 0, head) || std::string_view(head).substr(0, 4) != kMagic ||
        getLE(head, kHeadPrinted, 8) != print(head.data(), kHeadPrinted) || getLE(head, 4, 4) != word)
        return false;
    const int64_t L = int64_t(getLE(head, 8, 4));
    const int64_t count = int64_t(getLE(head, 12, 4));
    if ((blockLength != kNotesOwnLength && L != blockLength) || L < kNoteWordAt + 4 || L > kLongestBlock ||
        count < 1 || count > kMostBlocks)
        return false;
    // Only what the file holds is read: a head that claims more is no note.
    const int64_t bodyBytes = count * (int64_t(kEntry) + 2 * L);
    if (int64_t(kHead) + bodyBytes > noteBytes) return false;
    std::string body(std::size_t(bodyBytes), '\0');
    if (!readWhole(*note, int64_t(kHead), body) || getLE(head, kBodyPrintAt, 8) != print(body.data(), body.size()) ||
        !blocksFit(file, body, std::size_t(count), std::size_t(L)))
        return false;

    const std::size_t bytesAt = std::size_t(count) * kEntry;
    order_.reserve(std::size_t(count));
    blocks_.reserve(std::size_t(count));
    for (std::size_t i = 0; i < std::size_t(count); ++i) {
        const int32_t block = int32_t(getLE(body, i * kEntry, 4));
        order_.push_back(block);
        blocks_.emplace_back(block, bytesAt + i * std::size_t(L));
    }
    std::sort(blocks_.begin(), blocks_.end());
    body_ = std::move(body);
    blockLength_ = int(L);
    return true;
}

const char* FoundNote::before(int32_t block) const {
    const auto it = std::lower_bound(blocks_.begin(), blocks_.end(), std::make_pair(block, std::size_t{0}));
    return it != blocks_.end() && it->first == block ? body_.data() + it->second : nullptr;
}

Status FoundNote::undo(File& file) const {
    // Consecutive blocks go back in one write.
    const std::size_t L = std::size_t(blockLength_);
    const std::size_t bytesAt = order_.size() * kEntry;
    for (std::size_t i = 0; i < order_.size();) {
        std::size_t j = i + 1;
        while (j < order_.size() && order_[j] == order_[j - 1] + 1) ++j;
        Status s = file.writeAt(int64_t(order_[i] - 1) * blockLength_,
                                std::string_view(body_).substr(bytesAt + i * L, (j - i) * L));
        if (!s.ok()) return s;
        i = j;
    }
    return Status::Ok();
}

Status settleRewrite(File& file, std::string& header, int blockLength, IfUnusable ifUnusable) {
    FoundNote note;
    if (note.load(file, noteWordOf(header), blockLength)) {
        Status s = note.undo(file);
        if (!s.ok()) return s;
    } else if (ifUnusable == IfUnusable::keep) {
        return Status::Ok();
    }
    Status s = storeWord(file, 0);
    if (s.ok()) header.replace(std::size_t(kNoteWordAt), 4, 4, '\0');
    return s;
}

Status settlePendingRewrite(File& file, int blockLength, IfUnusable ifUnusable) {
    if (blockLength != kNotesOwnLength && !rewritesNoted(blockLength)) return Status::Ok();
    std::string header(std::size_t(kNoteWordAt) + 4, '\0');
    std::size_t got = 0;
    if (Status s = file.readAt(0, std::span<char>(header), got); !s.ok()) return s;
    if (got < header.size() || !headerNotesRewrite(header)) return Status::Ok();
    return settleRewrite(file, header, blockLength, ifUnusable);
}

bool settleRewriteAtOnce(File& file, int blockLength) {
    bool acquired = false;
    if (!file.writable() || !file.tryLock(kChainShared, 2, LockKind::exclusive, acquired).ok() || !acquired)
        return false;
    std::string header(std::size_t(kNoteWordAt) + 4, '\0');
    std::size_t got = 0;
    const bool settled = settlePendingRewrite(file, blockLength, IfUnusable::keep).ok() &&
                         file.readAt(0, std::span<char>(header), got).ok() && got == header.size() &&
                         !headerNotesRewrite(header);
    (void)file.unlock(kChainShared, 2);
    return settled;
}

}  // namespace bau::chain
