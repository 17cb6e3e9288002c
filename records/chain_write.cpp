// Writing a chain (DB_Folgedaten mode 2). The blocks a chunk gets anew are
// numbered and written under the header lock, and the count raised over them
// only when they are written whole; then the blocks the chain already had
// are overwritten in place, under a note of their old bytes
// (records/chain_note.h), so that a writer killed at any moment leaves the
// old chain for every later reader and for the next user to put back. So
// the old head reads the old chain until the note is cleared, and the count
// never claims a block nobody wrote. Each run of consecutive block numbers
// goes to the file in one call.

#include "platform/fs/file_system.h"
#include "platform/fs/share_modes.h"
#include "platform/utility/number_images.h"
#include "records/chain_buffers.h"
#include "records/chain_lock.h"
#include "records/chain_note.h"
#include "records/chain_steps.h"
#include "records/record_window.h"
#include "records/side_files.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>
#include <span>

namespace bau::chain {

namespace {

namespace F = layout::Folgesatz;

// How long a writer waits for another writer's header lock before it asks
// the user: the lock is held while the new blocks and the count are written.
constexpr std::chrono::milliseconds kNumberingWait{2000};
// A run of consecutive blocks goes to the file in pieces of at most this size.
constexpr std::size_t kRunBytes = std::size_t{1} << 20;

// The header lock of the side file: bytes 1 .. L, released on every way out.
class HeaderLock {
public:
    explicit HeaderLock(const Call& call) : call_(call) {}
    HeaderLock(const HeaderLock&) = delete;
    HeaderLock& operator=(const HeaderLock&) = delete;
    ~HeaderLock() { release(); }

    Status take() {
        File* file = channelFile(call_.kanal);
        if (!file) return Status::Error(err::kBadFileNumber, errorText(err::kBadFileNumber));
        Status s = file->lock(0, call_.blockLength, LockKind::exclusive, kNumberingWait);
        if (s.ok()) held_ = file;
        return s;
    }

    // Nobody is asked here: a lock left behind would stop every other
    // writer of the side file.
    void release() {
        releaseLock(call_.kanal, held_, 0, call_.blockLength);
        held_ = nullptr;
    }

private:
    const Call& call_;
    File* held_ = nullptr;
};

// Block 1 and the rest of the header area never take a chunk. A dead
// channel has no header area; its writes fail on their own.
int32_t firstDataBlock(const Call& call) {
    int16_t first = 0;
    if (channelFile(call.kanal) != nullptr) DB_KanalInfo(call.kanal.nr, nullptr, nullptr, nullptr, &first);
    return std::max<int32_t>(first, 2);
}

// Puts right the rewrite whose note the header names (the caller holds a
// writer's turn).
Status settleFound(const Call& call, std::string& header) {
    File* file = channelFile(call.kanal);
    if (file == nullptr) return Status::Error(err::kBadFileNumber, errorText(err::kBadFileNumber));
    return settleRewrite(*file, header, call.blockLength);
}

// The count under the header lock, raised block by block as numbers are
// taken and written back by `store`. Every way out releases the lock.
class Numbering {
public:
    Numbering(const Call& call, ChainBuffers& buffers) : call_(call), buffers_(buffers), lock_(call) {}

    // Takes the lock and reads the count. False when the user gave up.
    bool begin(int32_t firstBlock) {
        const Asker ask = dialogAsker(kOhneIgnorieren);
        if (runTrapped([&] { return lock_.take(); }, ask).result != TrapResult::Done) return false;
        std::string& header = buffers_.header;
        if (runTrapped([&] { return readBytes(call_.kanal, 1, std::size_t(call_.blockLength), header); }, ask)
                .result != TrapResult::Done)
            return false;
        header.resize(std::size_t(call_.blockLength), '\0');
        // A rewrite a killed writer left is put right before anything else
        // is written: the note of this writer's own rewrite takes its place.
        if (rewritesNoted(call_.blockLength) && headerNotesRewrite(header) &&
            runTrapped([&] { return settleFound(call_, header); }, ask).result != TrapResult::Done)
            return false;
        // A count below the header area (a damaged or foreign header) would
        // let the chain overwrite it.
        count_ = std::max(util::CVL(header), firstBlock - 1);
        // Blocks are never given back and the count is raised only after a
        // block is written, so blocks past the count are left by a writer
        // that failed or a damaged count: new blocks go past the file's end
        // as well, never over a stored chain.
        int64_t bytes = 0;
        if (File* file = channelFile(call_.kanal); file && file->size(bytes).ok()) {
            const int64_t inFile = (bytes + call_.blockLength - 1) / call_.blockLength;
            count_ = int32_t(std::min<int64_t>(std::max<int64_t>(count_, inFile), std::numeric_limits<int32_t>::max()));
        }
        return true;
    }

