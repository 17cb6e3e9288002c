// Reading a chain (DB_Folgedaten mode 1): walks the blocks from the head,
// checks each one and stops at the first that does not belong. A rewrite a
// killed writer left in the side file (records/chain_note.h) is put right
// first where the reader can take a writer's turn at once; else the walk
// takes the noted blocks' bytes of the version the note makes whole. Where
// the note cannot be used, or the walk meets a block of a torn chain the
// note keeps, the walk reads the blocks as they are and reports F005.
//
// - One walk holds the side file's blocks shared together with the chain
//   lock's byte (one call, records/chain_lock.h), so it reads one version
//   of the chain; then the header, then the head with the rest of its 4 KiB
//   of blocks, then the blocks the head announces as one run of consecutive
//   blocks (up to `LetzterSatz` and 1 MiB) straight into the apartment's
//   kept buffer (chain_buffers.h). A read of a chain thus makes six system
//   calls, five when it lies within the head's 4 KiB.
// - The walk never loops and never reads past the file: it stops at the
//   caller's capacity, at a block beyond the end of the file (F004, seen by
//   the read's own count of bytes, without a length query), and at a block
//   met twice (F001: such a block carries its earlier place as its
//   sequence number, so the sequence check finds it without a set of the
//   blocks met). Blocks the file holds past a low count are followed and
//   the damage reported once.
// - The hold is let go before any dialog or read-check message; where
//   another user's lock lies among the blocks the walk holds only the chain
//   lock's byte and each run takes its own short hold. A walk whose hold
//   went for the error dialog starts again from the head on Wiederholen.

#include "platform/fs/file_system.h"
#include "platform/fs/share_modes.h"
#include "platform/utility/number_images.h"
#include "records/chain_buffers.h"
#include "records/chain_notices.h"
#include "records/chain_lock.h"
#include "records/chain_note.h"
#include "records/chain_steps.h"
#include "records/record_window.h"
#include "records/side_files.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <span>
#include <vector>

namespace bau::chain {

namespace {

namespace F = layout::Folgesatz;

const char* const kZeile = "\r\n";

// The lines that end the messages F001, F002 and F004: key, kind, advice.
std::string ownerLines(const Call& call) {
    return kZeile + chainText(chaintext::kSchluessel) + " " + call.key + kZeile +
           chainText(chaintext::kFolgeart) + " " + std::string(1, call.kind) + kZeile +
           chainText(chaintext::kKettePruefen);
}

void reportSequence(const Call& call, int32_t read, int32_t expected) {
    showReadCheck("F001 - " + chainText(chaintext::kLfdNrFalsch) + kZeile + std::to_string(read) + " <> " +
                  std::to_string(expected) + ownerLines(call));
}

void reportKind(const Call& call, char read) {
    showReadCheck("F002 - " + chainText(chaintext::kArtFalsch) + kZeile + std::string(1, call.kind) + " <> " +
                  std::string(1, read) + ownerLines(call));
}

void reportTooLong() { showReadCheck("F003 - " + chainText(chaintext::kZuLangeKette)); }

void reportBeyond(const Call& call, int32_t block, int64_t last) {
    showReadCheck("F004 - " + chainText(chaintext::kBlockZuGross) + kZeile + std::to_string(block) + " > " +
                  std::to_string(last) + ownerLines(call));
}

void reportCount() { showReadCheck("F005 - " + chainText(chaintext::kKettePruefen)); }

// Where the walk stands when a damaged low count sends it past
// `LetzterSatz`: the file's length as last asked, so that a block beyond the
// end is reported instead of read.
class FileEnd {
public:
    FileEnd(const Call& call, const Asker& ask) : call_(call), ask_(ask) {}

