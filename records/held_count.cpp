#include "records/held_count.h"

#include "base/error_object.h"
#include "core/apartment.h"
#include "core/status.h"
#include "platform/fs/file_system.h"
#include "platform/fs/share_modes.h"
#include "records/file_header.h"
#include "records/record_window.h"
#include "records/whole_file_lock.h"

#include <algorithm>
#include <set>
#include <utility>

namespace bau {

namespace {

// Opens whose damaged count was reported already: a walk meets it at every
// move, the client hears of it once.
struct GemeldeteZaehler {
    std::set<std::pair<int16_t, uint64_t>> opens;
};
PerApartment<GemeldeteZaehler> gemeldet;

// The count from the header and the records the file holds, read now.
bool countAndLength(const Kanal& kanal, int16_t length, int32_t& count, int64_t& held) {
    namespace K = layout::DateiKopf;
    std::string field;
    int64_t bytes = 0;
    if (!readBytes(kanal, K::LetzterSatz.pos, std::size_t(K::LetzterSatz.width), field).ok() ||
        !fileLength(kanal, bytes).ok())
        return false;
    count = Record(field).int32(1);
    held = (bytes + length - 1) / length;
    return true;
}

// The same under a shared hold of the whole file, taken as soon as no other
// user changes it: one state of the file, not a count from before another
// user's delete and a length from after it. When the hold cannot be had in
// time, one more look without it, which waits no more.
bool countAndLengthAtOneMoment(const Kanal& kanal, int16_t length, int32_t& count, int64_t& held) {
    const share::OneWaitPerCall oneWait;
    File* file = channelFile(kanal);
    if (file == nullptr) return countAndLength(kanal, length, count, held);
    WholeFileLock hold(*file);
    (void)hold.take(LockKind::shared, kChangeWait);
    return countAndLength(kanal, length, count, held);
}

}  // namespace

int32_t heldCount(const Kanal& kanal, int32_t count, const std::string& source) {
    int16_t length = 0;
    DB_KanalInfo(kanal.nr, nullptr, &length);
    int64_t bytes = 0;
    if (length < 1 || !fileLength(kanal, bytes).ok()) return count;
    int64_t held = (bytes + length - 1) / length;
    if (count <= held) return count;
    // A delete lowers the count before it cuts the file: a count read before
    // another user's delete and a length read after it are no damage.
    int32_t now = 0;
    if (!countAndLengthAtOneMoment(kanal, length, now, held)) return int32_t(std::min<int64_t>(count, held));
    if (now <= held) return now;
    if (gemeldet->opens.insert({kanal.nr, kanal.serial}).second)
        FehlerMelden(err::kInputPastEnd, source,
                     errorText(err::kInputPastEnd) + ": LetzterSatz " + std::to_string(now) + " > " +
                         std::to_string(held));
    return int32_t(held);
}

}  // namespace bau
