#include "platform/storage/store_file.h"

#include "platform/codepage/codepage.h"
#include "platform/fs/in_place_note.h"
#include "platform/fs/path_names.h"
#include "platform/fs/temporary_names.h"
#include "platform/fs/written_beside.h"

namespace bau::stg {

namespace {

// What earlier builds named their temporaries beside a store.
constexpr const char* kEarlierTemporaryMarker = "~stg";

// The share mode of a store's hold: a writer keeps every other opener
// out, a reader every writer.
Share shareOf(bool writable) { return writable ? Share::denyReadWrite : Share::denyWrite; }

}  // namespace

bool storageFileExists(const std::string& fileName) { return fileSystem().exists(fileName); }

StoreFile::~StoreFile() {
    if (file_) (void)file_->close();
}

int32_t StoreFile::hold(const std::string& fileName, bool writable) {
    OpenMode mode{writable ? Access::readWrite : Access::read, false, shareOf(writable)};
    // Reached only as a regular file of this one name: a link, a second
    // name or a device at the name is never read or written through.
    mode.noFollow = true;
    std::unique_ptr<File> file;
    if (Status s = fileSystem().open(fileName, mode, file); !s.ok()) {
        // A socket or a device at the name, which no open reaches: no store
        // may be had there.
        return s.code == err::kDeviceUnavailable ? kAccessDenied : storageErrorOf(s, false);
    }
    if (file_) (void)file_->close();
    file_ = std::move(file);
    name_ = file_->path();
    writable_ = writable;
    return 0;
}

int32_t StoreFile::open(const std::string& fileName, bool writable) {
    if (int32_t e = hold(fileName, writable)) return e;
    // As every whole read: a write in place its writer did not finish is
    // read as its note keeps it.
    {
        std::string bytes;
        if (Status s = readSettled(*file_, bytes, kLongestInPlace); !s.ok()) return storageErrorOf(s, false);
        if (int32_t e = decodeCompound(bytes, root_)) return e;
    }
    if (writable) {
        const std::string os = cp1252ToUtf8(name_);
        removeStaleTemporaries(os, kEarlierTemporaryMarker);
        removeDeadTemporaries(folderOf(os));
    }
    return 0;
}

int32_t StoreFile::rewrite() {
    kept_ = false;
    if (!writable_ || !file_) return kAccessDenied;
    WrittenBeside beside;
    if (Status s = beside.openHeld(name_, file_, shareOf(true)); !s.ok()) return storageErrorOf(s, true);
    if (int32_t e = writeCompound(root_, beside.file())) {
        file_ = beside.discardKept();
        return e;
    }
    bool replaced = false;
    const Status s = beside.putInPlaceKept(file_, replaced);
    if (!file_) writable_ = false;  // no hold left: nothing more is written
    if (s.ok()) return 0;
    kept_ = replaced;
    return storageErrorOf(s, true);
}

int32_t StoreFile::create(const std::string& fileName, bool replace) {
    root_ = Element{};
    root_.storage = true;
    Bytes empty;
    if (int32_t e = encodeCompound(root_, empty)) return e;
    // Made in one step, only where no file has the name: a maker that looked
    // before another's store was made never replaces it.
    Status s = fileSystem().createWhole(fileName, std::string_view(reinterpret_cast<const char*>(empty.data()), empty.size()));
    if (s.code == err::kFileExists && replace) {
        // Only a file nobody holds is replaced; the hold then moves on.
        if (int32_t e = hold(fileName, true)) return e;
        return rewrite();
    }
    if (!s.ok()) return storageErrorOf(s, true);
    // Read as any store: another opener may have changed it meanwhile.
    return open(fileName, true);
}

}  // namespace bau::stg