    // The number of whole blocks in the file when `block` is not one of them
    // (asking the file again before saying so), else -1. A length that
    // cannot be had (the user skipped the step) lets the read go on.
    int64_t lastBlockIfBeyond(int32_t block, ChainResult& result) {
        const int64_t end = int64_t{block} * call_.blockLength;
        if (known_ && end <= bytes_) return -1;
        int64_t bytes = 0;
        TrapOutcome r = runTrapped([&] { return fileLength(call_.kanal, bytes); }, ask_);
        if (r.result == TrapResult::Aborted) {
            result = ChainResult::Abandoned;
            return 0;
        }
        if (r.result == TrapResult::Skipped) return -1;
        known_ = true;
        bytes_ = bytes;
        return end <= bytes_ ? -1 : bytes_ / call_.blockLength;
    }

private:
    const Call& call_;
    const Asker& ask_;
    bool known_ = false;
    int64_t bytes_ = 0;
};

// The number images of a block's head, read in place.
int32_t longAt(std::string_view block, int pos) {
    int32_t value = 0;
    std::memcpy(&value, block.data() + pos - 1, sizeof value);
    return value;
}
int16_t integerAt(std::string_view block, int pos) {
    int16_t value = 0;
    std::memcpy(&value, block.data() + pos - 1, sizeof value);
    return value;
}

// Reads `buf.size()` bytes at `offset` of the channel's file; `got` tells
// how many the file held there.
Status readCounted(const Kanal& kanal, int64_t offset, std::span<char> buf, std::size_t& got) {
    got = 0;
    File* file = channelFile(kanal);
    if (file == nullptr) return Status::Error(err::kBadFileNumber, errorText(err::kBadFileNumber));
    return file->readAt(offset, buf, got);
}

// The blocks read ahead of the walk: after the head, the blocks that follow
// it are read in one call, as many as the chain still announces (at most up
// to `LetzterSatz` and 1 MiB). Chains are written into consecutive blocks
// as a rule, so one read brings them all; a block outside the run starts a
// new one. Only blocks the file holds whole are handed out: a block cut by
// the end of the file is read alone, and reported. Where the walk holds
// only the chain lock, a run takes a short hold of its own; where another
// user holds a lock among its blocks, or the read fails, the walk reads
// each block alone, with the error dialog as ever.
class ReadAhead {
public:
    ReadAhead(const Call& call, std::string& run) : call_(call), run_(run) {}

    // Block `block` when it lies whole in the last run read, else nullptr.
    const char* find(int32_t block) const {
        if (block < first_ || block >= first_ + count_) return nullptr;
        return run_.data() + std::size_t(block - first_) * std::size_t(call_.blockLength);
    }

    // Reads blocks block .. block + wanted - 1 (within `last`) in one call;
    // false when they were not read.
    bool read(int32_t block, int64_t wanted, int32_t last, const RangeHold& hold) {
        count_ = 0;
        const int64_t cap = std::max<int64_t>(1, kReadAheadBytes / call_.blockLength);
        const int64_t count = std::min({wanted, cap, int64_t{last} - block + 1});
        if (count < 2) return false;
        const int64_t offset = blockPosition(block, call_.blockLength) - 1;
        const int64_t bytes = count * call_.blockLength;
        RangeHold own;
        if (!hold.covers(offset, bytes) && !own.take(call_.kanal, offset, bytes)) return false;
        // Straight into the kept buffer, which only grows: filling it first
        // would cost as much as the read.
        if (run_.size() < std::size_t(bytes)) run_.resize(std::size_t(bytes));
        std::size_t got = 0;
        if (!readCounted(call_.kanal, offset, std::span<char>(run_.data(), std::size_t(bytes)), got).ok()) return false;
        first_ = block;
        count_ = int32_t(got / std::size_t(call_.blockLength));
        return count_ > 0;
    }

private:
    static constexpr int64_t kReadAheadBytes = int64_t{1} << 20;
    const Call& call_;
    std::string& run_;
    int32_t first_ = 0;
    int32_t count_ = 0;
};

// One walk from the head under one hold of the side file (or none, where
// none is to be had). `restart` is set when the user answered a failure
// with Wiederholen after the hold had to go for the dialog: the chain may
// have been rewritten meanwhile, so the walk is made again from the head.
struct Walk {
    const Call& call;
    ChainBuffers& buffers;
    ChunkSink& sink;
    std::size_t capacity;
    ReadHold& hold;
    bool restart = false;
    // A killed writer's note seen once under the hold: put right if it can
    // be, else read through; one that cannot be used makes the read
    // damaged, whatever its blocks hold.
    bool settleTried = false;
    FoundNote note;
    bool noteUnusable = false;
    bool tornMet = false;  // the walk met a block of a chain no version makes whole

    ChainResult run(int32_t block, int32_t& Anz, std::vector<int32_t>& Bloecke, int16_t& n, std::size_t& filled);

