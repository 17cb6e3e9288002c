/*
 * Converts date and time texts to numbers and back. The month-first and day-first functions share
 * one parser and one formatter that differ by a flag. Dates pass through a validity check and then
 * the 1970-based calendar computation, shifted to the 1980 day count. Times need no calendar and
 * are plain sums of seconds. Bad input gives a marker value or an empty text, not an exception.
 */
#include "platform/utility/dates.h"

#include "platform/utility/text_ops.h"

#include <cstdio>
#include <string>
#include <optional>

namespace bau::util {

namespace {
// Days from 1 January 1970 to 1 January 1980.
constexpr int64_t kEpochShift = 3652;
// A two-digit year below this is 20yy, from it on 19yy.
constexpr int32_t kTwoDigitYearPivot = 50;


bool isLeap(int32_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a run of digits at pos; its value, or nothing when the run is empty
// or longer than maxDigits.
std::optional<int32_t> readNumber(std::string_view t, std::size_t& pos, std::size_t maxDigits,
                                  std::size_t* digits = nullptr) {
    std::size_t start = pos;
    int32_t v = 0;
    while (pos < t.size() && isDigit(t[pos]) && pos - start < maxDigits) v = v * 10 + (t[pos++] - '0');
    // A digit still following means the run was too long: "123" with at most 2 digits gives
    // nothing rather than 12.
    if (pos == start || (pos < t.size() && isDigit(t[pos]))) return std::nullopt;
    if (digits) *digits = pos - start;
    return v;
}

// A day number from a date text; first/second are day and month in the
// order the text gives them.
int32_t parseDate(std::string_view text, bool dayFirst) {
    std::string t = QPTrim(text);
    if (t.empty()) return 0;
    std::size_t pos = 0, yearDigits = 0;
    auto first = readNumber(t, pos, 2);
    if (!first || pos >= t.size()) return kInvalidDate;
    char sep = t[pos++];
    if (sep != '.' && sep != '-' && sep != '/') return kInvalidDate;
    auto second = readNumber(t, pos, 2);
    if (!second || pos >= t.size() || t[pos++] != sep) return kInvalidDate;
    auto year = readNumber(t, pos, 4, &yearDigits);
    if (!year || pos != t.size() || (yearDigits != 2 && yearDigits != 4)) return kInvalidDate;
    int32_t y = *year;
    if (yearDigits == 2) y += y < kTwoDigitYearPivot ? 2000 : 1900;
    int32_t d = dayFirst ? *first : *second;
    int32_t m = dayFirst ? *second : *first;
    int32_t n = dayNumberFromYmd(y, m, d);
    // kInvalidDate lies one below kFirstTextDay, so a day the calendar lacks comes out of this
    // test as kInvalidDate too.
    return (n < kFirstTextDay || n > kLastTextDay) ? kInvalidDate : n;
}

std::string formatDate(int32_t dayNumber, bool dayFirst) {
    if (dayNumber < kFirstTextDay || dayNumber > kLastTextDay) return {};
    Ymd v = ymdFromDayNumber(dayNumber);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", dayFirst ? v.day : v.month,
                  dayFirst ? v.month : v.day, v.year);
    return buf;
}
}  // namespace

// Days since 1 January 1970 of a Gregorian date (the civil-calendar
// algorithm with 400-year eras, exact for every year).
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d) {
    // Years run from March here, so the leap day is the last of its year; January and February
    // belong to the year before.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // The first term is the days before the month, counted from March: April gives 155 / 5 = 31,
    // January 1532 / 5 = 306.
    const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era has 146097 days, and 719468 days lead from 1 March of year 0 to 1 January 1970. That
    // day has era 4 and doe 135080, so 584388 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

Ymd civilFromDays(int64_t z) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // The quotients take the leap days out before the division by 365. On the last day of an era,
    // 146096 - 100 + 4 - 1 = 145999 gives year 399; without the last term 146000 / 365 would give
    // 400.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    const int64_t y = yoe + era * 400 + (m <= 2);
    return {static_cast<int32_t>(y), static_cast<int32_t>(m), static_cast<int32_t>(d)};
}

bool isValidDate(int32_t year, int32_t month, int32_t day) {
    static constexpr int32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
    return day <= kDays[month - 1] + (month == 2 && isLeap(year) ? 1 : 0);
}

int32_t dayNumberFromYmd(int32_t year, int32_t month, int32_t day) {
    if (!isValidDate(year, month, day)) return kInvalidDate;
    return static_cast<int32_t>(daysFromCivil(year, month, day) - kEpochShift);
}

Ymd ymdFromDayNumber(int32_t dayNumber) { return civilFromDays(dayNumber + kEpochShift); }

int32_t Date2Num(std::string_view text) { return parseDate(text, false); }
int32_t EDate2Num(std::string_view text) { return parseDate(text, true); }
std::string Num2Date(int32_t dayNumber) { return formatDate(dayNumber, false); }
std::string ENum2Date(int32_t dayNumber) { return formatDate(dayNumber, true); }

int32_t Time2Num(std::string_view text) {
    std::string t = QPTrim(text);
    if (t.empty()) return 0;
    int32_t part[3] = {0, 0, 0};
    std::size_t pos = 0;
    if (t.find_first_not_of("0123456789") == std::string::npos) {
        // Digits alone, as a masked time field gives them: h, hh, hhmm, hhmmss.
        if (t.size() > 2 && t.size() != 4 && t.size() != 6) return kInvalidTime;
        if (t.size() <= 2) {
            part[0] = std::stoi(t);
        } else {
            for (std::size_t k = 0; k < t.size() / 2; ++k)
                part[k] = (t[2 * k] - '0') * 10 + (t[2 * k + 1] - '0');
        }
    } else {
        for (std::size_t k = 0; k < 3; ++k) {
            auto v = readNumber(t, pos, 2);
            if (!v) return kInvalidTime;
            part[k] = *v;
            if (pos == t.size()) break;
            // Text after a third part is refused. A separator must be followed by digits, so "7:"
            // fails on the next round.
            if (k == 2 || (t[pos] != ':' && t[pos] != '.')) return kInvalidTime;
            ++pos;
        }
        if (pos != t.size()) return kInvalidTime;
    }
    int32_t seconds = part[0] * 3600 + part[1] * 60 + part[2];
    // Minutes are tested on their own, as "0:75" would otherwise pass as 4500 seconds. Hours are
    // bounded by the sum: 24:00 is 86400 and passes, 24:00:01 does not.
    if (part[1] > 59 || part[2] > 59 || seconds > kSecondsPerDay) return kInvalidTime;
    return seconds;
}

std::string Num2Time(int32_t seconds) {
    if (seconds < 0 || seconds > kSecondsPerDay) return {};
    char buf[16];
    // Hours are not taken modulo 24, so 86400 prints as 24:00:00.
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return buf;
}

}  // namespace bau::util