    // The next free block; 0 when the numbers are used up (the user is told).
    int32_t take() {
        if (count_ == std::numeric_limits<int32_t>::max()) {
            (void)dialogAsker(kNurAbbrechen)(Status::Error(err::kOverflow, errorText(err::kOverflow)));
            return 0;
        }
        return ++count_;
    }

    // Writes the count back. False when the user gave up.
    bool store(int32_t& Anz) {
        std::string& header = buffers_.header;
        header.replace(0, 4, util::MKL(count_));
        if (runTrapped([&] { return writeBytes(call_.kanal, 1, header); }, dialogAsker(kOhneIgnorieren)).result !=
            TrapResult::Done)
            return false;
        Anz = count_;
        return true;
    }

private:
    const Call& call_;
    ChainBuffers& buffers_;
    HeaderLock lock_;
    int32_t count_ = 0;
};

// Block i of the chain into `to` (L bytes).
void buildBlock(const Call& call, const ChunkSource& Daten, const std::vector<int32_t>& Bloecke,
                int16_t n, std::size_t i, char* to) {
    const int32_t before = i == 1 ? int32_t{n} : Bloecke[i - 1];
    const int16_t place = int16_t(i);
    std::memcpy(to + F::vorher.pos - 1, &before, sizeof before);
    std::memcpy(to + F::naechster.pos - 1, &Bloecke[i + 1], sizeof(int32_t));
    std::memcpy(to + F::lfdNr.pos - 1, &place, sizeof place);
    to[F::Folgeart.pos - 1] = call.kind;
    std::memcpy(to + F::keyPos() - 1, call.key.data(), call.key.size());
    std::memcpy(to + F::chunkPos(int(call.key.size())) - 1, Daten.at(i), std::size_t(call.chunkLength));
}

// Blocks i .. j - 1 of the chain into the run buffer.
const std::string& buildRun(const Call& call, const ChunkSource& Daten,
                            const std::vector<int32_t>& Bloecke, int16_t n, std::size_t i, std::size_t j,
                            std::string& run) {
    const std::size_t L = std::size_t(call.blockLength);
    run.resize((j - i) * L);
    for (std::size_t k = i; k < j; ++k) buildBlock(call, Daten, Bloecke, n, k, run.data() + (k - i) * L);
    return run;
}

// The chunks of one write: new blocks or blocks the chain had, as the list
// came from the caller.
class Runs {
public:
    Runs(const Call& call, const ChainBuffers& buffers, int32_t firstBlock, const std::vector<int32_t>& Bloecke,
         int16_t n, bool fresh)
        : given_(buffers.blocks), bloecke_(Bloecke), firstBlock_(firstBlock), n_(std::size_t(n)), fresh_(fresh),
          perRun_(std::max<std::size_t>(1, kRunBytes / std::size_t(call.blockLength))) {}

    bool picks(std::size_t i) const { return (given_[i] < firstBlock_) == fresh_; }

