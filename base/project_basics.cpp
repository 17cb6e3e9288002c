/*
 * Keeps one ProjektBasis per apartment, handed out as a modifiable reference.
 */
#include "base/project_basics.h"

#include "core/apartment.h"

namespace bau {

namespace {
PerApartment<ProjektBasis> g_projektBasis;
}

ProjektBasis& projektBasis() { return g_projektBasis.get(); }

}  // namespace bau
