// Writing a chain (DB_Folgedaten mode 2): new blocks are numbered under the
// header lock, then the blocks are written without a lock, each run of
// consecutive block numbers in one call.

#include "platform/fs/file_system.h"
#include "platform/utility/number_images.h"
#include "records/chain_steps.h"
#include "records/side_files.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace bau::chain {

namespace {

namespace F = layout::Folgesatz;

// How long a writer waits for another writer's header lock before it asks
// the user: the lock is held for one read and one write of the header.
constexpr std::chrono::milliseconds kNumberingWait{2000};
constexpr int kUnlockAttempts = 3;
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
    // writer of the side file, so a failed unlock is simply tried again. The
    // lock goes with the channel if that was closed meanwhile.
    void release() {
        for (int attempt = 0; held_ && attempt < kUnlockAttempts; ++attempt)
            if (channelFile(call_.kanal) != held_ || held_->unlock(0, call_.blockLength).ok()) held_ = nullptr;
        held_ = nullptr;
    }

private:
    const Call& call_;
    File* held_ = nullptr;
};

// Numbers the blocks of chunks 1..n that have none and stores the new count
// in the header, all under the header lock. False when the user abandoned a
// step; the block list and the count are then as they came.
bool numberBlocks(const Call& call, int32_t& Anz, std::vector<std::string>& Daten, std::vector<int32_t>& Bloecke,
                  int16_t n) {
    const Asker ask = dialogAsker(kOhneIgnorieren);
    HeaderLock lock(call);
    if (runTrapped([&] { return lock.take(); }, ask).result != TrapResult::Done) return false;

    std::string header;
    if (runTrapped([&] { return readBytes(call.kanal, 1, std::size_t(call.blockLength), header); }, ask).result !=
        TrapResult::Done)
        return false;
    header.resize(std::size_t(call.blockLength), '\0');

    // Block 1 and the rest of the header area never take a chunk: a count
    // below the area (a damaged or foreign header) or a listed block inside
    // it (an owner's damaged head) would let the chain overwrite them.
    int16_t first = 0;
    DB_KanalInfo(call.kanal.nr, nullptr, nullptr, nullptr, &first);
    const int32_t firstBlock = std::max<int32_t>(first, 2);
    int32_t count = std::max(util::CVL(header), firstBlock - 1);
    // Blocks are never given back and the count is raised before a block is
    // written, so blocks past the count mean a damaged count: new blocks go
    // past the file's end as well, never over a stored chain.
    int64_t bytes = 0;
    if (File* file = channelFile(call.kanal); file && file->size(bytes).ok()) {
        const int64_t inFile = (bytes + call.blockLength - 1) / call.blockLength;
        count = int32_t(std::min<int64_t>(std::max<int64_t>(count, inFile), std::numeric_limits<int32_t>::max()));
    }
    const std::vector<int32_t> before = Bloecke;
    for (std::size_t i = 1; i <= std::size_t(n); ++i) {
        if (Bloecke[i] < firstBlock) {
            if (count == std::numeric_limits<int32_t>::max()) {
                (void)dialogAsker(kNurAbbrechen)(Status::Error(err::kOverflow, errorText(err::kOverflow)));
                Bloecke = before;
                return false;
            }
            Bloecke[i] = ++count;
        }
        if (Daten[i].size() < std::size_t(call.chunkLength)) Daten[i].resize(std::size_t(call.chunkLength), '\0');
    }
    Bloecke[std::size_t(n) + 1] = 0;

    header.replace(0, 4, util::MKL(count));
    if (runTrapped([&] { return writeBytes(call.kanal, 1, header); }, ask).result != TrapResult::Done) {
        Bloecke = before;
        return false;
    }
    Anz = count;
    return true;
}

// Appends block i of the chain to `block`.
void buildBlock(const Call& call, const std::vector<std::string>& Daten, const std::vector<int32_t>& Bloecke,
                int16_t n, std::size_t i, std::string& block) {
    block += util::MKL(i == 1 ? int32_t{n} : Bloecke[i - 1]);
    block += util::MKL(Bloecke[i + 1]);
    block += util::MKI(int16_t(i));
    block += call.kind;
    block += call.key;
    block.append(Daten[i], 0, std::size_t(call.chunkLength));
}

}  // namespace

ChainResult writeChain(const Call& call, int32_t& Anz, std::vector<std::string>& Daten,
                       std::vector<int32_t>& Bloecke, int16_t n) {
    if (Bloecke.size() < 2) Bloecke.resize(2, 0);
    if (n < 1) {
        Bloecke[1] = 0;
        return ChainResult::Complete;
    }
    if (Daten.size() < std::size_t(n) + 1) {
        // The caller's chunk array is smaller than the chain it asks for.
        (void)dialogAsker(kNurAbbrechen)(Status::Error(err::kSubscript, errorText(err::kSubscript)));
        return ChainResult::Abandoned;
    }
    // Elements the list lacks hold no block yet: their chunks get new ones.
    if (Bloecke.size() < std::size_t(n) + 2) Bloecke.resize(std::size_t(n) + 2, 0);

    if (!numberBlocks(call, Anz, Daten, Bloecke, n)) return ChainResult::Abandoned;

    ChainResult result = ChainResult::Complete;
    const Asker ask = dialogAsker(kAlleKnoepfe);
    const std::size_t perRun = std::max<std::size_t>(1, kRunBytes / std::size_t(call.blockLength));
    std::string run;
    for (std::size_t i = 1; i <= std::size_t(n);) {
        // Chunks i .. j - 1 lie in consecutive blocks.
        std::size_t j = i + 1;
        while (j <= std::size_t(n) && j - i < perRun && Bloecke[j] == Bloecke[j - 1] + 1) ++j;
        run.clear();
        for (std::size_t k = i; k < j; ++k) buildBlock(call, Daten, Bloecke, n, k, run);
        TrapOutcome r = runTrapped(
            [&] { return writeBytes(call.kanal, blockPosition(Bloecke[i], call.blockLength), run); }, ask);
        if (r.result == TrapResult::Aborted) return ChainResult::Abandoned;
        if (r.result == TrapResult::Skipped) result = ChainResult::Damaged;
        i = j;
    }
    return result;
}

}  // namespace bau::chain

namespace bau {

int32_t newSideFileRecord(const Kanal& kanal, int16_t Satzlaenge, int32_t& Anz) {
    // Numbered exactly as a chain's first new block, under the same header
    // lock, so a record and a block never share a number.
    const chain::Call call{kanal, ' ', std::string(), Satzlaenge - layout::Folgesatz::kHeadLength, Satzlaenge};
    std::vector<std::string> daten(2);
    std::vector<int32_t> bloecke(3, 0);
    if (!chain::numberBlocks(call, Anz, daten, bloecke, 1)) return 0;
    return bloecke[1];
}

}  // namespace bau
