/*
 * Keeps a per-apartment table that owns open files and hands them out by number. Opening ends in
 * adoption, which fills the lowest empty slot and stamps it from a rising counter; lookups lend
 * plain pointers, which are dead once the number is closed.
 */
#include "records/file_numbers.h"

#include "core/apartment.h"
#include "records/channel_table.h"

#include <array>
#include <memory>
#include <utility>

namespace bau {

namespace {

struct Slot {
    std::unique_ptr<File> file;
    uint64_t serial = 0;
};

struct FileNumberState {
    std::array<Slot, kMaxFileNumber + 1> slots;  // element 0 unused
    uint64_t lastSerial = 0;
};

PerApartment<FileNumberState> gNumbers;

Slot* slotOf(int16_t nr) {
    if (nr < 1 || nr > kMaxFileNumber) return nullptr;
    return &gNumbers->slots[std::size_t(nr)];
}

}  // namespace

int16_t freeFileNumber() {
    auto& slots = gNumbers->slots;
    for (int16_t nr = 1; nr <= kMaxFileNumber; ++nr)
        if (!slots[std::size_t(nr)].file) return nr;
    return 0;
}

Status openFileNumber(const std::string& path, const OpenMode& mode, int16_t& nr) {
    nr = 0;
    // Asked before opening, so a full table fails without touching the file system.
    if (freeFileNumber() == 0) return Status::Error(err::kTooManyFiles, errorText(err::kTooManyFiles));
    std::unique_ptr<File> file;
    Status s = fileSystem().open(path, mode, file);
    if (!s.ok()) return s;
    return adoptFileNumber(std::move(file), nr);
}

Status adoptFileNumber(std::unique_ptr<File> file, int16_t& nr) {
    nr = 0;
    int16_t free = freeFileNumber();
    if (free == 0) {
        (void)file->close();
        return Status::Error(err::kTooManyFiles, errorText(err::kTooManyFiles));
    }
    FileNumberState& state = *gNumbers;
    Slot& slot = state.slots[std::size_t(free)];
    slot.file = std::move(file);
    // Counting up first makes 1 the lowest serial and leaves 0 to mean a number that is not open.
    slot.serial = ++state.lastSerial;
    nr = free;
    return Status::Ok();
}

uint64_t fileNumberSerial(int16_t nr) {
    Slot* slot = slotOf(nr);
    return slot && slot->file ? slot->serial : 0;
}

File* fileOfNumber(int16_t nr) {
    Slot* slot = slotOf(nr);
    return slot ? slot->file.get() : nullptr;
}

File* fileOfNumber(int16_t nr, uint64_t serial) {
    Slot* slot = slotOf(nr);
    // If number 3 is opened with serial 7, closed and reopened with serial 8, asking for 3 and 7
    // gives nullptr, not the newer file.
    return slot && slot->file && slot->serial == serial ? slot->file.get() : nullptr;
}

Status closeFileNumber(int16_t nr) {
    Slot* slot = slotOf(nr);
    if (!slot || !slot->file) return Status::Error(err::kBadFileNumber, errorText(err::kBadFileNumber));
    // Moving the file out empties the slot before the close can fail; the object is destroyed on
    // return.
    std::unique_ptr<File> file = std::move(slot->file);
    slot->serial = 0;
    forgetChannel(nr);
    return file->close();
}

}  // namespace bau
