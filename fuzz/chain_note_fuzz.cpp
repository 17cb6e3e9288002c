// Fuzz target of the note a chain rewrite leaves beside a side file
// (records/chain_note.h). Byte 0 chooses the way; bit 2 set:
// - a rewrite killed with its chain torn, then its note damaged: a chain of
//   m blocks (byte 1) of 128 bytes, its note written by the writer's own
//   code, the blocks before block k (byte 2) new, block k torn at byte 3;
//   then each three bytes that follow flip bits of the note (two for the
//   place, one for the bits). The chain is read on a read-only channel, on
//   one that may write (which puts the note right when it can), after the
//   next writer's repair, and read-only again: none may be whole over
//   blocks of two versions, the version read is the file's after the
//   repair, and a repair refused leaves a read that is not whole.
// Bit 2 clear: the input is a side file of 128-byte blocks and a note of the
// previous build's layout as a killed writer, a damaged disk or another
// program may have left them. Bit 0 puts the note's checksums right (so
// the checks behind them are reached), bit 1 puts the note's word into the
// side file's header; bytes 1-2 give the side file's length, the rest is
// the note. The note is read for the file's blocks and for its own, and
// the chain from block 2 read on both channels. Nothing may crash, and no
// read may be whole while the header names a note that cannot be used.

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
#include <fstream>
#include <iterator>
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

// The note's checksums made right, as the previous build's layout
// (records/chain_note_bytes.h) has them: the body's print at 16, the
// head's at 24.
void seal(std::string& note) {
    if (note.size() < 32) return;
    const uint64_t L = get32(note, 8);
    const uint64_t count = get32(note, 12);
    if (L == 0 || L > 32767 || count > 32767) return;
    const uint64_t body = count * (4 + 2 * L);
    if (32 + body <= note.size()) put64(note, 16, XXH3_64bits(note.data() + 32, body));
    put64(note, 24, XXH3_64bits(note.data(), 24));
}

// Reads the chain at block 2 on a channel of `mode`; its chunks into `daten`.
ChainResult readChain(const std::string& path, int16_t mode, int16_t& n, std::vector<std::string>& daten) {
    std::string name = path;
    Kanal kanal;
    int32_t anz = 0;
    bool wasOpen = false;
    n = 0;
    DB_Open(name, mode, kanal, anz, wasOpen);
    if (kanal.nr <= 0) return ChainResult::Abandoned;
    daten.assign(41, std::string());
    std::vector<int32_t> bloecke(42, 0);
    bloecke[1] = 2;
    const ChainResult r = DB_Folgedaten(folgemodus::kLesen, name, kC, "L", kKey, kanal, anz, daten, bloecke, n);
    DB_CloseAll();
    return r;
}

// A chain block of the chain at block 2: the chunk all of `fill`.
std::string chainBlock(int i, int m, char fill) {
    std::string b(kL, '\0');
    const int32_t before = i == 1 ? m : i;  // block i + 1 lies at i + 1
    const int32_t next = i == m ? 0 : i + 2;
    const int16_t place = int16_t(i);
    std::memcpy(b.data(), &before, 4);
    std::memcpy(b.data() + 4, &next, 4);
    std::memcpy(b.data() + 8, &place, 2);
    b[10] = 'L';
    std::memcpy(b.data() + 11, kKey.data(), kKey.size());
    std::fill(b.begin() + 11 + std::ptrdiff_t(kKey.size()), b.end(), fill);
    return b;
}

// Which version chunks 1..n are: 'O', 'N', or 0 for a mix.
char versionOf(const std::vector<std::string>& daten, int16_t n) {
    char v = 0;
    for (int i = 1; i <= n; ++i)
        for (char c : daten[std::size_t(i)]) {
            if (v == 0) v = c;
            if (c != v || (c != 'O' && c != 'N')) return 0;
        }
    return v;
}

