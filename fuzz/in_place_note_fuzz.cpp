// Fuzz target of the note a save written in place leaves beside its target
// (platform/fs/in_place_note.h), and the target it stands beside, as a
// killed writer, another program or a damaged disk may have left them. The
// input is one byte for the user (bit 0: a reader of the whole file, or a
// saver that completes the note; bit 1: a head that parses is made to name
// the target, as its writer's would, so that what lies behind it is
// reached), four bytes for the target's length n, the target's n bytes,
// and the note. Whatever is found must end, never crash, and never give or
// leave anything but the target as it was or the old content the note
// holds whole: a note is applied whole or not at all. The corpus holds a
// note whole (its target cut, torn by sectors, with a sector of zeros, cut
// by its length, whole old, whole new, changed since), one with a head
// damaged, one with its piece table damaged, notes of the build before,
// one of another file and a file of the user's at the note's name.

#include "core/apartment.h"
#include "base/file_text.h"
#include "fuzz/fuzz_file.h"
#include "platform/fs/file_system.h"
#include "platform/fs/in_place_note.h"
#include "platform/fs/in_place_note_format.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/stat.h>

namespace {

using namespace bau;

const std::filesystem::path& ordner() { return fuzz::runFolder().path; }

constexpr std::size_t kOldAt = std::size_t(in_place::kOldAt);

// Whether `bytes` is the target as it was or an old content the note holds.
bool allowed(const std::string& bytes, std::string_view target, std::string_view note) {
    return bytes == target || (note.size() >= kOldAt && note.substr(kOldAt, bytes.size()) == bytes);
}

// The note with its heads naming `file`, where one parses.
std::string namingTarget(std::string note, const std::filesystem::path& file) {
    in_place::Head head;
    struct stat st {};
    if (note.size() < kOldAt || !in_place::parseEitherHead(note, head) || ::stat(file.c_str(), &st) != 0) return note;
    head.device = uint64_t(st.st_dev);
    head.inode = uint64_t(st.st_ino);
    const std::string sealed = in_place::headBytes(head);
    return note.replace(0, kOldAt, sealed + sealed);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FileAndSide input;
    if (!fuzz::splitFileAndSide(data, size, input)) return 0;
    const bool reader = input.firstWay, naming = (data[0] & 2) != 0;
    const std::string_view target = input.file;
    const std::filesystem::path datei = ordner() / "stand.xml";
    const std::filesystem::path notiz = datei.string() + std::string(kInPlaceNoteSuffix);
    fuzz::writeFile(datei, target);
    const std::string note = naming ? namingTarget(std::string(input.side), datei) : std::string(input.side);
    fuzz::writeFile(notiz, note);
    if (reader) {
        std::string seen;
        if (readWholeFile(datei.string(), seen).ok()) fuzz::check(allowed(seen, target, note));
    } else {
        bool opened = false;
        (void)settleThroughOwnOpen(datei.string(), opened);
        // The target as it was, or the old content put back whole.
        std::ifstream in(datei, std::ios::binary);
        fuzz::check(allowed(std::string(std::istreambuf_iterator<char>(in), {}), target, note));
    }
    std::error_code fehler;
    std::filesystem::remove(notiz, fehler);
    Apartment::reset();
    return 0;
}
