// The master's by-key writes: the whole-file lock held from finding the key
// to the last byte written, so no other user's insert or delete can move
// the address in between.

#include "addresses/master_by_key.h"

#include "addresses/address_layout.h"
#include "platform/fs/file_system.h"
#include "records/keyed_file.h"
#include "records/record_shift.h"

#include <chrono>
#include <string>
#include <thread>

namespace bau {

namespace {

namespace A = layout::ADRV3Satz;
constexpr int16_t kKind = 51;

// Another user's insert or delete holds the lock for the time its records
// move; a short, bounded wait lets it finish instead of failing at once.
Status takeLock(WholeFileLock& lock) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (;;) {
        Status s = lock.take();
        if (s.ok() || s.code != err::kPermissionDenied || std::chrono::steady_clock::now() >= until) return s;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// The record that holds the key now, under the lock: the remembered one when
// it still does, else the one a search finds; 0 when none does.
int32_t recordOfKey(const Kanal& kanal, std::string_view key, int32_t hint, int32_t count, const char* routine) {
    if (hint >= A::kFirstDataRecord && hint <= count) {
        std::string stored;
        raiseIfFailed(readRecord(kanal, hint, stored, A::Nr.width), routine);
        if (stored == key) return hint;
    }
    std::string search(key);
    int32_t position = 0;
    bool found = false;
    DB_SearchKey(search, count, kKind, kanal, position, found, false);
    return found ? position : 0;
}

File& fileOf(const Kanal& kanal, const char* routine) {
    File* file = channelFile(kanal);
    if (file == nullptr) raiseIoError(Status::Error(err::kBadFileNumber), routine);
    return *file;
}

}  // namespace

ByKeyOutcome writeAddressByKey(const Kanal& kanal, std::string_view key, int32_t& record, std::string_view bytes,
                               const char* routine) {
    WholeFileLock lock(fileOf(kanal, routine));
    raiseIfFailed(takeLock(lock), routine);
    int32_t count = 0;
    DB_GetAnz(count, kanal);
    const int32_t at = recordOfKey(kanal, key, record, count, routine);
    if (at == 0) return ByKeyOutcome::KeyGone;
    raiseIfFailed(writeRecord(kanal, at, bytes), routine);
    record = at;
    return ByKeyOutcome::Done;
}

ByKeyOutcome deleteAddressByKey(const Kanal& kanal, std::string_view key, int32_t& record, int32_t& count,
                                const char* routine) {
    File& file = fileOf(kanal, routine);
    WholeFileLock lock(file);
    raiseIfFailed(takeLock(lock), routine);
    DB_GetAnz(count, kanal);
    const int32_t at = recordOfKey(kanal, key, record, count, routine);
    if (at == 0) return ByKeyOutcome::KeyGone;
    RecordShift shift(file, A::kLength);
    raiseIfFailed(shift.removeRecord(at, count), routine);
    try {
        DB_PutAnz(count - 1, kanal);
    } catch (...) {
        (void)shift.undo();
        throw;
    }
    --count;
    record = at;
    // The header already names the new last record: a cut that fails leaves
    // only bytes past it.
    raiseIfFailed(file.truncate(int64_t(count) * A::kLength), routine);
    return ByKeyOutcome::Done;
}

}  // namespace bau