// The chain's chunks as the file holds them: 'O', 'N' or 0 for a mix.
char fileVersion(const std::string& path, int m) {
    std::ifstream in(path, std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::string> chunks(std::size_t(m) + 1);
    for (int i = 1; i <= m; ++i) chunks[std::size_t(i)] = file.substr(std::size_t(i) * kL + 11 + kKey.size(), std::size_t(kC));
    return versionOf(chunks, int16_t(m));
}

// A rewrite killed with its chain torn, its note damaged as the input says.
void tornRewrite(const uint8_t* data, size_t size, const std::string& path) {
    const int m = 1 + data[1] % 40;
    const int k = 1 + data[2] % m;
    const std::size_t tear = data[3] % kL;
    // The header: `LetzterSatz`, `ErsterDatensatz` 2, `Formatwert` 400, `Satzlaenge`.
    std::string side(kL, '\0');
    const int32_t head[2] = {m + 1, 2};
    const int16_t kind[2] = {400, kL};
    std::memcpy(side.data(), head, sizeof head);
    std::memcpy(side.data() + 8, kind, sizeof kind);
    std::string before, after;
    std::vector<int32_t> blocks;
    for (int i = 1; i <= m; ++i) {
        before += chainBlock(i, m, 'O');
        after += chainBlock(i, m, 'N');
        blocks.push_back(i + 1);
    }
    fuzz::writeFile(path, side + before);
    std::filesystem::remove(path + std::string(chain::kNoteSuffix));
    {
        std::unique_ptr<File> file;
        OpenMode mode{Access::readWrite};
        if (!fileSystem().open(path, mode, file).ok()) return;
        std::string buffer;
        chain::RewriteNote note(*file, buffer);
        const std::span<char> room = note.room(std::size_t(m), kL);
        std::memcpy(room.data(), before.data(), before.size());
        if (!note.write(blocks, after, false).ok() || !note.mark().ok()) std::abort();
        // The blocks before k new, block k torn.
        const std::string torn = after.substr(0, std::size_t(k - 1) * kL + tear);
        if (!file->writeAt(kL, torn).ok()) std::abort();
        (void)file->close();
    }
    // The damage.
    const std::string notePath = path + std::string(chain::kNoteSuffix);
    std::ifstream in(notePath, std::ios::binary);
    std::string note((std::istreambuf_iterator<char>(in)), {});
    in.close();
    for (size_t at = 4; at + 3 <= size && !note.empty(); at += 3)
        note[(std::size_t(data[at]) | std::size_t(data[at + 1]) << 8) % note.size()] ^= char(data[at + 2]);
    fuzz::writeFile(notePath, note);

    const auto read = [&](int16_t mode) {
        int16_t n = 0;
        std::vector<std::string> daten;
        const ChainResult r = readChain(path, mode, n, daten);
        const char v = versionOf(daten, n);
        // Never whole over two versions.
        if (r == ChainResult::Complete) fuzz::check(n == m && v != 0);
        return r == ChainResult::Complete ? v : char(0);
    };
    (void)read(access::kBytesReadOnly);
    (void)read(access::kBytesShared);
    // The next writer's repair: refused, or the note put right.
    bool refused = false;
    {
        std::unique_ptr<File> file;
        if (!fileSystem().open(path, OpenMode{Access::readWrite}, file).ok()) return;
        refused = !chain::settlePendingRewrite(*file, kL).ok();
        (void)file->close();
    }
    const char v = read(access::kBytesReadOnly);
    // A whole read is the file's version; a refusal is never read as whole.
    if (v != 0) fuzz::check(!refused && fileVersion(path, m) == v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path& folder = fuzz::homeRunFolder();
    if (size < 3) return 0;
    if ((data[0] & 4) != 0) {
        if (size < 4) return 0;
        try {
            Apartment::reset();
            tornRewrite(data, size, (folder / "T.PLT").string());
        } catch (const AutomationError&) {
            // A file the platform refuses is reported, not a crash.
        }
        Apartment::reset();
        return 0;
    }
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
                fuzz::check(loaded || !found.pending());
                usable = loaded && chain::headerNotesRewrite(header);
                // Every block the note names gives its L old bytes.
                unsigned sum = 0;
                for (int32_t b = -1; b < 300; ++b)
                    if (const char* old = found.bytesOf(b))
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
            std::vector<std::string> daten;
            const ChainResult r = readChain(path, mode, n, daten);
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
