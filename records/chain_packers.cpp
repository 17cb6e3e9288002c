// Long texts, byte arrays and chain copies. (Lines and rows: chain_row_packers.cpp.)

#include "records/chain_packers.h"

#include "core/automation_error.h"
#include "base/host_form.h"
#include "base/strings.h"
#include "platform/utility/number_images.h"
#include "records/chain_buffers.h"
#include "records/chain_notices.h"
#include "records/chain_packing.h"
#include "records/chain_steps.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace bau {

namespace packing {

ChainResult readChunks(const ChainArgs& a, std::size_t capacity, std::vector<std::string>& Daten, int16_t& n) {
    if (a.Bloecke.size() < 2) a.Bloecke.resize(2, 0);
    // The read empties what it does not fill; strings kept from an earlier
    // read keep their room.
    Daten.resize(capacity + 1);
    std::string unused;
    Kanal kanal = a.kanal;
    return DB_Folgedaten(folgemodus::kLesen, unused, a.chunkLength, a.kind, a.key, kanal, a.Anz, Daten, a.Bloecke,
                         n);
}

ChainResult writeChunks(const ChainArgs& a, std::vector<std::string>& Daten, int16_t n) {
    std::string unused;
    Kanal kanal = a.kanal;
    return DB_Folgedaten(folgemodus::kSchreiben, unused, a.chunkLength, a.kind, a.key, kanal, a.Anz, Daten,
                         a.Bloecke, n);
}

ChainResult readStored(const ChainArgs& a, std::size_t capacity, std::string& stored, int16_t& n) {
    return chain::readStoredChain(a.chunkLength, a.kind, a.key, a.kanal, a.Anz, capacity, stored, a.Bloecke, n);
}

ChainResult writeStored(const ChainArgs& a, std::string_view stored, int16_t n) {
    return chain::writeStoredChain(a.chunkLength, a.kind, a.key, a.kanal, a.Anz, stored, a.Bloecke, n);
}

void clearHead(std::vector<int32_t>& Bloecke) {
    if (Bloecke.size() < 2) Bloecke.resize(2, 0);
    Bloecke[1] = 0;
}

std::string_view fieldOf(std::string_view chunk, int pos, int width) {
    const std::size_t from = std::min(chunk.size(), std::size_t(pos - 1));
    return chunk.substr(from, std::size_t(width));
}

}  // namespace packing

namespace {

using packing::ChainArgs;

void requireChunkLength(int16_t length, const char* source) {
    if (length < 1) throw AutomationError(err::kIllegalCall, source, errorText(err::kIllegalCall));
}

// The capacity of a text or byte chain: the block list's upper bound minus 1.
std::size_t listCapacity(const std::vector<int32_t>& Bloecke) {
    return Bloecke.size() > 2 ? Bloecke.size() - 2 : 0;
}

// More chunks than this are joined under the hourglass.
constexpr int16_t kLongChain = 1000;

// Reads the chain as one stored form of n * C bytes (a chunk that a read
// check refused stays blank). Joining a chain of more than 1,000 chunks
// shows the hourglass.
ChainResult readJoined(const ChainArgs& a, std::string& joined) {
    if (a.Bloecke.size() < 2) a.Bloecke.resize(2, 0);
    int16_t n = 0;
    const ChainResult r = packing::readStored(a, listCapacity(a.Bloecke), joined, n);
    const BusyPointer busy(n > kLongChain);
    return r;
}

// Writes a stored form whose length is a multiple of C; refuses one that
// needs more chunks than the block list holds, keeping the list (and with
// it the owner's head) as it came.
ChainResult storeChunks(const ChainArgs& a, const std::string& stored) {
    const std::size_t c = std::size_t(a.chunkLength);
    const std::size_t chunks = stored.size() / c;
    if (a.Bloecke.size() < 2) a.Bloecke.resize(2, 0);
    if (chunks > listCapacity(a.Bloecke) || chunks > std::size_t(std::numeric_limits<int16_t>::max())) {
        showTooLong(a.key);
        return ChainResult::TooLong;
    }
    return packing::writeStored(a, stored, int16_t(chunks));
}

std::size_t paddedLength(std::size_t length, int16_t chunkLength) {
    const std::size_t c = std::size_t(chunkLength);
    return (length + c - 1) / c * c;
}

bool isTextEnd(char ch) { return static_cast<unsigned char>(ch) >= 32 || ch == '\f'; }

}  // namespace

