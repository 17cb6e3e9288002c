/*
 * Converts between calendar parts and date values by shifting the utility library's day count by
 * kEpoch, which makes 30 December 1899 day 0. Now prefers the apartment's set value and otherwise
 * builds one from the local clock.
 */
#include "base/date_value.h"

#include "base/basic_types.h"
#include "core/apartment.h"
#include "platform/utility/dates.h"

#include <cmath>
#include <ctime>

namespace bau {

namespace {
const long kEpoch = static_cast<long>(util::daysFromCivil(1899, 12, 30));
constexpr double kFirstDay = -657434.0;  // 1 January 100
constexpr double kLastDay = 2958465.0;   // 31 December 9999
PerApartment<std::optional<double>> gUhr;
}  // namespace

void setUhr(std::optional<double> jetzt) { gUhr.get() = jetzt; }

double DateSerial(int year, int month, int day) {
    long y = year;
    long m = month - 1;
    // Rounds the year carry down for negative months too: month 0 gives m = -1, a carry of -1 and
    // then m = 11, December of the year before.
    y += m >= 0 ? m / 12 : (m - 11) / 12;
    m = ((m % 12) + 12) % 12;
    return static_cast<double>(util::daysFromCivil(y, m + 1, 1) - kEpoch + day - 1);
}

double TimeSerial(int hour, int minute, int second) {
    return (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
}

DateParts splitDate(double date) {
    // NaN needs its own test because it fails both comparisons.
    if (std::isnan(date) || date <= kFirstDay - 1.0 || date >= kLastDay + 1.0) raiseOverflow();
    double whole = std::trunc(date);
    // The sign is dropped since the fraction counts forward: -1.25 gives day -1 and 21600 seconds,
    // 06:00.
    long seconds = std::lround(std::fabs(date - whole) * 86400.0);
    if (seconds >= 86400) {
        // Rounded up to the next midnight (the fraction counts forward from
        // the day's midnight, also before 1899).
        seconds -= 86400;
        whole += 1.0;
    }
    DateParts p;
    const util::Ymd c = util::civilFromDays(static_cast<long>(whole) + kEpoch);
    p.year = c.year;
    p.month = c.month;
    p.day = c.day;
    p.hour = static_cast<int>(seconds / 3600);
    p.minute = static_cast<int>(seconds / 60 % 60);
    p.second = static_cast<int>(seconds % 60);
    return p;
}

double Now() {
    if (const std::optional<double>& gesetzt = gUhr.get()) return *gesetzt;
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return DateSerial(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday) + TimeSerial(tm.tm_hour, tm.tm_min, tm.tm_sec);
}

}  // namespace bau
