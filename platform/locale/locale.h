#pragma once
// The user's regional settings as the conversions of the runtime base see
// them: decimal and thousands separators, date and time separators and the
// short date and time patterns. One profile per apartment; it starts with the
// de-AT defaults and the settings layer replaces it with what the registry
// store holds. Number-to-text (CStr, Format) and locale-aware text-to-number
// (CDbl, IsNumeric) read it; Val never does.

#include <string>

namespace bau {

struct LocaleProfile {
    char decimalSep = ',';
    char thousandsSep = '.';
    char dateSep = '.';
    char timeSep = ':';
    // Patterns in the platform's notation: "MM" month, "mm" minute, "HH" 24-hour.
    std::string shortDate = "dd.MM.yyyy";
    std::string shortTime = "HH:mm";
    std::string longTime = "HH:mm:ss";
};

// The profile of the calling apartment.
const LocaleProfile& currentLocale();
// Replaces the profile of the calling apartment (the settings layer calls it
// after reading the registry store; tests call it to try other locales).
void setCurrentLocale(const LocaleProfile& profile);

// The user's regional settings in the registry, where Windows keeps them.
inline constexpr char kInternationalKey[] = "Control Panel\\International";

// Replaces the fields of the calling apartment's profile whose values the
// user's key holds (sDecimal, sThousand, sDate, sTime: their first
// character; sShortDate, sShortTime, sTimeFormat); a value that is missing
// or empty leaves its field as it was. Start-up calls it before reading the
// separators.
void loadLocaleFromRegistry();

}  // namespace bau