    // The first picked chunk from i on (n + 1 when none).
    std::size_t next(std::size_t i) const {
        while (i <= n_ && !picks(i)) ++i;
        return i;
    }
    // The end of the run that starts at picked chunk i: chunks i .. end - 1
    // lie in consecutive blocks.
    std::size_t end(std::size_t i) const {
        std::size_t j = i + 1;
        while (j <= n_ && j - i < perRun_ && picks(j) && bloecke_[j] == bloecke_[j - 1] + 1) ++j;
        return j;
    }

private:
    const std::vector<int32_t>& given_;
    const std::vector<int32_t>& bloecke_;
    int32_t firstBlock_;
    std::size_t n_;
    bool fresh_;
    std::size_t perRun_;
};

// Numbers the chunks that have no block of their own, writes them and then
// the raised count, all under the header lock. False when the user gave a
// step up; the block list and the count are then as they came, and blocks
// written past the count belong to nobody.
bool appendNewBlocks(const Call& call, ChainBuffers& buffers, int32_t firstBlock, int32_t& Anz,
                     const ChunkSource& Daten, std::vector<int32_t>& Bloecke, int16_t n) {
    Numbering numbering(call, buffers);
    if (!numbering.begin(firstBlock)) return false;
    const Runs runs(call, buffers, firstBlock, Bloecke, n, true);
    for (std::size_t i = runs.next(1); i <= std::size_t(n); i = runs.next(i + 1))
        if ((Bloecke[i] = numbering.take()) == 0) return false;

    const Asker ask = dialogAsker(kOhneIgnorieren);
    for (std::size_t i = runs.next(1); i <= std::size_t(n); i = runs.next(i)) {
        const std::size_t j = runs.end(i);
        const std::string& run = buildRun(call, Daten, Bloecke, n, i, j, buffers.run);
        if (runTrapped([&] { return writeBytes(call.kanal, blockPosition(Bloecke[i], call.blockLength), run); }, ask)
                .result != TrapResult::Done)
            return false;
        i = j;
    }
    return numbering.store(Anz);
}

// Puts back what the in-place runs before chunk `upTo` (and its own run)
// held: a rewrite given up half-way leaves the old chain. False when the
// file refused some of it (the note then stays for the next user).
bool restoreInPlace(const Call& call, std::string_view before, const Runs& runs, const std::vector<int32_t>& Bloecke,
                    std::size_t upTo) {
    std::size_t offset = 0;
    bool whole = true;
    for (std::size_t i = runs.next(1); i <= upTo; i = runs.next(i)) {
        const std::size_t j = runs.end(i);
        const std::size_t bytes = (j - i) * std::size_t(call.blockLength);
        whole = writeBytes(call.kanal, blockPosition(Bloecke[i], call.blockLength),
                           before.substr(offset, bytes))
                    .ok() &&
                whole;
        offset += bytes;
        i = j;
    }
    return whole;
}

// An exclusive hold of a range of the side file while a rewrite reads and
// writes it, so that its steps take no short locks of their own. Where
// another user holds a lock in it, the steps go with their short locks. Let
// go before any dialog.
class RunHold {
public:
    RunHold(const Kanal& kanal, File* file, int64_t offset, int64_t length)
        : kanal_(kanal), offset_(offset), length_(length) {
        bool acquired = false;
        if (file != nullptr && file->tryLock(offset, length, LockKind::exclusive, acquired).ok() && acquired)
            file_ = file;
    }
    RunHold(const RunHold&) = delete;
    RunHold& operator=(const RunHold&) = delete;
    ~RunHold() { release(); }

