#pragma once
// Date values of the platform: a Double counting days since 30 December 1899,
// the fraction being the time of day (for dates before that day the fraction
// still counts forward from midnight: -1.25 is 29 December 1899, 06:00).
// This is the Variant Date and what Format's date patterns print; the day
// numbers of the stored files are a different scale (the utility library's).

#include <optional>

namespace bau {

struct DateParts {
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// Months and days outside their range carry over (month 13 is January of
// the next year, day 0 the last day of the month before).
double DateSerial(int year, int month, int day);
double TimeSerial(int hour, int minute, int second);
// The local date and time of the machine, to the second (Basic's Now);
// the apartment's set clock instead while one is set.
double Now();
// Sets the apartment's clock to a fixed date value (a printed page that
// carries today's date can then be reproduced); nullopt goes back to the
// machine's clock.
void setUhr(std::optional<double> jetzt);
// The calendar parts, the time rounded to whole seconds. A value outside
// 1 January 100 .. 31 December 9999 raises error 6.
DateParts splitDate(double date);

}  // namespace bau
