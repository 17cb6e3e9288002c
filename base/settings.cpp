/*
 * Keeps one settings object per apartment and returns it by reference.
 */
#include "base/settings.h"

#include "core/apartment.h"

namespace bau {

namespace {
PerApartment<Einstellungen> g_einstellungen;
}

Einstellungen& einstellungen() { return g_einstellungen.get(); }

}  // namespace bau