ChainResult DB_FolgeText(int16_t Modus, int16_t Laenge, const std::string& Folgeart, const std::string& Schluessel,
                         const Kanal& kanal, int32_t& Anz, std::vector<int32_t>& Bloecke, std::string& Text,
                         int16_t Fuellcode) {
    if (Modus != folgemodus::kLesen && Modus != folgemodus::kSchreiben) return ChainResult::Complete;
    requireChunkLength(Laenge, "DB_FolgeText");
    const ChainArgs a{Laenge, Folgeart, Schluessel, kanal, Anz, Bloecke};

    if (Modus == folgemodus::kLesen) {
        const ChainResult r = readJoined(a, Text);
        Text.erase(Text.find_last_not_of(' ') + 1);
        if (!Text.empty() && Text.back() == '\f') Text += ' ';
        return r;
    }

    if (Text.empty()) {
        packing::clearHead(Bloecke);
        return ChainResult::Complete;
    }
    if (Fuellcode >= 32) {
        // Line ends and other control characters at the end are not stored;
        // a text of nothing else stays as it is.
        auto last = std::find_if(Text.rbegin(), Text.rend(), isTextEnd);
        if (last != Text.rend()) Text.erase(last.base(), Text.end());
    }
    if (std::size_t padded = paddedLength(Text.size(), Laenge); padded != Text.size())
        Text.append(padded - Text.size(), Chr(Fuellcode)[0]);
    return storeChunks(a, Text);
}

ChainResult DB_FolgeBytes(int16_t Modus, int16_t Laenge, const std::string& Folgeart, const std::string& Schluessel,
                          const Kanal& kanal, int32_t& Anz, std::vector<int32_t>& Bloecke,
                          std::vector<uint8_t>& Bytes) {
    if (Modus != folgemodus::kLesen && Modus != folgemodus::kSchreiben) return ChainResult::Complete;
    requireChunkLength(Laenge, "DB_FolgeBytes");
    const ChainArgs a{Laenge, Folgeart, Schluessel, kanal, Anz, Bloecke};

    const chain::PackerLease buffers;
    std::string& joined = buffers->stored;
    if (Modus == folgemodus::kLesen) {
        ChainResult r = readJoined(a, joined);
        // The stored count must fit the chain: a larger one (a damaged
        // chain) gives the bytes there are.
        const int64_t stored = util::CVL(joined);
        const int64_t present = joined.size() > 4 ? int64_t(joined.size()) - 4 : 0;
        const int64_t count = std::clamp<int64_t>(stored, 0, present);
        if (count != stored && r == ChainResult::Complete) r = ChainResult::Damaged;
        Bytes.assign(joined.begin() + (count > 0 ? 4 : 0), joined.begin() + (count > 0 ? 4 + count : 0));
        return r;
    }

    joined.clear();
    joined += util::MKL(int32_t(Bytes.size()));
    joined.append(Bytes.begin(), Bytes.end());
    joined.resize(paddedLength(joined.size(), Laenge), ' ');
    return storeChunks(a, joined);
}

ChainResult DB_FolgeKopieren(int32_t& Kopf, int16_t Laenge, std::string& Folgeart, int16_t Kapazitaet,
                             const std::string& Schluessel, const Kanal& kanal, int32_t& Anz,
                             const std::string& NeuerSchluessel, const Kanal& neuerKanal, int32_t& NeueAnz,
                             const std::string* NeueFolgeart) {
    if (Kopf <= 0) {
        Kopf = 0;
        return ChainResult::Complete;
    }
    const std::size_t capacity = std::size_t(std::max<int16_t>(Kapazitaet, 0));
    std::vector<int32_t> Bloecke(capacity + 2, 0);
    Bloecke[1] = Kopf;
    std::vector<std::string> Daten;
    int16_t n = 0;
    const ChainResult read = packing::readChunks({Laenge, Folgeart, Schluessel, kanal, Anz, Bloecke}, capacity,
                                                 Daten, n);
    if (read == ChainResult::Abandoned) {
        // Half a chain is no copy: the new owner gets none.
        Kopf = 0;
        return read;
    }
    if (NeueFolgeart) Folgeart = *NeueFolgeart;
    // A cleared list puts every chunk into a new block.
    Bloecke.assign(std::size_t(n) + 2, 0);
    const ChainResult written =
        packing::writeChunks({Laenge, Folgeart, NeuerSchluessel, neuerKanal, NeueAnz, Bloecke}, Daten, n);
    Kopf = Bloecke[1];
    return written == ChainResult::Complete ? read : written;
}

}  // namespace bau
