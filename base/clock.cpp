/*
 * Reads the machine's clock once and joins local date and time into one date value.
 */
#include "base/clock.h"

#include "base/date_value.h"

#include <ctime>

namespace bau {

double Now() {
    std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    return DateSerial(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday) + TimeSerial(t.tm_hour, t.tm_min, t.tm_sec);
}

}  // namespace bau
