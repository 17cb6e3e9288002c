// A chain rewrite's note as the next user finds it: read, checked entry by
// entry against the side file, and put right (rules in chain_note.h, the
// bytes in chain_note_bytes.h).
//
// Each entry's halves are checked on their own. A half that fails its check
// is not used; its block may still hold that half's version, which its
// check tells. The old version is chosen when every block can be given its
// old bytes (from the note, or already in the file), else the new one on the
// same terms, else the rewrite's chain is kept as torn. Putting a version in
// writes only checked bytes and never a block whose half failed, so the
// choice is the same for every user after a repair cut short.

#include "records/chain_note.h"

#include "platform/fs/note_makers.h"
#include "platform/fs/temporary_names.h"
#include "records/chain_lock.h"
#include "records/chain_note_bytes.h"
#include "records/shift_note_bytes.h"

#include <xxhash.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

namespace bau::chain {

using namespace note_bytes;

namespace {

using shift_note::getLE;
using shift_note::readWhole;

constexpr std::size_t kNowhere = std::numeric_limits<std::size_t>::max();
// The noted blocks are read from the side file in runs of at most this many bytes.
constexpr std::size_t kCheckBytes = std::size_t{1} << 20;

}  // namespace

// One half of an entry as read: its block and where its bytes lie in the
// body; `whole` when its check holds.
struct FoundNote::Half {
    int32_t block = 0;          // as the note has it, checked or not (0: cut off)
    std::size_t at = kNowhere;  // kNowhere: cut off
    uint64_t check = 0;
    bool checked = false;       // its check is there
    bool whole = false;
};

namespace {

using Half = FoundNote::Half;

// The halves of the entries as the body holds them (`present` of its bytes
// were in the file: the rest is missing, and its halves fail).
void readHalves(std::string_view body, std::size_t present, const NoteHead& h, bool isNew, std::vector<Half>& out) {
    const Entries e{h.count, h.blockLength};
    const std::size_t L = h.blockLength;
    out.assign(h.count, Half{});
    for (std::size_t i = 0; i < h.count; ++i) {
        Half& half = out[i];
        const std::size_t numberAt = (isNew ? e.newNumbersAt() : e.oldNumbersAt()) + i * kNumber;
        const std::size_t bytesAt = (isNew ? e.newAt() : e.oldAt()) + i * L;
        const std::size_t checkAt = e.checksAt() + (2 * i + (isNew ? 1 : 0)) * kCheck;
        if (numberAt + kNumber <= present) half.block = int32_t(getLE(body, numberAt, 4));
        if (bytesAt + L <= present) half.at = bytesAt;
        if (checkAt + kCheck <= present) half.check = getLE(body, checkAt, 8);
        half.checked = checkAt + kCheck <= present;
        half.whole = half.checked && half.block != 0 && half.at != kNowhere &&
                     halfCheck(body.substr(bytesAt, L), h.word, half.block, isNew) == half.check;
    }
}

// The previous build's body, checked whole: every half whole or none.
bool readPreviousHalves(std::string_view body, const NoteHead& h, std::vector<Half>& was, std::vector<Half>& will) {
    const std::size_t L = h.blockLength;
    was.assign(h.count, Half{});
    will.assign(h.count, Half{});
    for (std::size_t i = 0; i < h.count; ++i) {
        const int32_t block = int32_t(getLE(body, i * kNumber, 4));
        was[i] = Half{block, h.count * kNumber + i * L, 0, false, true};
        will[i] = Half{block, h.count * (kNumber + L) + i * L, 0, false, true};
    }
    return true;
}

}  // namespace

void FoundNote::clear() {
    head_ = NoteHead{};
    count_ = 0;
    blocks_.clear();
    order_.clear();
    at_.clear();
    newlyTorn_.clear();
    chains_.clear();
    tornBlocks_.clear();
    body_.clear();
    finished_ = false;
}

namespace {
// The note file beside `file` at the name `suffix` gives, for reading. A
// file there that is no note of the server's (another name of it, an owner
// who could not write the side file, rights wider than its file's:
// platform/fs/note_makers.h) is a user's.
bool openFound(File& file, const std::string& suffix, std::unique_ptr<File>& note) {
    OpenMode mode{Access::read};
    mode.noFollow = true;
    mode.guardedElsewhere = true;
    if (!fileSystem().open(derivedPath(file.path(), suffix), mode, note).ok()) return false;
    struct stat made {};
    if (note->status(made).ok() && noteBytesOf(made, *note, file) == NoteBytes::servers) return true;
    (void)note->close();
    note.reset();
    return false;
}
}  // namespace

bool FoundNote::load(File& file, uint32_t word, int blockLength) {
    // At its name, else at its second name (File::openCompanion): a file of
    // the server's at the first name that holds no note of this word (one
    // put there after a rewrite went under the second name) leaves the
    // second.
    for (const std::string& suffix : {std::string(kNoteSuffix), secondCompanionSuffix(kNoteSuffix)}) {
        clear();
        std::unique_ptr<File> note;
        if (!openFound(file, suffix, note)) continue;
        const bool loaded = loadFrom(file, *note, word, blockLength);
        (void)note->close();
        if (loaded) {
            foundAt_ = derivedPath(file.path(), suffix);
            return true;
        }
    }
    clear();
    return false;
}

bool FoundNote::loadFrom(File& file, File& note, uint32_t word, int blockLength) {
    int64_t noteBytes = 0;
    bool previous = false;
    std::string raw;
    NoteHead h;
    if (!note.size(noteBytes).ok() || !readHead(note, h, previous, raw) || h.word != word) return false;
    const int64_t L = h.blockLength;
    if ((blockLength != kNotesOwnLength && L != blockLength) || L < kNoteWordAt + 4 || L > kLongestBlock ||
        h.count > kMostBlocks || (previous && h.count < 1))
        return false;
    if (!readTorn(note, h, chains_)) return false;
    std::vector<Half> was, will;
    if (h.count > 0) {
        const uint64_t bytes = previous ? h.count * (kNumber + 2 * uint64_t(L)) : Entries{h.count, std::size_t(L)}.bytes();
        if (h.entriesAt < (previous ? 32 : kHeads) || h.entriesAt > uint64_t(noteBytes)) return false;
        // Only what the file holds is read: a part cut off counts as failed.
        const std::size_t present = std::size_t(std::min<uint64_t>(bytes, uint64_t(noteBytes) - h.entriesAt));
        body_.assign(present, '\0');
        if (!readWhole(note, int64_t(h.entriesAt), body_)) return false;
        if (previous) {
            if (present < bytes || getLE(raw, 16, 8) != XXH3_64bits(body_.data(), body_.size())) return false;
            readPreviousHalves(body_, h, was, will);
        } else {
            readHalves(body_, present, h, false, was);
            readHalves(body_, present, h, true, will);
        }
    }
    head_ = h;
    count_ = h.count;
    blockLength_ = int(L);
    if (count_ > 0 && !decide(file, was, will)) {
        clear();
        return false;
    }
    for (const std::vector<int32_t>& c : chains_) tornBlocks_.insert(tornBlocks_.end(), c.begin(), c.end());
    tornBlocks_.insert(tornBlocks_.end(), newlyTorn_.begin(), newlyTorn_.end());
    std::sort(tornBlocks_.begin(), tornBlocks_.end());
    return true;
}

bool FoundNote::decide(File& file, const std::vector<Half>& was, const std::vector<Half>& will) {
    const std::size_t L = std::size_t(blockLength_);
    int64_t fileBytes = 0;
    if (!file.size(fileBytes).ok()) return false;
    const auto inFile = [&](int32_t b) { return b >= 2 && int64_t(b) * int64_t(L) <= fileBytes; };
    // Each entry's block, from a whole half; two whole halves must agree,
    // and every block must lie in the file.
    std::vector<int32_t> block(count_, 0);
    for (std::size_t i = 0; i < count_; ++i) {
        if (was[i].whole && will[i].whole && was[i].block != will[i].block) return false;
        block[i] = was[i].whole ? was[i].block : will[i].whole ? will[i].block : 0;
        if (block[i] != 0 && !inFile(block[i])) return false;
    }
    // The blocks as the file holds them, consecutive ones in one read.
    std::string now(count_ * L, '\0');
    for (std::size_t i = 0; i < count_;) {
        std::size_t j = i + 1;
        while (j < count_ && block[i] != 0 && block[j] == block[j - 1] + 1 && (j - i + 1) * L <= kCheckBytes) ++j;
        if (block[i] != 0) {
            std::string run((j - i) * L, '\0');
            if (!readWhole(file, int64_t(block[i] - 1) * int64_t(L), run)) return false;
            std::memcpy(now.data() + i * L, run.data(), run.size());
        }
        i = j;
    }
    const std::string_view body(body_);
    std::string other(L, '\0');
    bool canOld = true, canNew = true;
    std::vector<int32_t> named;  // every block the note names, checked or not
    for (std::size_t i = 0; i < count_; ++i) {
        const std::string_view held = std::string_view(now).substr(i * L, L);
        // A block whose bytes are not all its old or new ones is not this
        // rewrite's: the note belongs to another file or rewrite.
        if (was[i].whole && will[i].whole && !shift_note::mixOf(held, body.substr(was[i].at, L), body.substr(will[i].at, L)))
            return false;
        // Whether the block holds the half's version: its bytes in the note
        // whole, or the file's bytes pass the half's check (which takes the
        // block's number too, where no whole half gave it).
        const auto holds = [&](const Half& h, bool isNew) {
            if (h.whole) return true;
            const int32_t b = block[i] != 0 ? block[i] : h.block;
            if (!h.checked || !inFile(b)) return false;
            std::string_view bytes = held;
            if (block[i] == 0) {
                if (!readWhole(file, int64_t(b - 1) * int64_t(L), other)) return false;
                bytes = other;
            }
            return halfCheck(bytes, head_.word, b, isNew) == h.check;
        };
        canOld = canOld && holds(was[i], false);
        canNew = canNew && holds(will[i], true);
        for (const int32_t b : {block[i], was[i].block, will[i].block})
            if (inFile(b)) named.push_back(b);
    }
    if (!canOld && !canNew) {
        // Kept as torn: every block it names, lest a chain of two versions
        // read as whole.
        std::sort(named.begin(), named.end());
        named.erase(std::unique(named.begin(), named.end()), named.end());
        newlyTorn_ = std::move(named);
        return !newlyTorn_.empty();
    }
    finished_ = !canOld;
    const std::vector<Half>& version = canOld ? was : will;
    for (std::size_t i = 0; i < count_; ++i) {
        const std::size_t at = version[i].whole ? version[i].at : kNowhere;
        // A block the version's check found in the file needs nothing.
        const int32_t b = block[i] != 0 ? block[i] : version[i].block;
        order_.push_back(b);
        at_.push_back(at);
        blocks_.emplace_back(b, at);
    }
    std::sort(blocks_.begin(), blocks_.end());
    return true;
}

const char* FoundNote::bytesOf(int32_t block) const {
    const auto it = std::lower_bound(blocks_.begin(), blocks_.end(), std::make_pair(block, std::size_t{0}));
    return it != blocks_.end() && it->first == block && it->second != kNowhere ? body_.data() + it->second : nullptr;
}

Status FoundNote::putRight(File& file, bool& wordMayGo) {
    const std::size_t L = std::size_t(blockLength_);
    // The version's checked bytes, consecutive blocks in one write.
    for (std::size_t i = 0; i < order_.size();) {
        std::size_t j = i + 1;
        if (at_[i] == kNowhere) {
            i = j;
            continue;
        }
        while (j < order_.size() && order_[j] == order_[j - 1] + 1 && at_[j] == at_[j - 1] + L) ++j;
        if (Status s = file.writeAt(int64_t(order_[i] - 1) * int64_t(L), std::string_view(body_).substr(at_[i], (j - i) * L));
            !s.ok())
            return s;
        i = j;
    }
    TornChains chains = chains_;
    bool changed = false;
    if (!newlyTorn_.empty()) {
        chains.push_back(newlyTorn_);
        changed = true;
    } else if (finished_) {
        // A torn chain whose blocks the finished rewrite wrote is whole.
        std::vector<int32_t> written = order_;
        std::sort(written.begin(), written.end());
        changed = dropWrittenAnew(chains, written);
    }
    wordMayGo = chains.empty();
    if (wordMayGo || (count_ == 0 && !changed)) return Status::Ok();
    // The torn chains stay under the word: the head without the rewrite.
    return keepTornOnly(file, head_, chains, changed);
}

namespace {
// A note put right at the second name, while the first holds a file of the
// server's that the next writer takes for his: the note's name goes now
// where no other opener keeps it (their byte in use), as a close would
// take it, for no writer comes back to it.
void dropSecondNote(File& file) {
    std::unique_ptr<File> stale;
    bool usersFile = false;
    std::unique_ptr<File> first;
    bool firstUsers = false;
    if (!file.openCompanionAt(kNoteSuffix, false, first, firstUsers).ok()) return;
    (void)first->close();
    if (!file.openCompanionAt(secondCompanionSuffix(kNoteSuffix), false, stale, usersFile).ok()) return;
    bool alone = false;
    bool byName = false;
    if (stale->tryLock(kChainShared, 1, LockKind::exclusive, alone).ok() && alone)
        byName = stale->removeOwnName().code == err::kIllegalCall;
    const std::string name = stale->path();
    (void)stale->close();
    if (byName) (void)fileSystem().remove(name);
}
}  // namespace

Status settleRewrite(File& file, std::string& header, int blockLength, IfUnusable ifUnusable) {
    FoundNote note;
    if (!note.load(file, noteWordOf(header), blockLength)) {
        if (ifUnusable == IfUnusable::keep) return Status::Ok();
        // A note this user may not open, or a link in its place, is no
        // damaged note: the refusal says what stands there and who can act.
        std::unique_ptr<File> look;
        // The word asks for it: one whose owner may write the file no more
        // is told of as well.
        const Status there = file.openCompanion(kNoteSuffix, false, look, true);
        if (look) (void)look->close();
        return there.described ? there : noteRefused(file);
    }
    bool wordMayGo = false;
    if (Status s = note.putRight(file, wordMayGo); !s.ok() || !wordMayGo) return s;
    Status s = storeWord(file, 0);
    if (s.ok()) header.replace(std::size_t(kNoteWordAt), 4, 4, '\0');
    if (s.ok() && note.foundAt() != derivedPath(file.path(), kNoteSuffix)) dropSecondNote(file);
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

void settleRewriteAtOnce(File& file, int blockLength) {
    bool acquired = false;
    if (!file.writable() || !file.tryLock(kChainShared, 2, LockKind::exclusive, acquired).ok() || !acquired) return;
    (void)settlePendingRewrite(file, blockLength, IfUnusable::keep);
    (void)file.unlock(kChainShared, 2);
}

}  // namespace bau::chain