    // The error dialog, with the hold let go while it is shown.
    TrapAnswer onFailure(const Status& failure) {
        const bool held = hold.held();
        hold.release();
        const TrapAnswer answer = dialogAsker(kAlleKnoepfe)(failure);
        if (held && answer == TrapAnswer::Retry) {
            restart = true;
            return TrapAnswer::Abort;
        }
        return answer;
    }
};

ChainResult Walk::run(int32_t block, int32_t& Anz, std::vector<int32_t>& Bloecke, int16_t& n,
                      std::size_t& filled) {
    n = 0;
    filled = 0;
    Bloecke.assign(capacity + 2, 0);
    // Made once per walk, holding only the walk: no allocation.
    const Asker ask = [this](const Status& failure) { return onFailure(failure); };

    std::string& header = buffers.header;
    TrapOutcome got =
        runTrapped([&] { return readBytes(call.kanal, 1, std::size_t(call.blockLength), header); }, ask);
    if (got.result == TrapResult::Aborted) return ChainResult::Abandoned;
    if (got.result == TrapResult::Done) Anz = util::CVL(header);
    note.clear();
    noteUnusable = false;
    tornMet = false;
    if (got.result == TrapResult::Done && rewritesNoted(call.blockLength) && headerNotesRewrite(header)) {
        if (File* file = channelFile(call.kanal); file != nullptr) {
            noteUnusable = !note.load(*file, noteWordOf(header), call.blockLength);
            // Under its own turn the reader knows the writer is gone (a
            // writer puts its note right within its turn).
            if (note.pending() && hold.held() && !settleTried && file->writable()) {
                settleTried = true;
                hold.release();
                settleRewriteAtOnce(*file, call.blockLength);
                restart = true;
                return ChainResult::Abandoned;
            }
        }
    }

    ChainResult result = ChainResult::Complete;
    FileEnd fileEnd(call, ask);
    bool countTaken = false;
    bool countReported = false;
    int32_t announced = 0;
    std::string& single = buffers.single;
    std::string_view work;  // the block being checked
    ReadAhead ahead(call, buffers.run);
    while (block > 1) {
        if (std::size_t(n) >= capacity) break;
        if (block > Anz) {
            // Blocks past a damaged low count still hold their chain: it is
            // read whole where the file holds it, and the count reported.
            const int64_t last = fileEnd.lastBlockIfBeyond(block, result);
            if (result == ChainResult::Abandoned) return result;
            if (!countReported) {
                hold.release();
                reportBeyond(call, block, last >= 0 ? last : int64_t{Anz});
            }
            countReported = true;
            result = ChainResult::Damaged;
            if (last >= 0) break;
        }
        // The head tells how many blocks follow; it comes with the rest of
        // a page of blocks (a short chain whole, as a rule, for what one
        // more call would cost), and only under the walk's hold.
        const int64_t place = int64_t{n} + 1;
        const int64_t stillAnnounced =
            (countTaken && announced > 0 ? int64_t{announced} : int64_t(capacity)) - place + 1;
        const char* known = ahead.find(block);
        if (known == nullptr) {
            const int64_t wanted =
                place > 1 ? std::min<int64_t>(stillAnnounced, int64_t(capacity) - place + 1)
                : hold.range().covers(0, kChainPending) ? std::min<int64_t>(int64_t(capacity), kPageBytes / call.blockLength)
                                                        : 0;
            if (ahead.read(block, wanted, Anz, hold.range())) known = ahead.find(block);
        }
        if (known != nullptr) {
            work = std::string_view(known, std::size_t(call.blockLength));
        } else {
            const int64_t offset = blockPosition(block, call.blockLength) - 1;
            single.resize(std::size_t(call.blockLength));
            std::size_t read = 0;
            TrapOutcome r = runTrapped(
                [&] { return readCounted(call.kanal, offset, std::span<char>(single), read); }, ask);
            if (r.result == TrapResult::Aborted) return ChainResult::Abandoned;
            if (r.result == TrapResult::Done && read < single.size()) {
                // The block lies (partly) past the end of the file: said
                // with the file's length, which the read does not tell.
                const int64_t last = read > 0 ? (offset + int64_t(read)) / call.blockLength
                                              : fileEnd.lastBlockIfBeyond(block, result);
                if (result == ChainResult::Abandoned) return result;
                hold.release();
                reportBeyond(call, block, last >= 0 ? last : int64_t{Anz});
                result = ChainResult::Damaged;
                break;
            }
            // A skipped read leaves NUL bytes, which no check accepts.
            if (r.result == TrapResult::Skipped) std::fill(single.begin(), single.end(), '\0');
            work = single;
        }
        if (const char* noted = note.bytesOf(block); noted != nullptr)
            work = std::string_view(noted, std::size_t(call.blockLength));
        tornMet = tornMet || note.torn(block);
        ++n;

        // A block met before holds an earlier place, so a chain that leads
        // back into itself stops here too.
        const int16_t sequence = integerAt(work, F::lfdNr.pos);
        if (sequence != n) {
            hold.release();
            reportSequence(call, sequence, n);
            result = ChainResult::Damaged;
            break;
        }
        const char kind = work[F::Folgeart.pos - 1];
        if (kind != call.kind) {
            hold.release();
            reportKind(call, kind);
            result = ChainResult::Damaged;
            break;
        }
        if (n == 1) {
            announced = longAt(work, F::vorher.pos);
            countTaken = true;
            if (announced > int32_t(capacity)) {
                if (announced > kMaxAnnouncedChunks) {
                    hold.release();
                    reportTooLong();
                    result = ChainResult::Damaged;
                    break;
                }
                sink.grow(std::size_t(announced));
                Bloecke.resize(std::size_t(announced) + 2, 0);
            }
        }
        Bloecke[std::size_t(n)] = block;
        std::memcpy(sink.slot(std::size_t(n)), work.data() + F::chunkPos(int(call.key.size())) - 1,
                    std::size_t(call.chunkLength));
        filled = std::size_t(n);
        block = longAt(work, F::naechster.pos);
    }
    if ((countTaken && announced > 0 && announced != n) ||
        ((noteUnusable || tornMet) && n > 0 && result == ChainResult::Complete)) {
        hold.release();
        reportCount();
        result = ChainResult::Damaged;
    }
    return result;
}

}  // namespace

ChainResult readChain(const Call& call, int32_t& Anz, std::vector<std::string>& Daten,
                      std::vector<int32_t>& Bloecke, int16_t& n) {
    // The chunk array keeps its upper bound U, the capacity of this call;
    // the block list gets U + 1. n is an Integer, which bounds U too.
    const std::size_t capacity =
        std::min<std::size_t>(Daten.empty() ? 0 : Daten.size() - 1, std::numeric_limits<int16_t>::max());
    Daten.resize(std::max<std::size_t>(Daten.size(), 1));
    ChunkSink sink(Daten, call.chunkLength);
    const ChainResult r = readChunks(call, Anz, sink, capacity, Bloecke, n);
    if (Bloecke.size() < Daten.size() + 1) Bloecke.resize(Daten.size() + 1, 0);
    return r;
}

ChainResult readChunks(const Call& call, int32_t& Anz, ChunkSink& sink, std::size_t capacity,
                       std::vector<int32_t>& Bloecke, int16_t& n) {
    const int32_t head = Bloecke.size() > 1 ? Bloecke[1] : 0;
    n = 0;
    // Whatever the walk does not fill is emptied on every way out.
    std::size_t filled = 0;
    struct Finish {
        ChunkSink& sink;
        const std::size_t& filled;
        const int16_t& n;
        ~Finish() { sink.finish(filled, std::size_t(std::max<int16_t>(n, 0))); }
    } finish{sink, filled, n};

    const BufferLease buffers;
    // The turn's wait and the walk's draw on one allowance, renewed by a dialog.
    const share::OneWaitPerCall oneWait;
    // The walk holds the side file against writers, so it reads one version
    // of the chain (records/chain_lock.h). Skipped by the user: read as it
    // comes.
    ReadHold hold;
    Walk walk{call, *buffers, sink, capacity, hold, false, false, FoundNote{}, false, false};
    for (;;) {
        if (runTrapped([&] { return hold.take(call.kanal); },
                       [](const Status& failure) { return dialogAsker(kAlleKnoepfe)(failure); })
                .result == TrapResult::Aborted) {
            Bloecke.assign(capacity + 2, 0);
            return ChainResult::Abandoned;
        }
        walk.restart = false;
        const ChainResult result = walk.run(head, Anz, Bloecke, n, filled);
        if (!walk.restart) return result;
    }
}

}  // namespace bau::chain
