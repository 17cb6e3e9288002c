#pragma once
// Basic Format for numbers and dates, with the locale's characters.
//
// Number patterns: up to three sections "positive;negative;zero". In a
// section "0" is a digit that always prints, "#" a digit that prints only
// when significant, "." the decimal point (printed as the locale's decimal
// character, also when no decimals follow), "," between digit places groups
// thousands (the locale's thousands character) and directly before the
// decimal point or at the end divides by 1000, "%" multiplies by 100, "\"
// prints the next character and "..." prints the quoted text; any other
// character prints as it stands. An empty negative section takes the
// positive one with a minus sign; an empty zero section takes the positive
// one. So "#,0.00;;\ \" prints 0 as a blank.
//
// Rounding is half away from zero on the decimal value (at 15 significant
// digits), so Format(2.345, "0.00") is "2,35" although 2.345 is stored a
// little below. A value that rounds to zero prints as zero: through the zero
// section when there is one, and never with a minus sign.
//
// Date patterns (no "0" or "#" in them): d dd, m mm (month; minute after h
// or before s), n nn (minute), yy yyyy, h hh (0-23), s ss, "/" and ":" as
// the locale's separators; letters are case-insensitive. Named formats:
// "Short Date", "Short Time", "Long Time", "General Date" (the locale's
// patterns), "General Number", "Fixed", "Standard", "Percent".

#include <string>
#include <string_view>

namespace bau {

// Formats a number, or a date value when the pattern is a date pattern. An
// empty pattern gives CStr(value).
std::string Format(double value, std::string_view pattern = {});

// A date value (days since 30 December 1899) with a date pattern.
std::string FormatDate(double date, std::string_view pattern);

// The date text of the general form: the short date, the long time, or both
// separated by a blank (date only when the time is midnight, time only on
// day 0).
std::string dateText(double date);

}  // namespace bau
