// Fuzz target of the note a save written in place leaves beside its target
// (platform/fs/in_place_note.h), and the target it stands beside, as a
// killed writer, another program or a damaged disk may have left them. The
// input is one byte for the user (a reader of the whole file, or a saver
// that completes the note), four bytes for the target's length n, the
// target's n bytes, and the note. Whatever is found must end, never crash,
// and never give or leave anything but the target as it was or the old
// content the note holds whole: a note is applied whole or not at all. The
// corpus holds a note whole (its target cut, whole old, whole new), one
// with a head damaged, one without its head, and one of another file.

#include "core/apartment.h"
#include "base/file_text.h"
#include "fuzz/fuzz_file.h"
#include "platform/fs/file_system.h"
#include "platform/fs/in_place_note.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using namespace bau;

const std::filesystem::path& ordner() { return fuzz::runFolder().path; }

// The note's old content follows its head and the head's copy.
constexpr std::size_t kOldAt = 128;

// Whether `bytes` is the target as it was or an old content the note holds.
bool allowed(const std::string& bytes, std::string_view target, std::string_view note) {
    return bytes == target || (note.size() >= kOldAt && note.substr(kOldAt, bytes.size()) == bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FileAndSide input;
    if (!fuzz::splitFileAndSide(data, size, input)) return 0;
    const bool reader = input.firstWay;
    const std::string_view target = input.file, note = input.side;
    const std::filesystem::path datei = ordner() / "stand.xml";
    fuzz::writeFile(datei, target);
    fuzz::writeFile(ordner() / "stand.xml.alt", note);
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
    std::filesystem::remove(ordner() / "stand.xml.alt", fehler);
    Apartment::reset();
    return 0;
}
