#pragma once
// Day numbers and time numbers: the one mapping between stored numbers and
// calendar dates and clock times for the whole tree.
//
// Day number: days counted from 1 January 1980 (day 0) in the proleptic
// Gregorian calendar; -29219 is 1 January 1900, 20000 is 4 October 2034.
// Records store day numbers in 16-bit and 32-bit fields, so the date texts
// cover the range of a 16-bit field, -32767 to 32767 (15 April 1890 to
// 17 September 2069); a text outside it, or one that is no date, gives
// kInvalidDate. That value lies below every range the callers accept
// (-29219 to 20000 for date texts), so their range checks reject it.
//
// Time number: seconds since midnight, 0 to 86399, and 86400 for "24:00"
// (the end of a working day).

#include <cstdint>
#include <string>
#include <string_view>

namespace bau::util {

inline constexpr int32_t kInvalidDate = -32768;
inline constexpr int32_t kFirstTextDay = -32767;
inline constexpr int32_t kLastTextDay = 32767;
inline constexpr int32_t kInvalidTime = -1;
inline constexpr int32_t kSecondsPerDay = 86400;

struct Ymd {
    int32_t year;
    int32_t month;
    int32_t day;
    bool operator==(const Ymd&) const = default;
};

// Whether the calendar has this day (years 1 to 9999).
bool isValidDate(int32_t year, int32_t month, int32_t day);
// The day number of a calendar day; kInvalidDate when it is not a date.
int32_t dayNumberFromYmd(int32_t year, int32_t month, int32_t day);
// Days since 1 January 1970 of a proleptic Gregorian date and back: the one
// calendar computation of the tree (day numbers and date values use it).
int64_t daysFromCivil(int64_t year, int64_t month, int64_t day);
Ymd civilFromDays(int64_t days);
// The calendar day of any day number.
Ymd ymdFromDayNumber(int32_t dayNumber);

// Date text to day number. Date2Num reads month first ("mm-dd-yyyy" or
// "mm/dd/yyyy", the platform's own date text), EDate2Num day first
// ("dd.mm.yyyy", "dd-mm-yyyy" or "dd/mm/yyyy"). Day and month may have one
// digit; a two-digit year below 50 is 20yy, otherwise 19yy, as the date
// fields complete it. Blanks and NULs around the text are passed over; an
// empty text is 0 (no date); anything else that is no date in the range
// above gives kInvalidDate.
int32_t Date2Num(std::string_view text);
int32_t EDate2Num(std::string_view text);

// Day number to date text: "mm-dd-yyyy" (Num2Date) or "dd-mm-yyyy"
// (ENum2Date); the empty text outside the range above.
std::string Num2Date(int32_t dayNumber);
std::string ENum2Date(int32_t dayNumber);

// Time text to time number: "hh:mm:ss", "hh:mm" or "hh" (":" or "." between
// the parts, one or two digits each), or the digits alone "hhmm", "hhmmss".
// Empty text is 0; a text that is no time gives kInvalidTime.
int32_t Time2Num(std::string_view text);
// Time number to "hh:mm:ss"; the empty text outside 0 to 86400.
std::string Num2Time(int32_t seconds);

}  // namespace bau::util
