// Fuzz target of the note a chain rewrite leaves beside a side file
// (records/chain_note.h): the input is a side file of 128-byte blocks and
// its note as a killed writer, a damaged disk or another program may have
// left them. Byte 0 chooses: bit 0 puts the note's checksums right (so the
// checks behind them are reached), bit 1 puts the note's word into the
// side file's header; bytes 1-2 give the side file's length, the rest is
// the note. The note is read for the file's blocks and for its own, its
// old bytes looked at, and the chain from block 2 read on a read-only
// channel and on one that may write (which undoes a note it can use).
// Nothing may crash, and no read may be whole while the header names a
// note that cannot be used.

#include "core/apartment.h"
#include "core/automation_error.h"
#include "fuzz/fuzz_file.h"
#include "platform/fs/file_system.h"
#include "records/chain_note.h"
#include "records/channels.h"
#include "records/follow_chain.h"

#include <xxhash.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace bau;

constexpr int kL = 128;
constexpr int16_t kC = 103;  // with a key of 14: 128-byte blocks
const std::string kKey = "01.02.0010    ";

uint32_t get32(const std::string& s, std::size_t at) {
    uint32_t v = 0;
    if (at + 4 <= s.size()) std::memcpy(&v, s.data() + at, 4);
    return v;
}
void put64(std::string& s, std::size_t at, uint64_t v) { std::memcpy(s.data() + at, &v, 8); }

// The note's checksums made right, as its layout (records/chain_note.cpp)
// has them: the body's print at 16, the head's at 24.
void seal(std::string& note) {
    if (note.size() < 32) return;
    const uint64_t L = get32(note, 8);
    const uint64_t count = get32(note, 12);
    if (L == 0 || L > 32767 || count > 32767) return;
    const uint64_t body = count * (4 + 2 * L);
    if (32 + body <= note.size()) put64(note, 16, XXH3_64bits(note.data() + 32, body));
    put64(note, 24, XXH3_64bits(note.data(), 24));
}

// Reads the chain at block 2 on a channel of `mode`.
ChainResult readChain(const std::string& path, int16_t mode, int16_t& n) {
    std::string name = path;
    Kanal kanal;
    int32_t anz = 0;
    bool wasOpen = false;
    n = 0;
    DB_Open(name, mode, kanal, anz, wasOpen);
    if (kanal.nr <= 0) return ChainResult::Abandoned;
    std::vector<std::string> daten(41);
    std::vector<int32_t> bloecke(42, 0);
    bloecke[1] = 2;
    const ChainResult r = DB_Folgedaten(folgemodus::kLesen, name, kC, "L", kKey, kanal, anz, daten, bloecke, n);
    DB_CloseAll();
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path& folder = fuzz::homeRunFolder();
    if (size < 3) return 0;
    const uint8_t flags = data[0];
    const std::size_t sideBytes = std::min<std::size_t>(size - 3, std::size_t(data[1]) | std::size_t(data[2]) << 8);
    std::string side(reinterpret_cast<const char*>(data) + 3, sideBytes);
    std::string note(reinterpret_cast<const char*>(data) + 3 + sideBytes, size - 3 - sideBytes);
    if ((flags & 2) != 0 && side.size() >= 64 && note.size() >= 8) {
        note[4] = chain::kNoteFlag;
        std::memcpy(side.data() + chain::kNoteWordAt, note.data() + 4, 4);
    }
    if ((flags & 1) != 0) seal(note);
    const std::string path = (folder / "S.PLT").string();
    fuzz::writeFile(path, side);
    fuzz::writeFile(path + std::string(chain::kNoteSuffix), note);

    bool usable = false;
    {
        std::unique_ptr<File> file;
        if (fileSystem().open(path, OpenMode{Access::read}, file).ok()) {
            std::string header(64, '\0');
            if (readPadded(*file, 0, std::span<char>(header)).ok()) {
                const uint32_t word = chain::noteWordOf(header);
                chain::FoundNote found;
                (void)found.load(*file, word, chain::kNotesOwnLength);
                const bool loaded = found.load(*file, word, kL);
                fuzz::check(loaded == found.any());
                usable = loaded && chain::headerNotesRewrite(header);
                // Every block the note names gives its L old bytes.
                unsigned sum = 0;
                for (int32_t b = -1; b < 300; ++b)
                    if (const char* old = found.before(b))
                        for (int i = 0; i < kL; ++i) sum += unsigned(uint8_t(old[i]));
                fuzz::check(loaded || sum == 0);
            }
            (void)file->close();
        }
    }
    const bool named = side.size() >= 64 && side[std::size_t(chain::kNoteWordAt)] == chain::kNoteFlag;
    try {
        Apartment::reset();
        for (const int16_t mode : {access::kBytesReadOnly, access::kBytesShared}) {
            int16_t n = 0;
            const ChainResult r = readChain(path, mode, n);
            fuzz::check(n >= 0 && n <= 40);
            // A word whose note cannot be used never lets a read be whole.
            if (named && !usable && n > 0) fuzz::check(r != ChainResult::Complete);
        }
    } catch (const AutomationError&) {
        // A file the platform refuses is reported, not a crash.
    }
    Apartment::reset();
    return 0;
}