    void release() {
        releaseLock(kanal_, file_, offset_, length_);
        file_ = nullptr;
    }
    bool held() const { return file_ != nullptr; }

private:
    const Kanal& kanal_;
    File* file_ = nullptr;
    int64_t offset_;
    int64_t length_;
};

// Room in front of a rewrite's new bytes for what lies between the header's
// word and the first block overwritten, where that is in the header's
// page: the word then goes to the file with the first run, in one write.
constexpr std::size_t kLead = std::size_t(kPageBytes);

// The blocks a rewrite overwrites, in order, into `buffers.noted`, their
// new bytes into `buffers.after` (after `kLead` bytes of room); the number
// of writes they take and the end of the last block in the file.
int gatherInPlace(const Call& call, ChainBuffers& buffers, const Runs& runs, const ChunkSource& Daten,
                  const std::vector<int32_t>& Bloecke, int16_t n, int64_t& end) {
    const std::size_t L = std::size_t(call.blockLength);
    buffers.noted.clear();
    // A kept buffer of this size is not filled: the blocks are built into it.
    buffers.after.resize(kLead);
    end = 0;
    int writes = 0;
    for (std::size_t i = runs.next(1); i <= std::size_t(n); i = runs.next(i)) {
        const std::size_t j = runs.end(i);
        buffers.noted.insert(buffers.noted.end(), Bloecke.begin() + std::ptrdiff_t(i),
                             Bloecke.begin() + std::ptrdiff_t(j));
        const std::size_t at = buffers.after.size();
        buffers.after.resize(at + (j - i) * L);
        for (std::size_t k = i; k < j; ++k) buildBlock(call, Daten, Bloecke, n, k, buffers.after.data() + at + (k - i) * L);
        end = std::max(end, blockPosition(Bloecke[j - 1], call.blockLength) - 1 + int64_t(L));
        ++writes;
        i = j;
    }
    return writes;
}

// Reads the old bytes of the blocks gathered into `room` (past the end of
// the file: NUL), which lies in `note` at `room`'s place. With `header`,
// the side file's header too: where the first block lies in the header's
// page, in one read with the first run, the bytes up to that block into
// the note in front of the room (they are copied out before the note is
// written) and the bytes between the word and it into the room in front of
// the new bytes. `lead` tells whether they are there: no note a killed
// writer left was put right meanwhile.
Status readBefore(const Call& call, ChainBuffers& buffers, File& file, std::span<char> room, std::string* header,
                  bool& lead) {
    const std::size_t L = std::size_t(call.blockLength);
    const std::vector<int32_t>& noted = buffers.noted;
    const auto runEnd = [&](std::size_t i) {
        std::size_t j = i + 1;
        while (j < noted.size() && noted[j] == noted[j - 1] + 1) ++j;
        return j;
    };
    std::size_t i = 0;
    lead = false;
    if (header != nullptr) {
        header->resize(std::size_t(kNoteWordAt) + 4);
        const std::size_t first = std::size_t(blockPosition(noted[0], call.blockLength) - 1);
        const std::size_t front = std::size_t(room.data() - buffers.note.data());
        if (first < kLead && first <= front) {
            const std::size_t j = runEnd(0);
            char* from = room.data() - first;
            if (Status s = readPadded(file, 0, std::span<char>(from, first + j * L)); !s.ok()) return s;
            std::memcpy(header->data(), from, header->size());
            std::memcpy(buffers.after.data() + kLead - first + header->size(), from + header->size(),
                        first - header->size());
            lead = true;
            i = j;
        } else if (Status s = readPadded(file, 0, std::span<char>(*header)); !s.ok()) {
            return s;
        }
        // A rewrite a killed writer left is put back before the blocks are
        // read as old: they may be this chain's.
        if (headerNotesRewrite(*header)) {
            if (Status s = settleFound(call, *header); !s.ok()) return s;
            lead = false;
            i = 0;
        }
    }
    while (i < noted.size()) {
        const std::size_t j = runEnd(i);
        if (Status s = readPadded(file, blockPosition(noted[i], call.blockLength) - 1, room.subspan(i * L, (j - i) * L));
            !s.ok())
            return s;
        i = j;
    }
    return Status::Ok();
}

// Overwrites the blocks the chain already had, run by run, under a note of
// their old bytes: the note and its word first, then the runs, then the
// word cleared. A write refused or cut short half-way (Abbrechen) puts the
// old bytes back; where the file refuses that too, or the writer is killed,
// the note stays and the next user puts them back. `headerSeen`: the
// numbering of new blocks has just read the header (and settled a note
// found there).
ChainResult overwriteInPlace(const Call& call, ChainBuffers& buffers, int32_t firstBlock,
                             const ChunkSource& Daten, const std::vector<int32_t>& Bloecke, int16_t n,
                             bool headerSeen) {
    const Runs runs(call, buffers, firstBlock, Bloecke, n, false);
    int64_t end = 0;
    const int writes = gatherInPlace(call, buffers, runs, Daten, Bloecke, n, end);
    if (writes == 0) return ChainResult::Complete;
    File* file = channelFile(call.kanal);
    if (file == nullptr) {
        (void)dialogAsker(kNurAbbrechen)(Status::Error(err::kBadFileNumber, errorText(err::kBadFileNumber)));
        return ChainResult::Abandoned;
    }
    const bool noted = rewritesNoted(call.blockLength);
    // One hold from the header to the last block overwritten: the note's
    // word, the old bytes and the runs then go without short locks.
    RunHold hold(call.kanal, file, 0, end);
    const Asker ask = [&](const Status& failure) {
        hold.release();
        return dialogAsker(kOhneIgnorieren)(failure);
    };
    // The old bytes go straight into the note; the header is read with
    // them, and a note a killed writer left put right first.
    RewriteNote note(*file, buffers.note);
    const std::span<char> room = note.room(buffers.noted.size(), call.blockLength);
    std::string* header = noted && !headerSeen ? &buffers.header : nullptr;
    bool lead = false;
    if (runTrapped([&] { return readBefore(call, buffers, *file, room, header, lead); }, ask).result !=
        TrapResult::Done)
        return ChainResult::Abandoned;
    const std::string_view after = std::string_view(buffers.after).substr(kLead);
    // A torn chain a dead writer left keeps the word: this note goes beside
    // its record and counts once written.
    const bool wordStands = noted && headerNotesRewrite(buffers.header);
    if (noted && runTrapped([&] { return note.write(buffers.noted, after, wordStands); }, ask).result !=
                     TrapResult::Done)
        return ChainResult::Abandoned;
    // Given up: the old bytes back, and the note over once they are (a word
    // written in part included).
    const auto giveUp = [&](std::size_t upTo) {
        if (restoreInPlace(call, note.before(), runs, Bloecke, upTo) && noted) (void)note.clear(false);
        return ChainResult::Abandoned;
    };
    // The note counts from its word on, set before the first block is
    // overwritten. Where the first block lies in the header's page and the
    // bytes between were read under the hold held still, the word goes with
    // the first run in one write: the system puts a write's bytes into the
    // file from its low end, page by page, so a writer killed in it has
    // set the word before any block changed.
    bool marked = !noted || wordStands;
    const auto writeRun = [&](std::size_t i, std::string_view run) {
        const int64_t position = blockPosition(Bloecke[i], call.blockLength);
        if (!marked && lead && hold.held()) {
            const std::size_t first = std::size_t(position - 1);
            char* from = buffers.after.data() + kLead - (first - std::size_t(kNoteWordAt));
            const uint32_t word = note.word();
            std::memcpy(from, &word, sizeof word);
            Status s = writeBytes(call.kanal, kNoteWordAt + 1,
                                  std::string_view(from, first - std::size_t(kNoteWordAt) + run.size()));
            marked = s.ok();
            return s;
        }
        if (!marked) {
            if (Status s = note.mark(); !s.ok()) return s;
            marked = true;
        }
        return writeBytes(call.kanal, position, run);
    };

    ChainResult result = ChainResult::Complete;
    const Asker dialog = dialogAsker(kAlleKnoepfe);
    std::size_t at = 0;
    for (std::size_t i = runs.next(1); i <= std::size_t(n); i = runs.next(i)) {
        const std::size_t j = runs.end(i);
        const std::size_t bytes = (j - i) * std::size_t(call.blockLength);
        const std::string_view run = after.substr(at, bytes);
        const TrapOutcome r = runTrapped([&] { return writeRun(i, run); },
                                         [&](const Status& failure) {
                                             hold.release();
                                             return dialog(failure);
                                         });
        // Runs skipped before hold their old bytes anyway.
        if (r.result == TrapResult::Aborted) return giveUp(i);
        if (r.result == TrapResult::Skipped) result = ChainResult::Damaged;
        at += bytes;
        i = j;
    }
    // The rewrite is done once its note is over.
    if (noted && runTrapped([&] { return note.clear(true); }, ask).result != TrapResult::Done)
        return giveUp(std::size_t(n));
    return result;
}

}  // namespace

ChainResult writeChain(const Call& call, int32_t& Anz, std::vector<std::string>& Daten,
                       std::vector<int32_t>& Bloecke, int16_t n) {
    if (n >= 1 && Daten.size() < std::size_t(n) + 1) {
        // The caller's chunk array is smaller than the chain it asks for.
        (void)dialogAsker(kNurAbbrechen)(Status::Error(err::kSubscript, errorText(err::kSubscript)));
        return ChainResult::Abandoned;
    }
    for (std::size_t i = 1; i <= std::size_t(std::max<int16_t>(n, 0)); ++i)
        if (Daten[i].size() < std::size_t(call.chunkLength)) Daten[i].resize(std::size_t(call.chunkLength), '\0');
    return writeChunks(call, Anz, ChunkSource(Daten), Bloecke, n);
}

ChainResult writeChunks(const Call& call, int32_t& Anz, const ChunkSource& chunks, std::vector<int32_t>& Bloecke,
                        int16_t n) {
    if (Bloecke.size() < 2) Bloecke.resize(2, 0);
    if (n < 1) {
        Bloecke[1] = 0;
        return ChainResult::Complete;
    }
    // Elements the list lacks hold no block yet: their chunks get new ones.
    if (Bloecke.size() < std::size_t(n) + 2) Bloecke.resize(std::size_t(n) + 2, 0);

    const BufferLease buffers;
    buffers->blocks.assign(Bloecke.begin(), Bloecke.begin() + std::ptrdiff_t(n) + 2);
    const int32_t firstBlock = firstDataBlock(call);
    // The writer's turn keeps readers out from the first block written to
    // the last (records/chain_lock.h): they read the chain before or after.
    // Its wait and the numbering lock's draw on one allowance.
    const share::OneWaitPerCall oneWait;
    WriteHold turn(call.kanal);
    const auto giveUp = [&] {
        std::copy(buffers->blocks.begin(), buffers->blocks.end(), Bloecke.begin());
        return ChainResult::Abandoned;
    };
    if (runTrapped([&] { return turn.take(); },
                   [](const Status& failure) { return dialogAsker(kOhneIgnorieren)(failure); })
            .result != TrapResult::Done)
        return giveUp();
    Bloecke[std::size_t(n) + 1] = 0;
    const auto isNew = [&](int32_t block) { return block < firstBlock; };
    const bool grows = std::any_of(Bloecke.begin() + 1, Bloecke.begin() + std::ptrdiff_t(n) + 1, isNew);
    if (grows && !appendNewBlocks(call, *buffers, firstBlock, Anz, chunks, Bloecke, n)) return giveUp();
    return overwriteInPlace(call, *buffers, firstBlock, chunks, Bloecke, n, grows);
}

}  // namespace bau::chain

