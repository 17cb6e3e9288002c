/*
 * Turns day numbers into date texts and back, with 0 standing for no date in both directions.
 * Today's date comes from Now, so a clock set for the apartment shows here too.
 */
#include "base/date_text.h"

#include "base/date_value.h"

#include "platform/utility/dates.h"

#include <cstdio>

namespace bau {

namespace {

std::string dayText(int day, int month, int year, char trenner) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d%c%02d%c%04d", day, trenner, month, trenner, year);
    return buf;
}

}  // namespace

std::string Dat_NumZuText(int32_t tagNummer) {
    if (tagNummer == 0) return "";
    if (tagNummer < kFirstShownDay || tagNummer > kLastDay) return std::string(10, ' ');
    util::Ymd d = util::ymdFromDayNumber(tagNummer);
    return dayText(d.day, d.month, d.year, '.');
}

int32_t Dat_TextZuNum(const Variant& datum) {
    // A text for 1 January 1980 also gives 0, the number of that day, so callers cannot tell it
    // from an invalid text.
    int32_t n = util::EDate2Num(CStr(datum));
    if (n < kFirstReadDay || n > kLastDay) return 0;
    return n;
}

std::string Dat_HeuteText() {
    const DateParts heute = splitDate(Now());
    return dayText(heute.day, heute.month, heute.year, '-');
}

int32_t todayDayNumber() {
    const DateParts heute = splitDate(Now());
    return util::dayNumberFromYmd(heute.year, heute.month, heute.day);
}

}  // namespace bau
