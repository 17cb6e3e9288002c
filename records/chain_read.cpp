// Reading a chain (DB_Folgedaten mode 1): walks the blocks from the head,
// checks each one and stops at the first that does not belong.

#include "platform/fs/file_system.h"
#include "platform/utility/number_images.h"
#include "records/chain_buffers.h"
#include "records/chain_notices.h"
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

// Where the walk stands: the file's length as last asked, so that a block
// beyond the end is reported instead of read.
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

// The blocks read ahead of the walk: after the head, the blocks that follow
// it are read in one call, as many as the chain still announces (at most up
// to `LetzterSatz` and 1 MiB), under a shared hold of their bytes. Chains
// are written into consecutive blocks as a rule, so one read brings them
// all; a block outside the run starts a new one. Where another user holds a
// lock among them, or the read fails, the walk reads that block alone, with
// the error dialog as ever.
class ReadAhead {
public:
    ReadAhead(const Call& call, std::string& run) : call_(call), run_(run) {}

    // Block `block` when it lies in the last run read, else nullptr.
    const char* find(int32_t block) const {
        if (block < first_ || block >= first_ + count_) return nullptr;
        return run_.data() + std::size_t(block - first_) * std::size_t(call_.blockLength);
    }

    // Reads blocks block .. block + wanted - 1 (within `last`) in one call;
    // false when they were not read. Under the walk's hold of the whole
    // file no hold of their own is needed.
    bool read(int32_t block, int64_t wanted, int32_t last, const RangeHold& whole) {
        count_ = 0;
        const int64_t cap = std::max<int64_t>(1, kReadAheadBytes / call_.blockLength);
        const int64_t count = std::min({wanted, cap, int64_t{last} - block + 1});
        if (count < 2) return false;
        const int64_t offset = blockPosition(block, call_.blockLength) - 1;
        const int64_t bytes = count * call_.blockLength;
        RangeHold hold;
        if (!whole.covers(offset, bytes) && !hold.take(call_.kanal, offset, bytes)) return false;
        // Straight into the kept buffer, which only grows: filling it first
        // would cost as much as the read.
        File* file = channelFile(call_.kanal);
        if (file == nullptr) return false;
        if (run_.size() < std::size_t(bytes)) run_.resize(std::size_t(bytes));
        // Past the end of the file the blocks read as NUL, as single reads do.
        if (!readPadded(*file, offset, std::span<char>(run_.data(), std::size_t(bytes))).ok()) return false;
        first_ = block;
        count_ = int32_t(count);
        return true;
    }

private:
    static constexpr int64_t kReadAheadBytes = int64_t{1} << 20;
    const Call& call_;
    std::string& run_;
    int32_t first_ = 0;
    int32_t count_ = 0;
};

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
    int32_t block = Bloecke.size() > 1 ? Bloecke[1] : 0;
    n = 0;
    Bloecke.assign(capacity + 2, 0);
    // Whatever the walk does not fill is emptied on every way out.
    std::size_t filled = 0;
    struct Finish {
        ChunkSink& sink;
        const std::size_t& filled;
        const int16_t& n;
        ~Finish() { sink.finish(filled, std::size_t(std::max<int16_t>(n, 0))); }
    } finish{sink, filled, n};

    const BufferLease buffers;
    // One shared hold of the whole side file while the walk reads, so that
    // its reads take no short locks of their own and see one state of the
    // file; with another user's lock anywhere in it each read takes its
    // own. Let go before any dialog or message.
    RangeHold whole;
    (void)whole.take(call.kanal, 0, kWholeFile);
    const Asker dialog = dialogAsker(kAlleKnoepfe);
    const Asker ask = [&](const Status& failure) {
        whole.release();
        return dialog(failure);
    };
    std::string& header = buffers->header;
    TrapOutcome got =
        runTrapped([&] { return readBytes(call.kanal, 1, std::size_t(call.blockLength), header); }, ask);
    if (got.result == TrapResult::Aborted) return ChainResult::Abandoned;
    if (got.result == TrapResult::Done) Anz = util::CVL(header);

    ChainResult result = ChainResult::Complete;
    FileEnd fileEnd(call, ask);
    bool countTaken = false;
    bool countReported = false;
    int32_t announced = 0;
    std::string& single = buffers->single;
    std::string_view work;  // the block being checked
    ReadAhead ahead(call, buffers->run);
    while (block > 1) {
        if (std::size_t(n) >= capacity) break;
        if (block > Anz) {
            // Blocks past a damaged low count still hold their chain: it is
            // read whole where the file holds it, and the count reported.
            const int64_t last = fileEnd.lastBlockIfBeyond(block, result);
            if (result == ChainResult::Abandoned) return result;
            if (!countReported) {
                whole.release();
                reportBeyond(call, block, last >= 0 ? last : int64_t{Anz});
            }
            countReported = true;
            result = ChainResult::Damaged;
            if (last >= 0) break;
        }
        if (int64_t last = fileEnd.lastBlockIfBeyond(block, result); last >= 0) {
            if (result == ChainResult::Abandoned) return result;
            whole.release();
            reportBeyond(call, block, last);
            result = ChainResult::Damaged;
            break;
        }
        ++n;
        // The head comes alone: it tells how many blocks follow.
        const int64_t stillAnnounced = (countTaken && announced > 0 ? int64_t{announced} : int64_t(capacity)) - n + 1;
        const char* known = ahead.find(block);
        if (known == nullptr && n > 1 &&
            ahead.read(block, std::min<int64_t>(stillAnnounced, int64_t(capacity) - n + 1), Anz, whole))
            known = ahead.find(block);
        if (known != nullptr) {
            work = std::string_view(known, std::size_t(call.blockLength));
        } else {
            TrapOutcome r = runTrapped(
                [&] {
                    return readBytes(call.kanal, blockPosition(block, call.blockLength),
                                     std::size_t(call.blockLength), single);
                },
                ask);
            if (r.result == TrapResult::Aborted) return ChainResult::Abandoned;
            // A skipped or short read leaves NUL bytes, which no check accepts.
            if (r.result == TrapResult::Skipped) single.clear();
            single.resize(std::size_t(call.blockLength), '\0');
            work = single;
        }

        // A block met before holds an earlier place, so a chain that leads
        // back into itself stops here too.
        const int16_t sequence = integerAt(work, F::lfdNr.pos);
        if (sequence != n) {
            whole.release();
            reportSequence(call, sequence, n);
            result = ChainResult::Damaged;
            break;
        }
        const char kind = work[F::Folgeart.pos - 1];
        if (kind != call.kind) {
            whole.release();
            reportKind(call, kind);
            result = ChainResult::Damaged;
            break;
        }
        if (n == 1) {
            announced = longAt(work, F::vorher.pos);
            countTaken = true;
            if (announced > int32_t(capacity)) {
                if (announced > kMaxAnnouncedChunks) {
                    whole.release();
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
    if (countTaken && announced > 0 && announced != n) {
        whole.release();
        reportCount();
        result = ChainResult::Damaged;
    }
    return result;
}

}  // namespace bau::chain
