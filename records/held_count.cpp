#include "records/held_count.h"

#include "base/error_object.h"
#include "core/apartment.h"
#include "core/status.h"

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

}  // namespace

int32_t heldCount(const Kanal& kanal, int32_t count, const std::string& source) {
    int16_t length = 0;
    DB_KanalInfo(kanal.nr, nullptr, &length);
    int64_t bytes = 0;
    if (length < 1 || !fileLength(kanal, bytes).ok()) return count;
    const int64_t held = (bytes + length - 1) / length;
    if (count <= held) return count;
    if (gemeldet->opens.insert({kanal.nr, kanal.serial}).second)
        FehlerMelden(err::kInputPastEnd, source,
                     errorText(err::kInputPastEnd) + ": LetzterSatz " + std::to_string(count) + " > " +
                         std::to_string(held));
    return int32_t(held);
}

}  // namespace bau