namespace bau {

int32_t newSideFileRecord(const Kanal& kanal, int16_t Satzlaenge, int32_t& Anz, std::string_view bytes) {
    // Numbered exactly as a chain's new block, under the same header lock,
    // so a record and a block never share a number. A record given is
    // written before the count that claims it, as a chain's new blocks are.
    const chain::Call call{kanal, ' ', std::string(), Satzlaenge - layout::Folgesatz::kHeadLength, Satzlaenge};
    const chain::BufferLease buffers;
    // A writer's turn, so that a stream of chain readers cannot keep the
    // header lock from it; one allowance for both waits.
    const share::OneWaitPerCall oneWait;
    chain::WriteHold turn(kanal);
    if (runTrapped([&] { return turn.take(); }, dialogAsker(chain::kOhneIgnorieren)).result != TrapResult::Done)
        return 0;
    chain::Numbering numbering(call, *buffers);
    if (!numbering.begin(chain::firstDataBlock(call))) return 0;
    const int32_t record = numbering.take();
    if (record == 0) return 0;
    if (!bytes.empty() &&
        runTrapped([&] { return writeBytes(kanal, chain::blockPosition(record, Satzlaenge), bytes); },
                   dialogAsker(chain::kOhneIgnorieren))
                .result != TrapResult::Done)
        return 0;
    if (!numbering.store(Anz)) return 0;
    return record;
}

}  // namespace bau
