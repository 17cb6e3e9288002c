// The address engine's use of the follow-up chains of "STAMM___.ADF": every
// chain of an address is read, written and copied through these members,
// owner key the address's 10-character match code (none for the catalogue).

#include "addresses/adr_engine.h"

#include "addresses/engine_support.h"
#include "records/chain_packers.h"
#include "records/follow_chain.h"

#include <algorithm>

namespace bau {

namespace {

constexpr int16_t kKeyedChunk = 363;
constexpr int16_t kCatalogueChunk = 373;
constexpr int16_t kTextFill = 32;

int16_t chunkLength(const std::string& key) { return key.empty() ? kCatalogueChunk : kKeyedChunk; }

}  // namespace

int16_t ADRV3Cls::readChain(char kind, const std::string& key, std::vector<int32_t>& Bloecke, std::size_t capacity,
                            std::vector<std::string>& chunks) {
    chunks.assign(capacity + 1, std::string());
    if (Bloecke.size() < 2) Bloecke.resize(2, 0);
    std::string unused;
    int16_t n = 0;
    (void)DB_Folgedaten(folgemodus::kLesen, unused, chunkLength(key), std::string(1, kind), key, follow_,
                        followCount_, chunks, Bloecke, n);
    return n;
}

int32_t ADRV3Cls::writeChain(char kind, const std::string& key, std::vector<int32_t>& Bloecke,
                             std::vector<std::string>& chunks, int16_t n) {
    // The list names the blocks to reuse; it needs a place for each chunk
    // and the 0 after the last.
    if (Bloecke.size() < std::size_t(n) + 2) Bloecke.resize(std::size_t(n) + 2, 0);
    std::string unused;
    (void)DB_Folgedaten(folgemodus::kSchreiben, unused, chunkLength(key), std::string(1, kind), key, follow_,
                        followCount_, chunks, Bloecke, n);
    return Bloecke[1];
}

void ADRV3Cls::longText(char kind, const char* member, int16_t Aktion, std::vector<int32_t>& Bloecke, int32_t& head, std::string& Text) {
    // Up to 1000 pieces: the list holds entries 0 to 1001.
    constexpr std::size_t kListSize = 1002;
    if (Aktion == 1) {
        Bloecke.assign(kListSize, 0);
        Bloecke[1] = head;
        Text.clear();
        // No chain: nothing to read.
        if (head < 2) return;
    } else if (Aktion == 2) {
        if (Bloecke.empty()) raiseSubscript(member);
        Bloecke.resize(kListSize, 0);
    } else {
        return;
    }
    std::string work = Aktion == 2 ? Text : std::string();
    (void)DB_FolgeText(Aktion, kKeyedChunk, std::string(1, kind), ownerKey(), follow_, followCount_, Bloecke, work,
                       kTextFill);
    if (Aktion == 1) {
        Text = std::move(work);
    } else {
        // A text too long for its chain leaves the list, and so the old
        // head, as it was.
        head = Bloecke[1];
    }
}

int32_t ADRV3Cls::copyChain(char kind, int32_t head, const std::string& sourceKey, const std::string& targetKey,
                            int16_t capacity) {
    std::string kindText(1, kind);
    int32_t count = followCount_;
    (void)DB_FolgeKopieren(head, kKeyedChunk, kindText, capacity, sourceKey, follow_, followCount_, targetKey,
                           follow_, count);
    followCount_ = std::max(followCount_, count);
    return head;
}

int32_t ADRV3Cls::copyTableChain(char kind, char remarkKind, Field remarkField, int32_t head,
                                 const std::string& sourceKey, const std::string& targetKey) {
    if (head < 2) return 0;
    constexpr int16_t kEntries = 100;
    constexpr int16_t kRemarkPieces = 1000;
    std::vector<int32_t> blocks{0, head};
    std::vector<std::string> chunks;
    const int16_t n = readChain(kind, sourceKey, blocks, std::size_t(kEntries), chunks);
    for (int16_t i = 1; i <= n; ++i) {
        Record entry(chunks[std::size_t(i)]);
        entry.bytes().resize(std::size_t(kKeyedChunk), '\0');
        const int32_t remark = copyChain(remarkKind, entry.int32(remarkField.pos), sourceKey, targetKey,
                                         kRemarkPieces);
        entry.setInt32(remarkField.pos, remark);
        chunks[std::size_t(i)] = entry.bytes();
    }
    std::vector<int32_t> fresh;
    return writeChain(kind, targetKey, fresh, chunks, n);
}

}  // namespace bau
