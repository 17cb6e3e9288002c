#include "records/held_count.h"

#include "base/error_object.h"
#include "core/apartment.h"
#include "core/status.h"
#include "platform/fs/file_system.h"
#include "platform/fs/share_modes.h"
#include "records/file_header.h"
#include "records/keyless_records.h"
#include "records/record_window.h"
#include "records/whole_file_lock.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

namespace bau {

namespace {

// Opens whose damaged count was reported already: a walk meets it at every
// move, the client hears of it once.
struct GemeldeteZaehler {
    std::set<std::pair<int16_t, uint64_t>> opens;
    // By channel number, for its latest open: the count at which it last
    // looked at its last record's key.
    struct Tail {
        uint64_t serial = 0;
        int32_t looked = 0;
    };
    std::map<int16_t, Tail> tails;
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

// Whether record `last` of the file on `kanal` has a key of NUL bytes.
bool keylessAt(const Kanal& kanal, int16_t length, const Field& key, int32_t last) {
    std::string field;
    return readBytes(kanal, int64_t(last - 1) * length + key.pos, std::size_t(key.width), field).ok() &&
           keylessField(field);
}

// The last record, if its key is of NUL bytes, looked at again under a
// shared hold of the whole file: another user's delete between the count
// and the read would otherwise show a record past the cut as NUL. 0: none.
int32_t keylessAtOneMoment(const Kanal& kanal, int16_t length, int16_t first, const Field& key) {
    const share::OneWaitPerCall oneWait;
    File* file = channelFile(kanal);
    if (file == nullptr) return 0;
    WholeFileLock hold(*file);
    int32_t count = 0;
    int64_t held = 0;
    if (!hold.take(LockKind::shared, kChangeWait).ok() || !countAndLength(kanal, length, count, held)) return 0;
    const int32_t last = int32_t(std::min<int64_t>(count, held));
    return last >= std::max<int32_t>(first, 1) && keylessAt(kanal, length, key, last) ? last : 0;
}

}  // namespace

int32_t heldCount(const Kanal& kanal, int32_t count, const std::string& source, const Field& key,
                  const std::function<bool()>& inKeyOrder) {
    const int32_t held = heldCount(kanal, count, source);
    GemeldeteZaehler::Tail& tail = gemeldet->tails[kanal.nr];
    if ((tail.serial == kanal.serial && tail.looked == held) || keylessTold(kanal)) return held;
    tail = {kanal.serial, held};
    int16_t length = 0, first = 0;
    DB_KanalInfo(kanal.nr, nullptr, &length, nullptr, &first);
    if (held < std::max<int32_t>(first, 1) || key.pos < 1 || key.width < 1 || key.pos - 1 + key.width > length)
        return held;
    if (!keylessAt(kanal, length, key, held) || (inKeyOrder && !inKeyOrder())) return held;
    const int32_t last = keylessAtOneMoment(kanal, length, first, key);
    if (last != 0) tellKeyless(kanal, last, true, source);
    return held;
}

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
