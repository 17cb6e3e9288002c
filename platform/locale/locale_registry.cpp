/*
 * Lays the user's registry settings over the calling apartment's locale profile: each value is
 * read as text, and only one that is not empty overwrites its field.
 */
#include "platform/locale/locale.h"

#include "platform/registry/registry.h"

#include <string>

namespace bau {

namespace {

// The text of a REG_SZ value; empty when it is missing or of another type.
std::string text(Registry& r, reg::HKEY key, const char* name) {
    uint32_t type = 0;
    std::string data;
    if (r.queryValue(key, name, type, data) != reg::ERROR_SUCCESS || type != reg::REG_SZ) return {};
    return reg::textOf(data);
}

void take(const std::string& value, char& field) {
    // A longer separator is cut to its first character.
    if (!value.empty()) field = value[0];
}

void take(const std::string& value, std::string& field) {
    if (!value.empty()) field = value;
}

}  // namespace

void loadLocaleFromRegistry() {
    Registry& r = registry();
    reg::HKEY key = 0;
    // Without the key the profile stays exactly as it was.
    if (r.openKey(reg::HKEY_CURRENT_USER, kInternationalKey, key) != reg::ERROR_SUCCESS) return;
    // Works on a copy of the current profile, so fields without a registry value keep their
    // setting, and the apartment's profile changes once, after the reads.
    LocaleProfile p = currentLocale();
    take(text(r, key, "sDecimal"), p.decimalSep);
    take(text(r, key, "sThousand"), p.thousandsSep);
    take(text(r, key, "sDate"), p.dateSep);
    take(text(r, key, "sTime"), p.timeSep);
    take(text(r, key, "sShortDate"), p.shortDate);
    take(text(r, key, "sShortTime"), p.shortTime);
    take(text(r, key, "sTimeFormat"), p.longTime);
    (void)r.closeKey(key);
    setCurrentLocale(p);
}

}  // namespace bau
