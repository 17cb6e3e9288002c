// Fuzz target of the notes a killed change leaves beside a data file (a
// record shift's and a file sort's, records/shift_journal.h and
// records/sort_note.h): the side file, and the file it stands beside, as
// another program or a damaged disk may have left them. The input is one
// byte for the user (the record layer's open, or the sort and the copy of
// any file), four bytes for the file's length n, the file's n bytes, and
// the side file. The repair must end, never crash, and never grow the file
// by more than the side file holds. The corpus holds notes with one entry
// damaged (a sort's record, its order, its head; a shift's kept record),
// notes of another build's layout, for the checks of each entry on its own,
// and the note of lost records' removals (just after it took over, and in
// its second removal with its head damaged), for the list and the copy.

#include "core/apartment.h"
#include "fuzz/fuzz_file.h"
#include "platform/fs/file_system.h"
#include "records/shift_journal.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using namespace bau;

// A folder of its own for the run, removed when the run ends.
const std::filesystem::path& ordner() { return fuzz::runFolder().path; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FileAndSide input;
    if (!fuzz::splitFileAndSide(data, size, input)) return 0;
    const bool recordLayer = input.firstWay;
    const std::filesystem::path datei = ordner() / "A.PEL";
    fuzz::writeFile(datei, input.file);
    fuzz::writeFile(ordner() / "A.PEL.shift", input.side);
    const std::string pfad = datei.string();
    if (recordLayer) {
        (void)repairIfNoted(pfad);
    } else {
        std::unique_ptr<File> file;
        if (fileSystem().open(pfad, OpenMode{Access::readWrite, false, Share::denyNone}, file).ok()) {
            bool acquired = false;
            if (file->tryLock(0, kWholeFile, LockKind::exclusive, acquired).ok() && acquired) {
                (void)repairNotedShift(*file);
                (void)file->unlock(0, kWholeFile);
            }
            (void)file->close();
        }
    }
    // An undo gives the file its old length at most, or the length of the
    // range it noted: never more than the side file holds.
    std::error_code fehler;
    const auto nachher = std::filesystem::file_size(datei, fehler);
    if (!fehler && nachher > input.file.size() + input.side.size()) std::abort();
    std::filesystem::remove(ordner() / "A.PEL.shift", fehler);
    Apartment::reset();
    return 0;
}
