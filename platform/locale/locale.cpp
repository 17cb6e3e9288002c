/*
 * Keeps one locale profile per apartment; setting assigns into the same object, so a reference
 * already handed out shows the change.
 */
#include "platform/locale/locale.h"

#include "core/apartment.h"

namespace bau {

namespace {
struct LocaleState {
    LocaleProfile profile;
};
PerApartment<LocaleState> g_locale;
}  // namespace

const LocaleProfile& currentLocale() { return g_locale->profile; }

void setCurrentLocale(const LocaleProfile& profile) { g_locale->profile = profile; }

}  // namespace bau
