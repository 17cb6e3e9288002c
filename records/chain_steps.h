#pragma once
// Inside DB_Folgedaten: the working set of one read or write of a chain and
// the error trap of its file steps. Not for other callers.

#include "records/io_error_dialog.h"
#include "base/error_trap.h"
#include "records/follow_chain.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bau::chain {

// Buttons of the error dialog: all four while chunks move, only Abbrechen
// and Wiederholen while new blocks are numbered (a skipped step there would
// let two writers take the same block), only Abbrechen where repeating
// cannot help.
inline constexpr const char* kAlleKnoepfe = "1111";
inline constexpr const char* kOhneIgnorieren = "1100";
inline constexpr const char* kNurAbbrechen = "1000";

struct Call {
    Kanal kanal;
    char kind;         // the kind letter as written into every block
    std::string key;   // the owner key, K characters
    int chunkLength;   // C
    int blockLength;   // L = 11 + K + C
};

// 1-based byte position of a block in the side file.
inline int64_t blockPosition(int32_t block, int blockLength) {
    return (int64_t{block} - 1) * blockLength + 1;
}

// The chunks of a write: chunk i (from 1) of the caller's array, each at
// least C long, or of one stored form of n * C bytes.
class ChunkSource {
public:
    explicit ChunkSource(const std::vector<std::string>& daten) : daten_(&daten) {}
    ChunkSource(std::string_view stored, int chunkLength) : stored_(stored), chunkLength_(std::size_t(chunkLength)) {}
    const char* at(std::size_t i) const {
        return daten_ != nullptr ? (*daten_)[i].data() : stored_.data() + (i - 1) * chunkLength_;
    }

private:
    const std::vector<std::string>* daten_ = nullptr;
    std::string_view stored_;
    std::size_t chunkLength_ = 0;
};

// Where a read puts the chunks: into the caller's array (each string
// keeps its room) or one after the other into one stored form.
class ChunkSink {
public:
    ChunkSink(std::vector<std::string>& daten, int chunkLength)
        : daten_(&daten), chunkLength_(std::size_t(chunkLength)) {}
    ChunkSink(std::string& stored, int chunkLength) : stored_(&stored), chunkLength_(std::size_t(chunkLength)) {
        stored.clear();
    }

    // Room for chunk i (from 1), C bytes.
    char* slot(std::size_t i) {
        if (daten_ != nullptr) {
            std::string& chunk = (*daten_)[i];
            chunk.resize(chunkLength_);  // a string that held a chunk keeps its length
            return chunk.data();
        }
        if (stored_->size() < i * chunkLength_) stored_->resize(i * chunkLength_);
        return stored_->data() + (i - 1) * chunkLength_;
    }
    // A chain announced longer than the array: the next read gets room.
    void grow(std::size_t chunks) {
        if (daten_ != nullptr && daten_->size() < chunks + 1) daten_->resize(chunks + 1);
    }
    // Chunks 1 .. filled came from the chain; the array's others are empty,
    // the stored form's chunks up to n blank.
    void finish(std::size_t filled, std::size_t n) {
        if (daten_ != nullptr) {
            (*daten_)[0].clear();
            for (std::size_t i = filled + 1; i < daten_->size(); ++i) (*daten_)[i].clear();
            return;
        }
        stored_->resize(filled * chunkLength_);
        stored_->resize(n * chunkLength_, ' ');
    }

private:
    std::vector<std::string>* daten_ = nullptr;
    std::string* stored_ = nullptr;
    std::size_t chunkLength_;
};

ChainResult readChain(const Call& call, int32_t& Anz, std::vector<std::string>& Daten,
                      std::vector<int32_t>& Bloecke, int16_t& n);
// The same into any sink, with room for `capacity` chunks.
ChainResult readChunks(const Call& call, int32_t& Anz, ChunkSink& sink, std::size_t capacity,
                       std::vector<int32_t>& Bloecke, int16_t& n);
ChainResult writeChain(const Call& call, int32_t& Anz, std::vector<std::string>& Daten,
                       std::vector<int32_t>& Bloecke, int16_t n);
ChainResult writeChunks(const Call& call, int32_t& Anz, const ChunkSource& chunks, std::vector<int32_t>& Bloecke,
                        int16_t n);

// DB_Folgedaten mode 1 into one stored form of n * C bytes (chunks a read
// check refused are blank), with room for `capacity` chunks.
ChainResult readStoredChain(int16_t Laenge, const std::string& Folgeart, const std::string& Schluessel,
                            const Kanal& kanal, int32_t& Anz, std::size_t capacity, std::string& stored,
                            std::vector<int32_t>& Bloecke, int16_t& n);

// DB_Folgedaten mode 2 for a chain given as one stored form of n * C bytes
// (the text and byte packers): the same checks, error context and result.
ChainResult writeStoredChain(int16_t Laenge, const std::string& Folgeart, const std::string& Schluessel,
                             const Kanal& kanal, int32_t& Anz, std::string_view stored, std::vector<int32_t>& Bloecke,
                             int16_t n);

}  // namespace bau::chain
