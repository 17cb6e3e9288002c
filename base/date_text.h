#pragma once
// Day-number dates to and from the "dd.mm.yyyy" texts that forms, prints and
// the automation layer show. Day numbers are the utility library's (day 0 =
// 1 January 1980); records hold them in 16-bit fields, and 0 means no date.
// Shown are day numbers above -20000 up to 32767; read are date texts from
// 1 January 1900 (-29219) up to 32767 (17 September 2069), so that dates of
// the coming decades keep working.

#include "base/variant.h"

#include <cstdint>
#include <string>

namespace bau {

inline constexpr int32_t kFirstShownDay = -19999;
inline constexpr int32_t kFirstReadDay = -29219;
inline constexpr int32_t kLastDay = 32767;

// "" for 0, 10 blanks outside the shown range, else "dd.mm.yyyy".
std::string Dat_NumZuText(int32_t tagNummer);

// The day number of a day-first date text; 0 for an invalid text or a date
// outside the read range.
int32_t Dat_TextZuNum(const Variant& datum);

// Today as "dd-mm-yyyy".
std::string Dat_HeuteText();

// Today as a day number of the stored files.
int32_t todayDayNumber();

}  // namespace bau
