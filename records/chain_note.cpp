// The note of a chain rewrite in place: written by the writer, read back,
// checked and undone by the next user (rules in chain_note.h).

#include "records/chain_note.h"

#include "platform/fs/temporary_names.h"
#include "records/chain_lock.h"
#include "records/shift_note_bytes.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>

namespace bau::chain {

namespace {

using shift_note::fingerprint;
using shift_note::getLE;
using shift_note::readWhole;

// The note file: a head, then per block its number and a fingerprint of its
// new bytes, then the old bytes of every block in that order.
constexpr std::string_view kMagic = "BKN1";
constexpr std::size_t kHead = 20;   // magic, word, L, blocks, writes
constexpr std::size_t kEntry = 12;  // block, print of the new bytes
// A chain has at most an Integer's count of chunks.
constexpr int64_t kMostBlocks = 32767;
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
        std::string header(std::size_t(kNoteWordAt) + 4, '\0');
        std::size_t got = 0;
        const bool over = self.readAt(0, std::span<char>(header), got).ok() && !headerNotesRewrite(header);
        // A file that cannot remove its own name (a test's twin) goes by
        // name after its close.
        byName = over && note->removeOwnName().code == err::kIllegalCall;
    }
    const std::string name = note->path();
    (void)note->close();
    note.reset();
    if (byName) (void)fileSystem().remove(name);
}

// Opens the note file beside `file` and holds its byte in use; refused
// while another opener removes its name, and taken again when the name
// went meanwhile.
Status openNote(File& file, std::unique_ptr<File>& note) {
    Status s = Status::Ok();
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (!(s = file.openCompanion(kNoteSuffix, true, note)).ok()) return s;
        bool held = false;
        if ((s = note->tryLock(kNoteInUse, 1, LockKind::shared, held)).ok() && held &&
            (s = note->checkOwnName()).ok())
            return s;
        if (s.ok()) s = Status::Error(err::kPermissionDenied, errorText(err::kPermissionDenied));
        (void)note->close();
        note.reset();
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

Status RewriteNote::write(std::span<const int32_t> blocks, std::string_view after, int writes) {
    const std::size_t L = std::size_t(blockLength_);
    word_ = drawWord(this);
    char* at = buffer_.data();
    std::memcpy(at, kMagic.data(), 4);
    put32(at + 4, word_);
    put32(at + 8, uint32_t(blockLength_));
    put32(at + 12, uint32_t(blocks.size()));
    put32(at + 16, uint32_t(writes));
    at += kHead;
    for (std::size_t i = 0; i < blocks.size(); ++i, at += kEntry) {
        put32(at, uint32_t(blocks[i]));
        put64(at + 4, fingerprint(after.substr(i * L, L)));
    }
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

bool FoundNote::load(File& file, uint32_t word, int blockLength) {
    clear();
    order_.clear();
    blockLength_ = blockLength;
    const std::size_t L = std::size_t(blockLength);
    std::unique_ptr<File> note;
    OpenMode mode{Access::read};
    mode.noFollow = true;
    mode.guardedElsewhere = true;
    if (!fileSystem().open(derivedPath(file.path(), kNoteSuffix), mode, note).ok()) return false;
    std::string head(kHead, '\0');
    if (!readWhole(*note, 0, head) || std::string_view(head).substr(0, 4) != kMagic || getLE(head, 4, 4) != word ||
        getLE(head, 8, 4) != L)
        return false;
    const int64_t count = int64_t(getLE(head, 12, 4));
    const int64_t writes = int64_t(getLE(head, 16, 4));
    if (count < 1 || count > kMostBlocks) return false;
    std::string body(std::size_t(count) * (kEntry + L), '\0');
    if (!readWhole(*note, int64_t(kHead), body)) return false;
    (void)note->close();

    // Every block named holds its old bytes or its new ones, but for one
    // torn block at most per write.
    std::string now(L, '\0');
    int64_t torn = 0;
    const std::size_t bytesAt = std::size_t(count) * kEntry;
    for (std::size_t i = 0; i < std::size_t(count); ++i) {
        const std::size_t entry = i * kEntry;
        const int32_t block = int32_t(getLE(body, entry, 4));
        std::size_t got = 0;
        if (block < 2 || !file.readAt(int64_t(block - 1) * blockLength, std::span<char>(now), got).ok() ||
            got != L)
            return false;
        const bool whole = body.compare(bytesAt + i * L, L, now) == 0 || fingerprint(now) == getLE(body, entry + 4, 8);
        if (!whole && ++torn > writes) return false;
        order_.push_back(block);
        blocks_.emplace_back(block, bytesAt + i * L);
    }
    old_ = std::move(body);
    std::sort(blocks_.begin(), blocks_.end());
    return true;
}

const char* FoundNote::before(int32_t block) const {
    const auto it = std::lower_bound(blocks_.begin(), blocks_.end(), std::make_pair(block, std::size_t{0}));
    return it != blocks_.end() && it->first == block ? old_.data() + it->second : nullptr;
}

Status FoundNote::undo(File& file) const {
    // Consecutive blocks go back in one write.
    const std::size_t L = std::size_t(blockLength_);
    const std::size_t bytesAt = order_.size() * kEntry;
    for (std::size_t i = 0; i < order_.size();) {
        std::size_t j = i + 1;
        while (j < order_.size() && order_[j] == order_[j - 1] + 1) ++j;
        Status s = file.writeAt(int64_t(order_[i] - 1) * blockLength_,
                                std::string_view(old_).substr(bytesAt + i * L, (j - i) * L));
        if (!s.ok()) return s;
        i = j;
    }
    return Status::Ok();
}

Status settleRewrite(File& file, std::string& header, int blockLength) {
    FoundNote note;
    if (note.load(file, noteWordOf(header), blockLength)) {
        Status s = note.undo(file);
        if (!s.ok()) return s;
    }
    Status s = storeWord(file, 0);
    if (s.ok()) header.replace(std::size_t(kNoteWordAt), 4, 4, '\0');
    return s;
}

Status settlePendingRewrite(File& file, int blockLength) {
    if (!rewritesNoted(blockLength)) return Status::Ok();
    std::string header(std::size_t(kNoteWordAt) + 4, '\0');
    std::size_t got = 0;
    if (Status s = file.readAt(0, std::span<char>(header), got); !s.ok()) return s;
    if (got < header.size() || !headerNotesRewrite(header)) return Status::Ok();
    return settleRewrite(file, header, blockLength);
}

bool settleRewriteAtOnce(File& file, int blockLength) {
    bool acquired = false;
    if (!file.writable() || !file.tryLock(kChainShared, 2, LockKind::exclusive, acquired).ok() || !acquired)
        return false;
    const bool settled = settlePendingRewrite(file, blockLength).ok();
    (void)file.unlock(kChainShared, 2);
    return settled;
}

}  // namespace bau::chain
